#pragma once
// PlayerStartup: owns the show table, opens table "Data"
// in the file that holds the show and either reports why it cannot ("No
// data!") or hands the open table to the slide show.

#include <functional>
#include <memory>
#include <string>

#include "show/RecordSource.h"

namespace quillo {

inline constexpr const char* kShowTableName = "Data";
inline constexpr const char* kNoDataMessage = "No data!";

class PlayerStartup {
 public:
  using ReportProc = std::function<void(const std::string& showFile, const std::string& reason)>;
  using StartSlideShowProc = std::function<void(IRecordSource& table)>;

  // reportNoData says that the show in showFile cannot be opened, and why
  // (the table's error text); startSlideShow creates the slide-show window and
  // starts the show on the open table.
  PlayerStartup(std::unique_ptr<IRecordSource> table, ReportProc reportNoData,
                StartSlideShowProc startSlideShow);

  // The start-up sequence on the file that holds the show. Returns true when
  // the show was started, false after the failure to open it was reported. An
  // exception raised while starting the show (after the table is open)
  // passes to the caller.
  bool Run(const std::string& showFile);

  IRecordSource& Table() { return *table_; }

 private:
  std::unique_ptr<IRecordSource> table_;
  ReportProc reportNoData_;
  StartSlideShowProc startSlideShow_;
};

}  // namespace quillo
