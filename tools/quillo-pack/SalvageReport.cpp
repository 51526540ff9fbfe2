/*
 * Implements --salvage for reading commands: the handler prints each lost record to standard error
 * and remembers the loss, and Finish turns that into exit status 1.
 */
#include "SalvageReport.h"

#include <iostream>

namespace quillo::pack {

void AddSalvageOption(CLI::App& command, bool& salvage) {
  command.add_flag("--salvage", salvage,
                   "Read what a damaged show still holds: every slide that reads back whole "
                   "(its record, its values with their checksums, its picture a whole JPEG); "
                   "each lost one is named with the reason on standard error, and the exit "
                   "status is 1 when anything was lost");
}

LostShowRecord SalvageReport::Handler() {
  // An empty function tells ReadShow that there is no handler, so the first lost record raises
  // instead.
  if (!salvage_) return {};
  return [this](int, const std::string& line) {
    std::cerr << "quillo-pack: " << line << "\n";
    // Only remembered here; the exit status is set later, by Finish, after all output.
    lost_ = true;
  };
}

void SalvageReport::Finish() const {
  if (lost_) throw CLI::RuntimeError(1);
}

}  // namespace quillo::pack
