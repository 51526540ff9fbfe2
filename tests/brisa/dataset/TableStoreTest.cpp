/*
 * Opens the prepared show table from a directory and from a container, each on disk and in memory,
 * through two datasets, and checks the record and field counts in its header. A second open under
 * the name in other letter case must share the first one's data manager, an in-memory table must
 * have its data file in memory, closing both must release every data manager, and a missing table
 * reports kConnectNoTable.
 */
#include <memory>

#include "AccessTesting.h"
#include "FakeDataset.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/DataManager.h"

namespace quillo::testing {
namespace {

using TableStoreTest = AccessTest;

TEST_F(TableStoreTest, TheShowTableOpensFromEveryKindOfStore) {
  const std::string show = MakeShowDirectory();
  const std::string container = MakeShowContainer("show.bsfs");
  struct Case {
    const char* what;
    std::string databaseName, databaseFileName;
    bool inMemory;
  };
  const Case cases[] = {
      {"directory", show, "", false},
      {"container", "", container, false},
      {"directory, table in memory", show, "", true},
      {"container, table in memory", "", container, true},
  };
  for (const Case& c : cases) {
    FakeDataset table, second;
    for (FakeDataset* dataset : {&table, &second}) {
      dataset->SetInMemory(c.inMemory);
      dataset->Open(c.databaseName, c.databaseFileName);
    }
    // ASSERT ends the case if the table cannot open, since every check below reads its data
    // manager.
    ASSERT_EQ(table.OpenTable("Data"), kConnectOk) << c.what;
    const TBrisaDataManager& manager = *table.DataManager();
    EXPECT_EQ(manager.State().tableHeader.RecordCount, 6) << c.what;
    EXPECT_EQ(manager.State().fieldHeaders.size(), 4u) << c.what;
    // Another dataset on the table, named in other letter case, shares it.
    EXPECT_EQ(second.OpenTable("DATA"), kConnectOk) << c.what;
    EXPECT_EQ(second.DataManager(), table.DataManager()) << c.what;
    // A table in memory works on copies of its files.
    EXPECT_EQ(table.Manager()->TableFileExists("Data.dat", smMemory), c.inMemory) << c.what;
    table.Close();
    second.Close();
    EXPECT_EQ(DataManagers().Count(), 0u) << c.what;
  }
  FakeDataset missing;
  missing.Open(show, "");
  EXPECT_EQ(missing.OpenTable("Nothing"), kConnectNoTable);
  EXPECT_EQ(DataManagers().Count(), 0u);
}

}  // namespace
}  // namespace quillo::testing
