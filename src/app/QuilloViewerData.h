#pragma once
// Start-up: the data module TDM owns the show table tb, chooses the file that
// holds the show, opens table "Data" in it and either reports "No data!" or
// hands the open table to the slide show.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/RecordSource.h"

namespace quillo {

inline constexpr const char* kShowTableName = "Data";
inline constexpr const char* kNoDataMessage = "No data!";

// The file that holds the show: the one argument when it names an existing
// regular file (quotes stripped), else the running executable itself.
std::string ChooseDataSource(const std::vector<std::string>& arguments,
                             const std::string& executablePath);

class TDM {
 public:
  using ReportProc = std::function<void(const std::string& message)>;
  using StartSlideShowProc = std::function<void(IRecordSource& table)>;

  // reportNoData shows the one message of start-up; startSlideShow creates the
  // slide-show window and starts the show on the open table.
  TDM(std::unique_ptr<IRecordSource> tb, ReportProc reportNoData,
      StartSlideShowProc startSlideShow);

  // The start-up sequence. Returns true when the show was started, false after
  // "No data!" was reported. An exception raised while starting the show (after
  // the table is open) passes to the caller.
  bool DataModuleCreate(const std::vector<std::string>& arguments,
                        const std::string& executablePath);

  IRecordSource& tb() { return *tb_; }

 private:
  std::unique_ptr<IRecordSource> tb_;
  ReportProc reportNoData_;
  StartSlideShowProc startSlideShow_;
};

}  // namespace quillo
