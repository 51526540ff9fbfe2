/*
 * Prints the show table as text in play order. First come record 1's options and music sizes, then
 * one line per further record with its caption, picture size and options size, then the slide
 * count. An empty table prints one line instead.
 */
#include "app/ConsoleSlideShow.h"

#include "platform/classes/MemoryStream.h"
#include "support/Windows1252.h"

namespace quillo {

namespace {

int64_t BlobSize(IRecordField& field) {
  // Measures a blob by copying the whole of it into memory.
  TMemoryStream copy;
  field.SaveToStream(copy);
  return copy.Size();
}

}  // namespace

void PrintSlideShow(IRecordSource& table, std::ostream& out) {
  table.First();
  if (table.Eof()) {
    out << "The show is empty.\n";
    return;
  }
  out << "Show options: " << BlobSize(table.FieldByName("Options")) << " bytes, music: "
      << BlobSize(table.FieldByName("Music")) << " bytes\n";
  int slide = 0;
  for (table.Next(); !table.Eof(); table.Next()) {
    const auto picture = table.FieldByName("Image").CreateBlobStream();
    out << "Slide " << ++slide << ": \"" << Windows1252ToUtf8(table.FieldByName("Comment").AsString())
        << "\", picture " << picture->Size() << " bytes, options "
        << BlobSize(table.FieldByName("Options")) << " bytes\n";
  }
  out << "End of show: " << slide << (slide == 1 ? " slide" : " slides") << "\n";
}

}  // namespace quillo
