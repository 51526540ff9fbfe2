// QuilloViewer: plays the show held in its own executable, or in the database
// file named by its one argument.

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/ConsoleSlideShow.h"
#include "app/DemoShow.h"
#include "app/QuilloViewerData.h"
#include "platform/classes/Files.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kApplicationTitle = "QuilloViewer";

// The show table. Until the engine opens show files, the built-in demo show
// stands for a show appended to this executable.
std::unique_ptr<quillo::IRecordSource> CreateShowTable(const std::string& executable) {
  return std::make_unique<quillo::MemoryRecordSource>(executable, quillo::BuildDemoShow());
}

void Report(const std::string& message) { quillo::ShowMessage(kApplicationTitle, message); }

}  // namespace

int main(int argc, char** argv) {
  using namespace quillo;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    const std::string executable = ExecutablePath();
    TDM dm(CreateShowTable(executable), Report,
           [](IRecordSource& table) { PrintSlideShow(table, std::cout); });
    return dm.DataModuleCreate(arguments, executable) ? 0 : 1;
  } catch (const std::exception& e) {
    Report(e.what());
    return 1;
  }
}
