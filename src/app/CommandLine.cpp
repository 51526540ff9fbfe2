#include "app/CommandLine.h"

#include "base/Files.h"
#include "base/StrUtils.h"

namespace quillo {

namespace {

StartupRequest Play(std::string showFile) {
  return {StartupRequest::Action::kPlay, std::move(showFile), {}};
}

StartupRequest Refuse(std::string error) {
  return {StartupRequest::Action::kRefuse, {}, std::move(error)};
}

}  // namespace

StartupRequest ReadCommandLine(const std::vector<std::string>& arguments,
                               const std::string& executablePath) {
  if (arguments.empty()) return Play(executablePath);
  // Two names are a mistake (often a path with blanks left unquoted): which to play is a guess.
  if (arguments.size() > 1)
    return Refuse("too many arguments: give one show file or none (see --help)");
  const std::string& argument = arguments[0];
  // A file named like an option is still a show file. The name is tested as
  // given; double quotes around it are dropped after.
  if (FileExists(argument)) return Play(UnquoteStr(argument, '"'));
  if (argument == "--help" || argument == "-h") return {StartupRequest::Action::kHelp, {}, {}};
  if (argument == "--version") return {StartupRequest::Action::kVersion, {}, {}};
  if (DirectoryExists(argument)) return Refuse(argument + ": is a folder, not a show file");
  if (PathExists(argument)) return Refuse(argument + ": is not a regular file, not a show file");
  if (argument.starts_with('-')) return Refuse(argument + ": unknown option (see --help)");
  return Refuse(argument + ": no such file");
}

}  // namespace quillo
