// brisa blob DB TABLE RECNO FIELD [--password P] [--table-password P]: the
// bytes of one blob value on standard output. RECNO counts the records from
// 1 in the order they were added (index 0). A NULL value writes nothing.

#include <memory>

#include "Commands.h"
#include "OpenContainer.h"
#include "OpenDatabase.h"
#include "RecordJson.h"
#include "StandardStreams.h"
#include "base/Exception.h"

namespace quillo::brisa {
namespace {

// The command's arguments, filled in by the options that AddBlobCommand registers. WriteBlob reads
// them only after parsing, so tablePassword keeps its empty default when --table-password is not
// given.
struct BlobOptions {
  ContainerArguments database;
  std::string table;
  int64_t recNo = 0;
  std::string field;
  std::string tablePassword;
};

void WriteBlob(const BlobOptions& options) {
  ReadOnlyDatabase database(options.database.database, options.database.password);
  // Names come in as UTF-8 from the command line and are turned into Windows-1252 before the
  // lookup, as the field name is below.
  const auto table = database.OpenTable(Utf8ToWindows1252(options.table), options.tablePassword);
  const int count = table->RecordCount();
  // Rejects 0, negative numbers and anything above the count before SetRecNo sees them. With 5
  // records, RECNO 6 fails here and the message names the count 5, and an empty table rejects
  // every RECNO.
  if (options.recNo < 1 || options.recNo > count)
    throw Exception("record " + std::to_string(options.recNo) + " does not exist: table " +
                    options.table + " has " + std::to_string(count) + " records");
  TField* field = table->FindField(Utf8ToWindows1252(options.field));
  if (field == nullptr)
    throw Exception("table " + options.table + " has no field " + options.field);
  if (!field->IsBlob())
    throw Exception("field " + options.field + " of table " + options.table +
                    " is not a blob field");
  // The cast cannot truncate, because the check above keeps recNo between 1 and count, which is an
  // int.
  table->SetRecNo(static_cast<int>(options.recNo));
  // Reading RecNo back turns a move that lands on another record into an error, so another
  // record's blob is never written.
  if (table->RecNo() != options.recNo)
    throw Exception("cannot move to record " + std::to_string(options.recNo));
  // A NULL value ends the command successfully with empty output, unlike the failures above.
  if (field->IsNull()) return;
  // ReadBlob hands the value to the callback as string views, and each view goes straight to
  // standard output without the blob being gathered here.
  ReadBlob(*table, *field, [](std::string_view bytes) { WriteStandardOutput(bytes); });
}

}  // namespace

void AddBlobCommand(CLI::App& tool) {
  CLI::App* blob =
      tool.add_subcommand("blob", "Write one blob value of a table to standard output");
  // The fields live on the heap because add_option binds to them and the callback's capture shares
  // them. They must outlive this function until parsing runs.
  auto options = std::make_shared<BlobOptions>();
  AddContainerArguments(*blob, options->database);
  blob->add_option("TABLE", options->table, "The table's name")->required();
  blob->add_option("RECNO", options->recNo,
                   "The record's number: 1 for the first, counted in the order the records were "
                   "added (index 0)")
      ->required();
  blob->add_option("FIELD", options->field, "The blob field's name")->required();
  blob->add_option("--table-password", options->tablePassword, "Password of an encrypted table");
  blob->callback([options] { WriteBlob(*options); });
}

}  // namespace quillo::brisa
