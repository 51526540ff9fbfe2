/*
 * Checks that stopping the Brisa engine tears down all the open state this test builds: datasets
 * on a container, on a show directory and in memory, a standalone database component, a named
 * session, the data managers and the file-system registrations. Afterwards the engine refuses use
 * until it is started again. The restarted engine is fresh, and the dataset object closed by the
 * stop can open on the same container path again.
 */
#include <memory>

#include "AccessTesting.h"
#include "FakeDataset.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/Engine.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"

namespace quillo::testing {
namespace {

using EngineTest = AccessTest;

TEST_F(EngineTest, StopClosesEverythingAndStartBeginsAgain) {
  const std::string path = MakeContainer("s.bsfs");
  auto work = std::make_unique<TBrisaSession>();
  work->SetSessionName("Work");
  auto own = std::make_unique<TBrisaDatabase>();
  own->SetDatabaseName("Own");
  own->SetDatabaseFileName(MakeContainer("own.bsfs"));
  own->SetSessionName("Work");
  own->Open();
  FakeDataset table, inMemory, showTable;
  // Opened with no database name and only the container path; the same call is repeated after the
  // restart.
  table.Open("", path);
  showTable.Open(MakeShowDirectory(), "");
  ASSERT_EQ(showTable.OpenTable("Data"), kConnectOk);
  inMemory.Open("MEMORY", "");
  // Opens a memory table file, so the stop has a registered MEMORY file system to remove.
  inMemory.Manager()->OpenTableFile("M.dat", 0, true, false, false);
  ASSERT_TRUE(FileSystems().IsRegistered("MEMORY", smMemory));

  BrisaEngine().Stop();
  EXPECT_FALSE(BrisaEngine().Running());
  EXPECT_FALSE(table.Active());
  EXPECT_FALSE(showTable.Active());
  EXPECT_EQ(DataManagers().Count(), 0u);
  EXPECT_FALSE(inMemory.Active());
  EXPECT_FALSE(own->Connected());
  EXPECT_FALSE(work->Active());
  // Both registrations are gone: the container's and the memory one.
  EXPECT_FALSE(FileSystems().IsRegistered(path, smContainer));
  EXPECT_FALSE(FileSystems().IsRegistered("MEMORY", smMemory));
  // After the stop, even fetching the session list throws, and so does opening a database
  // component.
  EXPECT_EQ(MessageOf([] { Sessions(); }), "The Brisa engine is stopped.");
  EXPECT_EQ(MessageOf([&] { own->Open(); }), "The Brisa engine is stopped.");
  // Components that outlive the engine go quietly.
  own.reset();
  work.reset();

  // A fresh start holds only the default session, inactive, and no database managers.
  BrisaEngine().Start();
  EXPECT_EQ(Sessions().Count(), 1u);
  EXPECT_FALSE(Sessions().DefaultSession().Active());
  EXPECT_EQ(BrisaEngine().DatabaseManagers().Count(), 0u);
  // The same object, closed by the stop, opens again on the same path.
  table.Open("", path);
  EXPECT_TRUE(table.Active());
}

}  // namespace
}  // namespace quillo::testing
