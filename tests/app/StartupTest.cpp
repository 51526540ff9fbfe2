#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/MemoryRecordSource.h"
#include "app/QuilloViewerData.h"
#include "platform/classes/Exception.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quillo-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "folder");
    for (const char* name : {"show.db", "other.db", "\"quoted.db\""}) std::ofstream(dir_ / name) << "x";
    executable_ = Path("viewer");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A data module whose table opens only as file `showFile`; records what start-up did.
  bool Start(const std::string& showFile, const std::vector<std::string>& arguments) {
    MemoryTable table{"Data", {"Comment"}, {{"one"}}};
    TDM dm(std::make_unique<MemoryRecordSource>(showFile, table),
           [this](const std::string& message) { reports_.push_back(message); },
           [this](IRecordSource& tb) {
             ++started_;
             EXPECT_FALSE(tb.Eof());
             EXPECT_EQ(tb.FieldByName("Comment").AsString(), "one");
           });
    return dm.DataModuleCreate(arguments, executable_);
  }

  fs::path dir_;
  std::string executable_;
  std::vector<std::string> reports_;
  int started_ = 0;
};

TEST_F(StartupTest, ChoosesTheOneExistingFileElseTheExecutable) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, executable_},
      {{Path("show.db")}, Path("show.db")},
      {{Path("missing.db")}, executable_},
      {{Path("folder")}, executable_},
      {{Path("show.db"), Path("other.db")}, executable_},
      {{Path("show.db"), "--flag"}, executable_},
  };
  for (const auto& [arguments, expected] : cases)
    EXPECT_EQ(ChooseDataSource(arguments, executable_), expected)
        << (arguments.empty() ? "(none)" : arguments[0]);
}

TEST_F(StartupTest, QuotesAreStrippedFromAnArgumentThatNamesAFile) {
  // The file is tested as named, then the name loses its quotes.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(ChooseDataSource({"\"quoted.db\""}, executable_), "quoted.db");
  EXPECT_EQ(ChooseDataSource({"\"absent.db\""}, executable_), executable_);
  fs::current_path(before);
}

TEST_F(StartupTest, OpenTableStartsTheShow) {
  EXPECT_TRUE(Start(executable_, {}));
  EXPECT_TRUE(Start(Path("show.db"), {Path("show.db")}));
  EXPECT_TRUE(Start(executable_, {Path("missing.db")}));
  EXPECT_EQ(started_, 3);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(StartupTest, FailedOpenReportsNoDataAndStartsNothing) {
  EXPECT_FALSE(Start(Path("show.db"), {}));                      // the executable holds no show
  EXPECT_FALSE(Start(executable_, {Path("other.db")}));          // the named file holds none
  EXPECT_FALSE(Start(Path("show.db"), {Path("show.db"), "x"}));  // two arguments: executable
  EXPECT_EQ(started_, 0);
  EXPECT_EQ(reports_, (std::vector<std::string>(3, "No data!")));
}

TEST_F(StartupTest, OpensTableData) {
  MemoryTable table{"Slides", {"Comment"}, {{"one"}}};
  TDM dm(std::make_unique<MemoryRecordSource>(executable_, table),
         [this](const std::string& message) { reports_.push_back(message); },
         [this](IRecordSource&) { ++started_; });
  EXPECT_FALSE(dm.DataModuleCreate({}, executable_));
  EXPECT_EQ(reports_, std::vector<std::string>{"No data!"});
}

TEST_F(StartupTest, ErrorsAfterOpeningReachTheCaller) {
  TDM dm(std::make_unique<MemoryRecordSource>(executable_, MemoryTable{"Data", {}, {}}),
         [this](const std::string& message) { reports_.push_back(message); },
         [](IRecordSource&) { throw Exception("Field 'Options' not found"); });
  EXPECT_THROW(dm.DataModuleCreate({}, executable_), Exception);
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace quillo
