#pragma once
// Reading a show back the way the player reads it: table "Data" through the
// player's own record source, record by record.

#include <functional>
#include <string>

namespace quillo::pack {

// The values of one record; empty when the record holds none.
struct ShowRecordValues {
  std::string options;  // the options text
  std::string music;    // the "Music" blob
  std::string comment;  // as the table stores it (Windows-1252)
  std::string image;
};

struct ShowPasswords {
  std::string container;
  std::string table;
};

using ShowRecordVisit = std::function<void(int number, const ShowRecordValues& values)>;
// A record that could not be read whole: its number and one line naming the
// show, the record and what failed ("show.db: slide 2: its picture cannot be
// read (checksum mismatch)").
using LostShowRecord = std::function<void(int number, const std::string& line)>;

// Calls visit for every record in order (number 1 is the show record), each
// read whole: its record and its values, with their checksums where the
// show has them. Raises with the show's name when it cannot be opened, and
// without lost at the first record that cannot be read (the line lost would
// get).
// With lost (salvage), such a record goes to lost instead and reading goes
// on; a slide's picture must moreover decode as a whole JPEG, which catches
// damage that a show without checksums cannot see. Pages of the container
// that fail their checksum are read all the same for values, whose own
// checksums then judge them, so one damaged page costs only the values in it.
void ReadShow(const std::string& show, const ShowPasswords& passwords, const ShowRecordVisit& visit,
              const LostShowRecord& lost = {});

}  // namespace quillo::pack
