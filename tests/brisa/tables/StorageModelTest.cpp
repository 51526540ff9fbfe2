// Seeded runs of adds, changes and deletes with blob values of every size
// class, checked against a plain in-memory model after each reopen.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "TableProbe.h"
#include "TestTableStore.h"
#include "brisa/tables/TableCheck.h"

namespace quillo {
namespace {

using testing::ProbeRecord;

constexpr int32_t kBlockSize = 512;

// One seeded configuration. Reopens are drawn at random during the run, so `reopens` is only the
// expected count, plus the forced reopen after the last operation.
struct ModelRun {
  const char* label;
  uint32_t seed;
  uint8_t compression;
  bool encrypted;
  int operations;
  int reopens;  // about; an encrypted open costs a quarter second: few of them
};

class StorageModelTest : public testing::OpenTableTest,
                         public ::testing::WithParamInterface<ModelRun> {
 protected:
  // The modulo gives a value in 0 .. n-1. n must be nonzero. Step only calls this with
  // `slots_.size()` once the model is non-empty.
  uint32_t Pick(uint32_t n) { return rng_() % n; }

  std::string RandomBlob() {
    // Kinds 0 to 2 pick the edge sizes: empty, exactly one block, and one byte past a block. Kind
    // 3 picks a small value of 1 to 100 bytes. Kinds 4 and 5 pick 514 to 3585 bytes, which spans
    // several blocks.
    static const int32_t kSizes[] = {0, kBlockSize, kBlockSize + 1};
    const uint32_t kind = Pick(6);
    size_t size = 0;
    if (kind < 3)
      size = static_cast<size_t>(kSizes[kind]);
    else if (kind == 3)
      size = 1 + Pick(100);
    else
      size = kBlockSize + 2 + Pick(6 * kBlockSize);
    std::string bytes(size, '\0');
    // Half the values repeat a short pattern, so that packing them pays.
    const uint32_t period = Pick(2) == 0 ? 1 + Pick(16) : 0;
    for (size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>(period != 0 && i >= period ? bytes[i - period] : rng_());
    return bytes;
  }

  ProbeRecord RandomRecord() {
    // Few distinct keys and names differing only in case: ties are common.
    static const char kLetters[] = "aAbBcC";
    ProbeRecord record;
    // Keys fall in -20 .. 20, so equal keys are frequent among records.
    record.n = static_cast<int32_t>(Pick(41)) - 20;
    // Name lengths run from 0 to 4, so empty names also occur.
    const uint32_t length = Pick(5);
    for (uint32_t i = 0; i < length; ++i) record.name += kLetters[Pick(6)];
    record.blob = RandomBlob();
    return record;
  }

  void Reopen() {
    manager_.reset();
    ASSERT_EQ(Open("T"), kConnectOk);
  }

  // The table after a reopen matches the model record by record.
  void ExpectModel() {
    TBrisaDataManager& table = *manager_;
    ASSERT_EQ(table.State().tableHeader.RecordCount, static_cast<int32_t>(model_.size()));
    for (int32_t recNo = 0; recNo < table.State().tableHeader.RecordCount; ++recNo) {
      const int32_t autoInc = testing::ProbeAutoInc(table, recNo);
      // `slots_` predicts which record sits in each slot. This check catches a delete that
      // refilled a slot differently from the model.
      ASSERT_EQ(autoInc, slots_[static_cast<size_t>(recNo)]) << "record " << recNo;
      const auto found = model_.find(autoInc);
      ASSERT_NE(found, model_.end()) << "autoinc " << autoInc;
      const ProbeRecord got = testing::ReadProbeRecord(table, recNo);
      EXPECT_EQ(got.n, found->second.n) << "autoinc " << autoInc;
      EXPECT_EQ(got.name, found->second.name) << "autoinc " << autoInc;
      EXPECT_TRUE(got.blob == found->second.blob)
          << "autoinc " << autoInc << ": blob of " << got.blob.size() << " bytes, expected "
          << found->second.blob.size();
    }
    EXPECT_EQ(testing::IndexOrderProblems(table), std::vector<std::string>{});
    EXPECT_EQ(CheckTable(table), std::vector<std::string>{});
  }

  void Step(int32_t& nextAutoInc) {
    TBrisaDataManager& table = *manager_;
    const uint32_t roll = Pick(100);
    // roll 0..44 adds, 45..74 changes and 75..99 deletes. An empty model always adds, because
    // there is nothing to change or delete.
    if (model_.empty() || roll < 45) {
      const ProbeRecord record = RandomRecord();
      testing::AddProbeRecord(table, nextAutoInc, record);
      model_[nextAutoInc] = record;
      slots_.push_back(nextAutoInc++);
      return;
    }
    const auto recNo = static_cast<int32_t>(Pick(static_cast<uint32_t>(slots_.size())));
    const int32_t autoInc = slots_[static_cast<size_t>(recNo)];
    if (roll < 75) {
      const ProbeRecord record = RandomRecord();
      testing::ModifyProbeRecord(table, recNo, autoInc, record);
      model_[autoInc] = record;
    } else {
      testing::DeleteProbeRecord(table, recNo);
      model_.erase(autoInc);
      // The model assumes the table fills a deleted slot with its last record and shrinks by one.
      // Removing the last slot itself is the case where back() is that same slot.
      slots_[static_cast<size_t>(recNo)] = slots_.back();
      slots_.pop_back();
    }
  }

  std::mt19937 rng_;
  std::map<int32_t, ProbeRecord> model_;  // by autoinc value
  std::vector<int32_t> slots_;            // the autoinc value in each record slot
};

TEST_P(StorageModelTest, TableFollowsTheModelAcrossReopens) {
  const ModelRun& run = GetParam();
  rng_.seed(run.seed);
  // Unencrypted runs use an empty password.
  user_.password = run.encrypted ? "model secret" : "";
  {
    TBrisaDataManager maker("T", store_);
    maker.EncryptNewTable = run.encrypted;
    maker.BLOBCompression = run.compression;
    maker.SetBLOBBlockSize(kBlockSize);
    maker.SetPassword(user_.password);
    maker.CreateTable(testing::ProbeFields(), testing::ProbeIndexes(), 1000, false);
  }
  ASSERT_EQ(Open("T"), kConnectOk);
  int32_t nextAutoInc = 1;
  // With 3000 operations and 12 reopens, `every` is 250. Each operation then reopens with chance
  // 1/250, giving about 12 reopens.
  const int every = run.operations / run.reopens;
  for (int op = 1; op <= run.operations; ++op) {
    Step(nextAutoInc);
    if (Pick(static_cast<uint32_t>(every)) == 0 || op == run.operations) {
      Reopen();
      ExpectModel();
      // The run stops at the first reopen that finds a difference. It reports the operation count
      // so the failing step can be found again.
      if (::testing::Test::HasFailure()) FAIL() << "after operation " << op;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, StorageModelTest,
                         ::testing::Values(ModelRun{"Plain", 1, 0, false, 3000, 12},
                                           ModelRun{"PlainAgain", 20261212, 0, false, 3000, 12},
                                           ModelRun{"Compressed", 7, 1, false, 2000, 8},
                                           ModelRun{"Encrypted", 99, 0, true, 2000, 4}),
                         [](const ::testing::TestParamInfo<ModelRun>& info) {
                           // Each instance is named by its label, so a failure names its
                           // configuration.
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace quillo
