/*
 * Opens the show table in a given file and starts the slide show on it. Open failures are reported
 * and turn into false; anything thrown once the show starts is passed on to the caller.
 */
#include "show/PlayerStartup.h"

#include <exception>

namespace quillo {

PlayerStartup::PlayerStartup(std::unique_ptr<IRecordSource> table, ReportProc reportNoData,
                             StartSlideShowProc startSlideShow)
    : table_(std::move(table)),
      reportNoData_(std::move(reportNoData)),
      startSlideShow_(std::move(startSlideShow)) {}

bool PlayerStartup::Run(const std::string& showFile) {
  try {
    // The file and table names must be set before Open, which checks them.
    table_->SetDatabaseFileName(showFile);
    table_->SetTableName(kShowTableName);
    table_->Open();
  } catch (const std::exception& e) {
    // Any std::exception from these three steps is reported with its text and not passed on.
    reportNoData_(showFile, e.what());
    return false;
  }
  // Outside the try, so errors raised while starting the show reach the caller.
  startSlideShow_(*table_);
  return true;
}

}  // namespace quillo
