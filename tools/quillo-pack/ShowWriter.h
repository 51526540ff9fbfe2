#pragma once
// Writing a planned show into a new database file through the engine, and
// making a self-contained player from a player and a show.

#include <string>
#include <vector>

#include "show/ShowDatabase.h"
#include "show/ShowPlan.h"

namespace quillo::pack {

// What packing did: the files it could not use and what it packed.
struct PackOutcome {
  // Every input file that cannot be used, each "FILE: reason", in the
  // order met: the plan's own problems first.
  std::vector<std::string> problems;
  int slides = 0;
  int tracks = 0;
};

// Record 1: the show-wide option records (all three) and the playlist; then
// one record per slide: its picture, its caption and the option records it
// uses (none: no options). Every input file is read and checked, each one
// whatever became of the ones before; a file that cannot be used is a
// problem and is left out. Once there is a problem, the rest is only checked
// unless packAroundProblems. Raises when the show itself cannot be written,
// leaving the partly written file to the caller.
PackOutcome WriteShow(const ShowPlan& plan, const std::string& fileName, const ShowStorage& storage,
                      bool packAroundProblems);

// Writes out as player's bytes (without any show already appended to it)
// followed by show's bytes, executable. Raises when the show spans more than
// one part file: only a single-part container can ride on an executable.
void WriteExecutable(const std::string& player, const std::string& show, const std::string& out);

}  // namespace quillo::pack
