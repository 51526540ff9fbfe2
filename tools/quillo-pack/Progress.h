#pragma once
// A progress bar on standard error, drawn only when standard error is a
// terminal: slides done of all, and the bytes of their files.

#include <cstdint>
#include <string>

namespace quillo::pack {

class Progress {
 public:
  // total: the slides to add.
  Progress(std::string label, int64_t total);
  ~Progress();  // ends the bar's line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // One more step done, bytes of input behind it.
  void Step(int64_t bytes);

 private:
  void Draw();

  std::string label_;
  int64_t total_;
  int64_t done_ = 0;
  int64_t bytes_ = 0;
  bool shown_;
};

}  // namespace quillo::pack
