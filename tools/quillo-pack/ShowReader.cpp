#include "ShowReader.h"

#include "base/Exception.h"
#include "base/Files.h"
#include "base/MemoryStream.h"
#include "show/BrisaRecordSource.h"
#include "show/PlayerStartup.h"

namespace quillo::pack {

namespace {

std::string BlobValue(IRecordSource& table, const char* field) {
  TMemoryStream bytes;
  table.FieldByName(field).SaveToStream(bytes);
  return std::string(bytes.Bytes());
}

}  // namespace

void ReadShow(const std::string& show, const ShowPasswords& passwords,
              const std::function<void(int number, const ShowRecordValues& values)>& visit) {
  if (!FileExists(show)) throw Exception(show + ": no such file");
  BrisaRecordSource table;
  table.Database().SetPassword(passwords.container);
  table.Table().SetPassword(passwords.table);
  try {
    table.SetDatabaseFileName(show);
    table.SetTableName(kShowTableName);
    table.Open();
  } catch (const std::exception& e) {
    throw Exception(show + ": not a show (" + e.what() + ")");
  }
  int number = 1;
  for (table.First(); !table.Eof(); table.Next(), ++number) {
    ShowRecordValues values;
    values.options = BlobValue(table, "Options");
    values.music = BlobValue(table, "Music");
    values.comment = table.FieldByName("Comment").AsString();
    values.image = BlobValue(table, "Image");
    visit(number, values);
  }
}

}  // namespace quillo::pack
