#pragma once
// The player's command line. No show named: play the show appended to the
// player. One argument naming an existing regular file: play the show in
// it; naming a folder: play the pictures in it. Options: --loop, --shuffle,
// --delay SECONDS (every slide's time), --transitions random|fade|none,
// --display N (the monitor, from 0),
// and --help and --version, which ask for the usage and the version. A file
// named like an option is still a show file. Anything else is refused with
// the reason: a name that is neither a file nor a folder, an unknown option
// or one without its value, two or more show names.

#include <string>
#include <vector>

#include "app/PlayChoices.h"

namespace quillo {

struct StartupRequest {
  enum class Action { kPlay, kHelp, kVersion, kRefuse };
  Action action = Action::kPlay;
  std::string showFile = {};  // kPlay: the file that holds the show, or the folder
  bool folder = false;        // kPlay: showFile is a folder of pictures
  std::string error = {};     // kRefuse: why, "photos.db: no such file"
  PlayChoices play = {};
  int display = -1;  // the monitor to play on; -1: the one the desktop chooses
};

StartupRequest ReadCommandLine(const std::vector<std::string>& arguments,
                               const std::string& executablePath);

}  // namespace quillo
