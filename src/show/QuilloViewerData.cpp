/*
 * TDM holds the show's record source. DataModuleCreate sets the file name and the table name
 * kShowTableName, then opens it. If opening throws, it reports the reason through reportNoData and
 * returns false; otherwise it passes the open table to startSlideShow and returns true.
 */
#include "show/QuilloViewerData.h"

#include <exception>

namespace quillo {

TDM::TDM(std::unique_ptr<IRecordSource> tb, ReportProc reportNoData,
         StartSlideShowProc startSlideShow)
    : tb_(std::move(tb)),
      reportNoData_(std::move(reportNoData)),
      startSlideShow_(std::move(startSlideShow)) {}

bool TDM::DataModuleCreate(const std::string& showFile) {
  try {
    tb_->SetDatabaseFileName(showFile);
    tb_->SetTableName(kShowTableName);
    // Only these three steps are guarded; anything startSlideShow throws propagates to the caller.
    tb_->Open();
  } catch (const std::exception& e) {
    reportNoData_(showFile, e.what());
    return false;
  }
  startSlideShow_(*tb_);
  return true;
}

}  // namespace quillo
