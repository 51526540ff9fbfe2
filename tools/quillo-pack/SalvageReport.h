#pragma once
// --salvage of list and extract: read what a damaged show still holds, name
// each record that is lost on standard error, and exit with status 1 when
// anything was lost.

#include <CLI/CLI.hpp>

#include "ShowReader.h"

namespace quillo::pack {

void AddSalvageOption(CLI::App& command, bool& salvage);

class SalvageReport {
 public:
  explicit SalvageReport(bool salvage) : salvage_(salvage) {}

  // What ReadShow hands lost records to: nothing without salvage, so that
  // the first lost record fails the command.
  LostShowRecord Handler();
  // After the command's output: status 1 when a record was lost.
  void Finish() const;

 private:
  bool salvage_;
  bool lost_ = false;
};

}  // namespace quillo::pack
