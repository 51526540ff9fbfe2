// QuilloViewer: plays the show held in its own executable, or in the database
// file named by its one argument, full screen.

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/BrisaRecordSource.h"
#include "app/QuilloViewerData.h"
#include "app/SlideShow.h"
#include "app/Trace.h"
#include "platform/classes/Files.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kApplicationTitle = "QuilloViewer";

constexpr const char* kUsage =
    "Usage: quilloviewer [SHOW-FILE]\n"
    "Plays a slide show full screen: the one in SHOW-FILE when that names an\n"
    "existing file, else the one appended to this program.\n"
    "Space or a click: next picture. Escape: close. Right click: menu.\n"
    "Exit status: 0 after the show, 1 when it cannot be opened (\"No data!\").\n";

// The show table: the engine's table, opened by start-up.
std::unique_ptr<quillo::IRecordSource> CreateShowTable() {
  return std::make_unique<quillo::BrisaRecordSource>();
}

void Report(const std::string& message) {
  quillo::ShowMessage(kApplicationTitle, message);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillo;
  Trace("starting");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // A file that happens to be named like the option is still a show file.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h") &&
      !FileExists(arguments[0])) {
    std::cout << kUsage;
    return 0;
  }
  try {
    const std::string executable = ExecutablePath();
    bool played = false;
    TDM dm(CreateShowTable(), Report, [&played](IRecordSource& table) {
      played = StartSlideShow(table, kApplicationTitle, Report);
    });
    return dm.DataModuleCreate(arguments, executable) && played ? 0 : 1;
  } catch (const std::exception& e) {
    Report(e.what());
    return 1;
  }
}
