/*
 * Start-up for the viewer. ChooseDataSource picks the database file, and TDM opens the show table
 * in it. It then either reports one fixed message or hands the open table to the slide show.
 */
#include "app/QuilloViewerData.h"

#include "platform/classes/Files.h"
#include "support/StrUtils.h"

namespace quillo {

std::string ChooseDataSource(const std::vector<std::string>& arguments,
                             const std::string& executablePath) {
  // With two or more arguments, or one that is not an existing file, the show is read from the
  // executable.
  if (arguments.size() == 1 && FileExists(arguments[0])) return UnquoteStr(arguments[0], '"');
  return executablePath;
}

TDM::TDM(std::unique_ptr<IRecordSource> tb, ReportProc reportNoData,
         StartSlideShowProc startSlideShow)
    : tb_(std::move(tb)),
      reportNoData_(std::move(reportNoData)),
      startSlideShow_(std::move(startSlideShow)) {}

bool TDM::DataModuleCreate(const std::vector<std::string>& arguments,
                           const std::string& executablePath) {
  try {
    tb_->SetDatabaseFileName(ChooseDataSource(arguments, executablePath));
    tb_->SetTableName(kShowTableName);
    tb_->Open();
  } catch (...) {
    // Whatever went wrong, the viewer shows one message of its own, not the cause.
    reportNoData_(kNoDataMessage);
    return false;
  }
  startSlideShow_(*tb_);
  return true;
}

}  // namespace quillo
