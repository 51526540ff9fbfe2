// QuilloViewer: plays the show held in its own executable, or in the database
// file named by its one argument, full screen.

// On Windows SDL's own entry point starts the program and calls main.
#include <SDL_main.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/SlideShow.h"
#include "base/Files.h"
#include "base/os/ProgramArguments.h"
#include "desktop/MessageBox.h"
#include "show/BrisaRecordSource.h"
#include "show/FolderRecordSource.h"
#include "show/PlayerMark.h"
#include "show/PlayerStartup.h"
#include "show/Trace.h"

namespace {

constexpr const char* kApplicationTitle = "QuilloViewer";
// Kept in the executable, where quillo-pack --exe finds it.
[[gnu::used]] constexpr auto kPlayerMark = quillo::JoinedPlayerMark();
constexpr const char* kProgramName = "quilloviewer";

constexpr const char* kUsage =
    "Usage: quilloviewer [OPTIONS] [SHOW-FILE | FOLDER]\n"
    "       quilloviewer --help | --version\n"
    "Plays a slide show full screen: the one in SHOW-FILE, the pictures in FOLDER\n"
    "(as quillo-pack would pack them: in name order, with .txt captions and the\n"
    "music/ subfolder), or without either the show appended to this program.\n"
    "  --loop           start again after the last picture instead of closing\n"
    "  --shuffle        play the pictures in a random order (the music keeps its own)\n"
    "  --delay SECONDS  show each picture this long (2.5: two and a half seconds)\n"
    "  --transitions random|fade|none  the effect between pictures (random)\n"
    "  --display N      play on monitor N (0 is the first)\n"
    "Keys: Space, Right, Page Down, Enter, a click or the wheel: next picture.\n"
    "Left, Page Up, Backspace: previous. Home, End: first, last. P: pause.\n"
    "I: picture number. M: music off and on; + and -: louder and softer.\n"
    "F: full screen or window. H or F1: the keys.\n"
    "Escape or Q: close. Right click: menu.\n"
    "Exit status: 0 after the show; 1 when the show cannot be opened (\"No data!\"\n"
    "and the reason), when SHOW-FILE is neither a file nor a folder, with an\n"
    "unknown option or more than one show, when no display or monitor can be\n"
    "opened, or when no slide of the show can be shown. A slide that cannot be\n"
    "shown is skipped and named on standard error.\n";

void TellProblem(const std::string& what) {
  std::cerr << kProgramName << ": " << what << std::endl;
}

// The show table, opened by start-up: the engine's table in the show file,
// or the show built from a folder.
std::unique_ptr<quillo::IRecordSource> CreateShowTable(bool folder) {
  if (folder) return std::make_unique<quillo::FolderRecordSource>(TellProblem);
  return std::make_unique<quillo::BrisaRecordSource>();
}

// An error while the show plays: the show goes on.
void Report(const std::string& message) {
  std::cerr << kProgramName << ": " << message << std::endl;
  quillo::ShowMessageBox(kApplicationTitle, message);
}

// An error that ends the player: "quilloviewer: message" on standard error,
// and the box where a display is there.
void ReportFatal(const std::string& message, const std::string& boxText) {
  std::cerr << kProgramName << ": " << message << std::endl;
  quillo::ShowMessageBox(kApplicationTitle, boxText);
}

// No show to play: the box leads with the player's own "No data!".
void ReportNoData(const std::string& message) {
  ReportFatal(message, std::string(quillo::kNoDataMessage) + "\n" + message);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillo;
  Trace("starting");
  try {
    ProgramArguments arguments(argc, argv);
    const StartupRequest request = ReadCommandLine(
        std::vector<std::string>(arguments.Values() + 1, arguments.Values() + arguments.Count()),
        ExecutablePath());
    switch (request.action) {
      case StartupRequest::Action::kHelp:
        std::cout << kUsage;
        return 0;
      case StartupRequest::Action::kVersion:
        std::cout << kProgramName << " " << QUILLO_VERSION << "\n";
        return 0;
      case StartupRequest::Action::kRefuse:
        ReportNoData(request.error);
        return 1;
      case StartupRequest::Action::kPlay:
        break;
    }
    bool played = false;
    PlayerStartup dm(
        CreateShowTable(request.folder),
        [](const std::string& showFile, const std::string& reason) {
          ReportNoData(showFile + ": " + reason);
        },
        [&played, &request](IRecordSource& table) {
          played = StartSlideShow(table, kApplicationTitle, request.play, request.display, Report);
        });
    return dm.Run(request.showFile) && played ? 0 : 1;
  } catch (const std::exception& e) {
    ReportFatal(e.what(), e.what());
    return 1;
  }
}
