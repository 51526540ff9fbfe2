#pragma once
// The player's command line. No argument: play the show appended to the
// player. One argument naming an existing regular file: play the show in
// it. "--help" and "--version" (when no file has that name) ask for the
// usage and the version. Anything else is refused with the reason: a name
// that is not a file, a folder, an unknown option, two or more arguments.

#include <string>
#include <vector>

namespace quillo {

struct StartupRequest {
  enum class Action { kPlay, kHelp, kVersion, kRefuse };
  Action action;
  std::string showFile;  // kPlay: the file that holds the show
  std::string error;     // kRefuse: why, "photos.db: no such file"
};

StartupRequest ReadCommandLine(const std::vector<std::string>& arguments,
                               const std::string& executablePath);

}  // namespace quillo
