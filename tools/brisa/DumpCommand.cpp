// brisa dump DB TABLE [--password P] [--table-password P] [--index NAME]
// [--where EXPR]: every record of a table as one JSON line (RecordJson.h),
// in the order of an index (by default index 0, the order the records were
// added), only those the filter expression accepts when one is given.

#include <memory>

#include "Commands.h"
#include "OpenContainer.h"
#include "OpenDatabase.h"
#include "RecordJson.h"
#include "StandardStreams.h"

namespace quillo::brisa {
namespace {

struct DumpOptions {
  ContainerArguments database;
  std::string table;
  std::string tablePassword;
  std::string index;
  std::string where;
};

// Output is written in pieces of about this size.
constexpr size_t kOutputPiece = 1 << 16;

void Dump(const DumpOptions& options) {
  ReadOnlyDatabase database(options.database.database, options.database.password);
  const auto table = database.OpenTable(Utf8ToWindows1252(options.table), options.tablePassword,
                                        Utf8ToWindows1252(options.index));
  if (!options.where.empty()) {
    // The expression's texts compare with the table's Windows-1252 strings.
    table->SetFilterText(Utf8ToWindows1252(options.where));
    table->SetFiltered(true);
  }
  std::string pending;
  DumpRecords(*table, [&pending](std::string_view line) {
    pending += line;
    if (pending.size() >= kOutputPiece) WriteStandardOutput(pending), pending.clear();
  });
  WriteStandardOutput(pending);
}

}  // namespace

void AddDumpCommand(CLI::App& tool) {
  CLI::App* dump = tool.add_subcommand(
      "dump", "Print every record of a table as a line of JSON (field names as keys)");
  auto options = std::make_shared<DumpOptions>();
  AddContainerArguments(*dump, options->database);
  dump->add_option("TABLE", options->table, "The table's name")->required();
  dump->add_option("--table-password", options->tablePassword, "Password of an encrypted table");
  dump->add_option(
      "--index", options->index,
      "Name of the index whose order to follow (default: the order records were added)");
  dump->add_option("--where", options->where,
                   "Only the records a filter expression accepts, such as "
                   "\"[Comment] like 'Sun%' and not [Image] is null\"");
  dump->callback([options] { Dump(*options); });
}

}  // namespace quillo::brisa
