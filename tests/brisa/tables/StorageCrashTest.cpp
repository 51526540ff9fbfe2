// A child process adds records with blobs and is killed at random moments;
// each time, the table must open, every record it holds must read back
// whole with the blob made for it, and the check must find nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <thread>

#include "TableProbe.h"
#include "TestTableStore.h"
#include "brisa/tables/TableCheck.h"

namespace quillo {
namespace {

using testing::ProbeRecord;

// The record made for an autoinc value: its blob size walks across block
// boundaries and its bytes are its own, so no value can pass for another's.
ProbeRecord RecordFor(int32_t autoInc) {
  ProbeRecord record;
  record.n = autoInc;
  record.name = "r" + std::to_string(autoInc);
  std::mt19937 rng(static_cast<uint32_t>(autoInc));
  const size_t size = static_cast<size_t>(autoInc % 7 == 0 ? 0 : 1 + rng() % 3000);
  record.blob.resize(size);
  for (char& c : record.blob) c = static_cast<char>(rng());
  return record;
}

class StorageCrashTest : public testing::OpenTableTest {
 protected:
  // Runs in the child: adds records until killed, committing in small batches.
  [[noreturn]] void AddUntilKilled() {
    try {
      if (Open("T") == kConnectOk) {
        TBrisaDataManager& table = *manager_;
        for (int32_t i = 0;; ++i) {
          if (i % 50 == 0) table.BeginUpdate();
          const int32_t autoInc = table.State().tableHeader.LastAutoIncValue + 1;
          testing::AddProbeRecord(table, autoInc, RecordFor(autoInc));
          if (i % 50 == 49) table.EndUpdate(true);
          if (i % 150 == 149) table.FlushBuffers();
        }
      }
    } catch (const std::exception& e) {
      fprintf(stderr, "child: %s\n", e.what());
    }
    _exit(1);
  }

  // The table as a writable open leaves it after the crash.
  void ExpectIntact(int round) {
    ASSERT_EQ(Open("T"), kConnectOk) << "round " << round;
    TBrisaDataManager& table = *manager_;
    std::set<int32_t> seen;
    for (int32_t recNo = 0; recNo < table.State().tableHeader.RecordCount; ++recNo) {
      const int32_t autoInc = testing::ProbeAutoInc(table, recNo);
      ASSERT_TRUE(seen.insert(autoInc).second) << "autoinc " << autoInc << " twice";
      ASSERT_GT(autoInc, 0) << "record " << recNo;
      const ProbeRecord got = testing::ReadProbeRecord(table, recNo);
      const ProbeRecord want = RecordFor(autoInc);
      ASSERT_EQ(got.n, want.n) << "record " << recNo;
      ASSERT_EQ(got.name, want.name) << "record " << recNo;
      ASSERT_TRUE(got.blob == want.blob)
          << "record " << recNo << " autoinc " << autoInc << ": blob of " << got.blob.size()
          << " bytes, expected " << want.blob.size();
    }
    EXPECT_EQ(testing::IndexOrderProblems(table), std::vector<std::string>{});
    EXPECT_EQ(CheckTable(table), std::vector<std::string>{}) << "round " << round;
    manager_.reset();
  }
};

TEST_F(StorageCrashTest, AKilledWriterLeavesAnIntactPrefix) {
  {
    TBrisaDataManager maker("T", store_);
    maker.SetBLOBBlockSize(512);
    maker.CreateTable(testing::ProbeFields(), testing::ProbeIndexes(), 1000, false);
  }
  std::mt19937 rng(4711);
  for (int round = 0; round < 10; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) AddUntilKilled();
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 200));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
    ExpectIntact(round);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace quillo
