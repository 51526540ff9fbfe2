// quillo-pack: makes shows for the QuilloViewer player from a folder of
// pictures or a manifest, as a show file or as a copy of the player with the
// show appended; lists and extracts shows.

#include <cstdio>
#include <exception>
#include <string>

#include "Commands.h"
#include "base/os/ProgramArguments.h"

int main(int argc, char** argv) {
  CLI::App tool("Make, list and extract QuilloViewer shows", "quillo-pack");
  tool.set_version_flag("--version", std::string("quillo-pack ") + QUILLO_VERSION);
  // Paths may start with "/" on every system: options are written "--name".
  tool.allow_windows_style_options(false);
  tool.require_subcommand(1);
  tool.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "quillo-pack: " + std::string(e.what()) + " (see --help)\n";
  });
  for (const quillo::pack::AddCommand add : quillo::pack::kCommands) add(tool);
  try {
    quillo::ProgramArguments arguments(argc, argv);
    tool.parse(arguments.Count(), arguments.Values());
  } catch (const CLI::ParseError& e) {
    return tool.exit(e) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillo-pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
