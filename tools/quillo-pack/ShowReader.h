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

// Calls visit for every record in order (number 1 is the show record).
// Raises with the show's name when it cannot be opened or read.
void ReadShow(const std::string& show, const ShowPasswords& passwords,
              const std::function<void(int number, const ShowRecordValues& values)>& visit);

}  // namespace quillo::pack
