#pragma once
// The program's command line in UTF-8, as every path and text inside the
// program is: main's own arguments on POSIX systems; on Windows, where main's
// are in the local code page, the UTF-16 command line converted, and the
// console set to show UTF-8 output while the program runs.

#include <string>
#include <vector>

namespace quillo {

class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  int Count() const { return static_cast<int>(values_.size()); }
  // Null-terminated, as main's argv.
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> values_;
  std::vector<char*> pointers_;
};

}  // namespace quillo
