#include "ShowReader.h"

#include <utility>

#include "base/Exception.h"
#include "base/Files.h"
#include "base/MemoryStream.h"
#include "codecs/JpegCheck.h"
#include "show/BrisaRecordSource.h"
#include "show/PlayerStartup.h"

namespace quillo::pack {

namespace {

// What an engine message means to the person who named the show: the
// engine's words for damage it knows, else the message itself.
std::string Reason(const std::string& message) {
  static constexpr std::pair<const char*, const char*> kKnown[] = {
      {"koReadBLOBValue - crc error", "checksum mismatch"},
      {"ChangeBufferEncryption - crc calc error", "checksum mismatch"},
      {"decompressing error", "it does not decompress"},
      {"blob header is damaged", "its place in the blob files is damaged"},
  };
  for (const auto& [engine, reason] : kKnown)
    if (message.find(engine) != std::string::npos) return reason;
  // A file of the container that could not be read says why in parentheses.
  constexpr std::string_view kReadError = "Stream read error (";
  if (const size_t at = message.find(kReadError); at != std::string::npos && message.back() == ')')
    return message.substr(at + kReadError.size(), message.size() - at - kReadError.size() - 1);
  return message;
}

std::string RecordName(int number) {
  return number == 1 ? "the show record" : "slide " + std::to_string(number - 1);
}

// A record found damaged: the message names the show and the record.
class LostRecord : public Exception {
 public:
  LostRecord(const std::string& show, int number, const std::string& what)
      : Exception(show + ": " + RecordName(number) + ": " + what) {}
};

std::string BlobValue(IRecordSource& table, const char* field, const char* what,
                      const std::string& show, int number) {
  TMemoryStream bytes;
  try {
    table.FieldByName(field).SaveToStream(bytes);
  } catch (const std::exception& e) {
    throw LostRecord(show, number,
                     std::string("its ") + what + " cannot be read (" + Reason(e.what()) + ")");
  }
  return std::string(bytes.Bytes());
}

// The current record's values; raises LostRecord when they cannot be read whole.
ShowRecordValues ReadValues(BrisaRecordSource& table, const std::string& show, int number,
                            bool checkPicture) {
  if (const std::string& damage = table.Table().RecordDamage(); !damage.empty())
    throw LostRecord(show, number, "its record cannot be read (" + Reason(damage) + ")");
  ShowRecordValues values;
  values.options = BlobValue(table, "Options", "options", show, number);
  values.music = BlobValue(table, "Music", "music", show, number);
  values.comment = table.FieldByName("Comment").AsString();
  values.image = BlobValue(table, "Image", "picture", show, number);
  if (checkPicture && number > 1)
    if (const std::string damage = JpegDamage(values.image); !damage.empty())
      throw LostRecord(show, number, "its picture is not a whole JPEG (" + damage + ")");
  return values;
}

}  // namespace

void ReadShow(const std::string& show, const ShowPasswords& passwords, const ShowRecordVisit& visit,
              const LostShowRecord& lost) {
  if (!FileExists(show)) throw Exception(show + ": no such file");
  BrisaRecordSource table;
  table.Database().SetPassword(passwords.container);
  table.Table().SetPassword(passwords.table);
  // Damaged records are fetched too, so that each one can be named (and
  // passed over when salvaging).
  table.Table().SetSalvage(true);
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
    try {
      values = ReadValues(table, show, number, static_cast<bool>(lost));
    } catch (const LostRecord& e) {
      if (!lost) throw;
      lost(number, e.Message());
      continue;
    }
    visit(number, values);
  }
}

}  // namespace quillo::pack
