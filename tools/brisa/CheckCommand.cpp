// brisa check DB [--password P] [--table-password P]: verifies a container's
// header, free-space maps, directory chain, every file's map chain and data
// pages and their checksums, then every table in it (or in a directory
// database): headers, records, index lists and blobs. One line per problem
// on standard output, exit status 1 when there is any.

#include <memory>

#include "Commands.h"
#include "OpenContainer.h"
#include "OpenDatabase.h"
#include "StandardStreams.h"
#include "base/Exception.h"
#include "base/Windows1252.h"
#include "brisa/container/ContainerCheck.h"
#include "brisa/tables/TableCheck.h"

namespace quillo::brisa {
namespace {

struct CheckOptions {
  ContainerArguments database;
  std::string tablePassword;
};

std::vector<std::string> CheckContainerFile(const ContainerArguments& options) {
  try {
    const auto fs = OpenContainerForReading(options.database, options.password);
    return CheckContainer(*fs);
  } catch (const PasswordRefused&) {
    throw;
  } catch (const std::exception& e) {
    // The header, the maps or the directory cannot even be loaded.
    return {std::string("cannot open: ") + e.what()};
  }
}

void CheckTables(const CheckOptions& options, std::vector<std::string>& problems) {
  ReadOnlyDatabase database(options.database.database, options.database.password);
  for (const std::string& name : database.TableNames()) {
    try {
      const auto table = database.OpenTable(name, options.tablePassword);
      for (std::string& line : CheckTable(*table->DataManager())) problems.push_back(line);
    } catch (const std::exception& e) {
      problems.push_back(name + ": cannot be opened: " + e.what());
    }
  }
}

void Check(const CheckOptions& options) {
  std::vector<std::string> problems;
  if (!IsDirectoryDatabase(options.database.database))
    problems = CheckContainerFile(options.database);
  // Tables are looked at only in a container whose own structures are sound.
  if (problems.empty()) CheckTables(options, problems);
  std::string out;
  for (const std::string& line : problems) out += Windows1252ToUtf8(line) + "\n";
  WriteStandardOutput(out);
  if (!problems.empty())
    throw Exception(std::to_string(problems.size()) + " problem(s) in " +
                    options.database.database);
}

}  // namespace

void AddCheckCommand(CLI::App& tool) {
  CLI::App* check = tool.add_subcommand(
      "check", "Verify every structure and checksum of a container and its tables");
  auto options = std::make_shared<CheckOptions>();
  AddContainerArguments(*check, options->database);
  check->add_option("--table-password", options->tablePassword, "Password of encrypted tables");
  check->callback([options] { Check(*options); });
}

}  // namespace quillo::brisa
