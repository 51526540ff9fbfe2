// brisa tables DB [--password P] [--table-password P]: every table of a
// database (a container file or a directory), one line each — name, field
// count, record count, encryption, blob compression — followed by one
// indented line per field: name, type, stored size, and "required". A table
// that cannot be opened is named on standard error; the others are still
// listed, and the status is 1.

#include <memory>

#include "Commands.h"
#include "OpenContainer.h"
#include "OpenDatabase.h"
#include "StandardStreams.h"
#include "base/Exception.h"
#include "base/Windows1252.h"
#include "brisa/tables/DataManager.h"

namespace quillo::brisa {
namespace {

struct TablesOptions {
  ContainerArguments database;
  std::string tablePassword;
};

const char* TypeName(uint8_t type) {
  static const char* const kNames[] = {
      "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",   "ftBoolean",
      "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",   "ftDateTime",
      "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",   "ftGraphic",
      "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
      "ftWideString", "ftLargeint"};
  return type < std::size(kNames) ? kNames[type] : "unknown";
}

std::string Describe(const TBrisaDataManager& table) {
  const TTableHeader& h = table.State().tableHeader;
  std::string text = Windows1252ToUtf8(table.TableName()) + ": " +
                     std::to_string(table.State().fieldHeaders.size()) + " fields, " +
                     std::to_string(h.RecordCount) + " records, " +
                     (h.Encrypted ? "encrypted" : "not encrypted") + ", compression " +
                     std::to_string(h.BLOBCompression) + "\n";
  for (const TFieldHeader& field : table.State().fieldHeaders)
    text += "  " + Windows1252ToUtf8(field.Name) + " " + TypeName(field.FieldType) + " " +
            std::to_string(field.Size) + (field.Required ? " required" : "") + "\n";
  return text;
}

void ListTables(const TablesOptions& options) {
  ReadOnlyDatabase database(options.database.database, options.database.password);
  std::string out, failures;
  for (const std::string& name : database.TableNames()) {
    try {
      const auto table = database.OpenTable(name, options.tablePassword);
      out += Describe(*table->DataManager());
    } catch (const std::exception& e) {
      failures += (failures.empty() ? "" : "\n") + Windows1252ToUtf8(name) +
                  ": cannot be opened: " + e.what();
    }
  }
  WriteStandardOutput(out);
  if (!failures.empty()) throw Exception(failures);
}

}  // namespace

void AddTablesCommand(CLI::App& tool) {
  CLI::App* tables =
      tool.add_subcommand("tables", "List the tables of a database with their fields");
  auto options = std::make_shared<TablesOptions>();
  AddContainerArguments(*tables, options->database);
  tables->add_option("--table-password", options->tablePassword, "Password of encrypted tables");
  tables->callback([options] { ListTables(*options); });
}

}  // namespace quillo::brisa
