/*
 * The constructor builds everything once. SystemArguments supplies the strings, ShowUtf8OnConsole
 * adjusts the console on Windows, and pointers_ then points into the strings of values_ and ends
 * with a null, as main's argv does.
 */
#include "base/os/ProgramArguments.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

#include "base/os/WindowsText.h"
#endif

namespace quillo {

namespace {

#ifdef _WIN32
std::vector<std::string> SystemArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the wide command line cannot be split, main's own arguments are used as given.
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) values.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return values;
}

// UTF-8 output on the console, and the console's own code page back at exit.
void ShowUtf8OnConsole() {
  // This is static so the capture-free lambda given to atexit can read it. A value of 0 means the
  // query failed, and then the code page is left alone.
  static const UINT before = GetConsoleOutputCP();
  if (before == 0 || before == CP_UTF8) return;
  SetConsoleOutputCP(CP_UTF8);
  std::atexit([] { SetConsoleOutputCP(before); });
}
#else
std::vector<std::string> SystemArguments(int argc, char** argv) {
  return {argv, argv + argc};
}

void ShowUtf8OnConsole() {}
#endif

}  // namespace

ProgramArguments::ProgramArguments(int argc, char** argv) : values_(SystemArguments(argc, argv)) {
  ShowUtf8OnConsole();
  // These pointers stay valid only while values_ is unchanged, which is why copying is deleted.
  for (std::string& value : values_) pointers_.push_back(value.data());
  pointers_.push_back(nullptr);
}

}  // namespace quillo
