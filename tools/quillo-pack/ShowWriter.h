#pragma once
// Writing a planned show into a new database file through the engine, and
// making a self-contained player from a player and a show.

#include <string>

#include "show/ShowDatabase.h"
#include "show/ShowPlan.h"

namespace quillo::pack {

// Record 1: the show-wide option records (all three) and the playlist; then
// one record per slide: its picture, its caption and the option records it
// uses (none: no options). Every input file is read and checked on the way;
// a failure raises and leaves the partly written file to the caller.
void WriteShow(const ShowPlan& plan, const std::string& fileName, const ShowStorage& storage);

// Writes out as player's bytes (without any show already appended to it)
// followed by show's bytes, executable. Raises when the show spans more than
// one part file: only a single-part container can ride on an executable.
void WriteExecutable(const std::string& player, const std::string& show, const std::string& out);

}  // namespace quillo::pack
