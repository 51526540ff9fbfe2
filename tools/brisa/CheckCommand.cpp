// brisa check DB [--password P]: verifies the header, the free-space maps,
// the directory chain, every file's map chain and data pages and their
// checksums; one line per problem on standard output, exit status 1 when
// there is any.

#include <memory>

#include "Commands.h"
#include "OpenContainer.h"
#include "StandardStreams.h"
#include "engine/container/ContainerCheck.h"
#include "platform/classes/Exception.h"
#include "support/Windows1252.h"

namespace quillo::brisa {
namespace {

using CheckOptions = ContainerArguments;

void Check(const CheckOptions& options) {
  std::vector<std::string> problems;
  if (!CheckContainerPassword(options.database, options.password))
    throw Exception(options.password.empty()
                        ? options.database + " is encrypted: give its --password"
                        : "the password does not open " + options.database);
  try {
    const auto fs = OpenContainerForReading(options.database, options.password);
    problems = CheckContainer(*fs);
  } catch (const std::exception& e) {
    // The header, the maps or the directory cannot even be loaded.
    problems.push_back(std::string("cannot open: ") + e.what());
  }
  std::string out;
  for (const std::string& line : problems) out += Windows1252ToUtf8(line) + "\n";
  WriteStandardOutput(out);
  if (!problems.empty())
    throw Exception(std::to_string(problems.size()) + " problem(s) in " + options.database);
}

}  // namespace

void AddCheckCommand(CLI::App& tool) {
  CLI::App* check =
      tool.add_subcommand("check", "Verify every structure and checksum of a container");
  auto options = std::make_shared<CheckOptions>();
  AddContainerArguments(*check, *options);
  check->callback([options] { Check(*options); });
}

}  // namespace quillo::brisa
