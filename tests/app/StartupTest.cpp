/*
 * Tests the player's start-up path. ReadCommandLine turns an argument list into a StartupRequest
 * holding an action, a show file, an error text and play options. PlayerStartup opens a record
 * source, reports a failed open through one callback and hands an open table to another. The
 * fixture builds a temporary folder per process with a few files, including ones named like an
 * option and in quotes, and makes it the current directory so relative names resolve there.
 * TearDown restores the old directory before it removes the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "base/Exception.h"
#include "show/MemoryRecordSource.h"
#include "show/PlayerStartup.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using Action = StartupRequest::Action;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test runs that go on at the same time from sharing a
    // folder.
    dir_ = fs::temp_directory_path() / ("quillo-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "folder");
    // Each file holds one byte. "--help" and the quoted name exist to show that an existing file
    // wins over an option, and that a name is tested before its quotes are stripped.
    for (const char* name : {"show.db", "other.db", "\"quoted.db\"", "--help"})
      std::ofstream(dir_ / name) << "x";
    // The executable is an absolute name inside the folder that is not one of the created files;
    // it is the show played when no file is given.
    executable_ = Path("viewer");
    // The current directory is saved before it changes so TearDown can return to it.
    before_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(before_);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A data module whose table opens only as file `showFile`; records what start-up did.
  bool Start(const std::string& showFile, const std::string& chosen,
             const std::string& tableName = "Data") {
    // One table with a single "Comment" field and one record "one"; the start callback checks that
    // it sees exactly this record.
    MemoryTable table{tableName, {"Comment"}, {{"one"}}};
    PlayerStartup dm(
        std::make_unique<MemoryRecordSource>(showFile, table),
        [this](const std::string& file, const std::string& reason) {
          reports_.push_back(file + ": " + reason);
        },
        [this](IRecordSource& tb) {
          ++started_;
          EXPECT_FALSE(tb.Eof());
          EXPECT_EQ(tb.FieldByName("Comment").AsString(), "one");
        });
    // Run gives true only when the source opens under `chosen` and holds the named table; the
    // callbacks record which way it went.
    return dm.Run(chosen);
  }

  fs::path dir_, before_;
  std::string executable_;
  // Collects one "file: reason" line per failed open.
  std::vector<std::string> reports_;
  // Counts how often the show callback ran.
  int started_ = 0;
};

TEST_F(StartupTest, TheCommandLinePlaysOneExistingFileOrTheAppendedShowElseSaysWhy) {
  // Error texts shared by several cases below.
  const std::string tooMany = "too many arguments: give one show file or none (see --help)";
  const std::string kNoMonitor = "--display wants a monitor number from 0 (see --help)";
  const struct {
    std::vector<std::string> arguments;
    Action action;
    std::string showFile, error;
  } cases[] = {
      {{}, Action::kPlay, executable_, ""},
      {{Path("show.db")}, Action::kPlay, Path("show.db"), ""},
      {{"show.db"}, Action::kPlay, "show.db", ""},
      // The file is tested as named, then the name loses its quotes.
      {{"\"quoted.db\""}, Action::kPlay, "quoted.db", ""},
      {{"\"absent.db\""}, Action::kRefuse, "", "\"absent.db\": no such file"},
      // A file named like an option is a show file.
      {{"--help"}, Action::kPlay, "--help", ""},
      {{Path("--help")}, Action::kPlay, Path("--help"), ""},
      {{"missing.db"}, Action::kRefuse, "", "missing.db: no such file"},
      {{Path("missing.db")}, Action::kRefuse, "", Path("missing.db") + ": no such file"},
      {{"folder"}, Action::kPlay, "folder", ""},
      {{"/dev/null"}, Action::kRefuse, "", "/dev/null: is not a regular file, not a show file"},
      {{"--fullscreen"}, Action::kRefuse, "", "--fullscreen: unknown option (see --help)"},
      {{"-h"}, Action::kHelp, "", ""},
      {{"--version"}, Action::kVersion, "", ""},
      {{"show.db", "other.db"}, Action::kRefuse, "", tooMany},
      {{"show.db", "x.db", "--loop"}, Action::kRefuse, "", tooMany},
      // Options go anywhere; the usage and the version come first.
      {{"show.db", "--flag"}, Action::kRefuse, "", "--flag: unknown option (see --help)"},
      {{"--version", "--help", "x"}, Action::kVersion, "", ""},
      {{"missing.db", "-h"}, Action::kHelp, "", ""},
      {{"--loop", "show.db", "--shuffle"}, Action::kPlay, "show.db", ""},
      {{"--display", "1"}, Action::kPlay, executable_, ""},
      {{"--display"}, Action::kRefuse, "", kNoMonitor},
      {{"--display", "x"}, Action::kRefuse, "", kNoMonitor},
      {{"--display", "-1"}, Action::kRefuse, "", kNoMonitor},
  };
  for (const auto& c : cases) {
    // Each case is labelled by its first argument so a failure names the case.
    const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
    const StartupRequest request = ReadCommandLine(c.arguments, executable_);
    EXPECT_EQ(request.action, c.action) << label;
    EXPECT_EQ(request.showFile, c.showFile) << label;
    EXPECT_EQ(request.error, c.error) << label;
  }
  // Options are read in any order around the file, and "--display" takes the next argument as its
  // monitor number.
  const StartupRequest options =
      ReadCommandLine({"--shuffle", "--display", "2", "--loop", "show.db"}, executable_);
  EXPECT_TRUE(options.play.loop);
  EXPECT_TRUE(options.play.shuffle);
  EXPECT_EQ(options.display, 2);
  // Without options, loop is off, and a plain file is not a folder.
  EXPECT_FALSE(ReadCommandLine({"show.db"}, executable_).play.loop);
  EXPECT_FALSE(ReadCommandLine({"show.db"}, executable_).folder);
  // "folder" is an existing directory, so it plays with the folder flag set.
  EXPECT_TRUE(ReadCommandLine({"folder"}, executable_).folder);
  // The delay in seconds, fractions allowed, as whole milliseconds.
  const struct {
    const char* seconds;
    std::optional<uint32_t> milliseconds;
  } delays[] = {{"2.5", 2500},        {"3", 3000},          {"0.0004", 1},
                {"0", std::nullopt},  {"-1", std::nullopt}, {"2s", std::nullopt},
                {"1e9", std::nullopt}};
  // Each effect name maps to one Transitions value; an unknown name leaves an error instead.
  const struct {
    const char* effect;
    std::optional<Transitions> transitions;
  } effects[] = {{"random", Transitions::Random},
                 {"fade", Transitions::Fade},
                 {"none", Transitions::None},
                 {"wipe", std::nullopt}};
  // "--transitions" comes after the file here, so options may also follow it.
  for (const auto& e : effects) {
    const StartupRequest request =
        ReadCommandLine({"show.db", "--transitions", e.effect}, executable_);
    if (e.transitions) {
      EXPECT_EQ(request.play.transitions, *e.transitions) << e.effect;
    } else {
      EXPECT_EQ(request.error, "--transitions wants random, fade or none");
    }
  }
  // Random is the transition when none is given.
  EXPECT_EQ(ReadCommandLine({"show.db"}, executable_).play.transitions, Transitions::Random);
  // "0.0004" becomes 1 ms, not 0. "0", a negative, a unit suffix and "1e9" are all refused with
  // one message and leave no delay.
  for (const auto& d : delays) {
    const StartupRequest request = ReadCommandLine({"--delay", d.seconds, "folder"}, executable_);
    EXPECT_EQ(request.play.slideMilliseconds, d.milliseconds) << d.seconds;
    if (!d.milliseconds) {
      EXPECT_EQ(request.error, "--delay wants the seconds each picture shows, such as 2.5");
    }
  }
  // Without "--display" the monitor is -1.
  EXPECT_EQ(ReadCommandLine({"show.db"}, executable_).display, -1);
  // With a file of that name gone, "--help" asks for the usage.
  fs::remove(dir_ / "--help");
  EXPECT_EQ(ReadCommandLine({"--help"}, executable_).action, Action::kHelp);
}

TEST_F(StartupTest, AnOpenTableStartsTheShow) {
  // Start succeeds when the source opens under the chosen name, both for the executable default
  // and for an explicit file.
  EXPECT_TRUE(Start(executable_, executable_));
  EXPECT_TRUE(Start(Path("show.db"), Path("show.db")));
  EXPECT_EQ(started_, 2);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(StartupTest, AFailedOpenReportsTheFileAndTheTablesReasonAndStartsNothing) {
  EXPECT_FALSE(Start(Path("show.db"), executable_));        // the executable holds no show
  EXPECT_FALSE(Start(executable_, "show.db"));              // the named file holds none
  EXPECT_FALSE(Start(executable_, executable_, "Slides"));  // no table "Data"
  EXPECT_EQ(started_, 0);
  // Each report is the file name, a colon and the source's reason; the relative name is reported
  // as given.
  EXPECT_EQ(reports_, (std::vector<std::string>{
                          executable_ + ": Cannot open database \"" + executable_ + "\"",
                          "show.db: Cannot open database \"show.db\"",
                          executable_ + ": Table \"Data\" not found",
                      }));
}

// A failure inside the start callback is not an open failure: it leaves Run as an exception and
// nothing is reported.
TEST_F(StartupTest, ErrorsAfterOpeningReachTheCaller) {
  PlayerStartup dm(
      std::make_unique<MemoryRecordSource>(executable_, MemoryTable{"Data", {}, {}}),
      [this](const std::string& file, const std::string&) { reports_.push_back(file); },
      [](IRecordSource&) { throw Exception("Field 'Options' not found"); });
  EXPECT_THROW(dm.Run(executable_), Exception);
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace quillo
