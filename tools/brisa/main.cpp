// brisa: inspect and work with the engine's data from the command line.
// Results go to standard output; errors go to standard error, one line each
// with the tool's name in front, and the status is 1.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "Commands.h"
#include "base/os/ProgramArguments.h"

int main(int argc, char** argv) {
  CLI::App tool("Work with Brisa databases and their codecs", "brisa");
  tool.set_version_flag("--version", std::string("brisa ") + QUILLO_VERSION);
  // Paths may start with "/" on every system: options are written "--name".
  tool.allow_windows_style_options(false);
  tool.require_subcommand(1);
  // A usage error is one line, like every other error.
  tool.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "brisa: " + std::string(e.what()) + " (see --help)\n";
  });
  for (const quillo::brisa::AddCommand add : quillo::brisa::kCommands) add(tool);
  try {
    quillo::ProgramArguments arguments(argc, argv);
    tool.parse(arguments.Count(), arguments.Values());
  } catch (const CLI::ParseError& e) {
    const int status = tool.exit(e);
    return status == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    // A command that went on past several failures reports them as lines.
    std::string_view text = e.what();
    for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
      std::fprintf(stderr, "brisa: %.*s\n", static_cast<int>(end), text.data());
    std::fprintf(stderr, "brisa: %.*s\n", static_cast<int>(text.size()), text.data());
    return 1;
  }
  return 0;
}
