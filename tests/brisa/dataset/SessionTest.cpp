/*
 * Checks the session registry and the rules a session keeps. The default session answers an empty
 * name, lookups ignore letter case, and each failure carries a fixed message with a native error
 * code. Activating any named session also activates the default one, and OnStartup runs even on an
 * attempt that then fails for a missing name. Auto names join the component name to the lowest
 * free number, are refused while another session shares the owner, and pass to that owner's
 * datasets and databases. Locking counts depth on one thread, and another thread waits for the
 * lock.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "AccessTesting.h"
#include "FakeDataset.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"

namespace quillo::testing {
namespace {

using SessionTest = AccessTest;

// Makes a session, with no owner by default, registered under the given name; resetting the
// returned pointer takes the name out of the registry again, as the first test checks.
std::unique_ptr<TBrisaSession> NamedSession(const std::string& name, TComponent* owner = nullptr) {
  auto session = std::make_unique<TBrisaSession>(owner);
  session->SetSessionName(name);
  return session;
}

TEST_F(SessionTest, DefaultSessionAnswersEmptyNamesAndLookupsIgnoreCase) {
  TBrisaSession& standard = Sessions().DefaultSession();
  EXPECT_EQ(standard.SessionName(), "Default");
  EXPECT_TRUE(standard.IsDefault());
  EXPECT_FALSE(standard.Active());
  EXPECT_EQ(Sessions().FindSession(""), &standard);
  EXPECT_EQ(Sessions().FindSession("DEFAULT"), &standard);
  auto other = NamedSession("Work");
  EXPECT_FALSE(other->IsDefault());
  EXPECT_EQ(Sessions().FindSession("work"), other.get());
  EXPECT_EQ(Sessions().FindSession("nope"), nullptr);
  // GetSession throws for an unknown name where FindSession only returns null.
  EXPECT_EQ(MessageOf([] { Sessions().GetSession("nope"); }),
            "Invalid session name 'nope' - Native error: 01072");
  other.reset();
  EXPECT_EQ(Sessions().FindSession("Work"), nullptr);
}

TEST_F(SessionTest, ActivationStartsTheDefaultSessionAndNeedsAName) {
  auto session = std::make_unique<TBrisaSession>();
  session->SetName("Session1");
  int startups = 0;
  session->OnStartup = [&](TBrisaSession& sender) {
    EXPECT_EQ(&sender, session.get());
    ++startups;
  };
  // The message starts with the component name; OnStartup has already run once, yet the failed
  // attempt leaves the default session inactive.
  EXPECT_EQ(MessageOf([&] { session->SetActive(true); }),
            "Session1: Session name missing - Native error: 01076");
  EXPECT_EQ(startups, 1);
  EXPECT_FALSE(Sessions().DefaultSession().Active());
  session->SetSessionName("Work");
  session->SetActive(true);
  EXPECT_EQ(startups, 2);
  EXPECT_TRUE(Sessions().DefaultSession().Active());
  // Activating an already active session does not fire OnStartup a second time.
  session->SetActive(true);
  EXPECT_EQ(startups, 2);
}

TEST_F(SessionTest, NamingRules) {
  auto session = NamedSession("A");
  session->SetName("S");
  auto other = NamedSession("B");
  // Duplicates are found against other sessions regardless of letter case, but a session may
  // change the case of its own name.
  EXPECT_EQ(MessageOf([&] { other->SetSessionName("a"); }),
            "Duplicate session name 'a' - Native error: 01075");
  other->SetSessionName("b");  // its own name in other letter case
  session->SetActive(true);
  // While a session is active, neither its name nor auto naming can change; with auto naming on,
  // setting a name is refused even on an inactive session.
  EXPECT_EQ(MessageOf([&] { session->SetSessionName("C"); }),
            "S: Cannot perform this operation on an active session - Native error: 01073");
  EXPECT_EQ(MessageOf([&] { session->SetAutoSessionName(true); }),
            "S: Cannot perform this operation on an active session - Native error: 01073");
  other->SetAutoSessionName(true);
  EXPECT_EQ(MessageOf([&] { other->SetSessionName("D"); }),
            "Cannot modify SessionName while AutoSessionName is enabled - Native error: 01074");
}

TEST_F(SessionTest, AutoNamesTakeTheLowestFreeNumber) {
  TComponent form1, form2, form3;
  auto* first = new TBrisaSession(&form1);
  first->SetName("Session1");
  first->SetAutoSessionName(true);
  // The auto name is the component name, an underscore and a number; the first session takes 1,
  // the second 2.
  EXPECT_EQ(first->SessionName(), "Session1_1");
  auto* second = new TBrisaSession(&form2);
  second->SetName("Other");
  second->SetAutoSessionName(true);
  EXPECT_EQ(second->SessionName(), "Other_2");
  // Renaming the component renames the session under the same number.
  second->SetName("Renamed");
  EXPECT_EQ(second->SessionName(), "Renamed_2");
  // Number 0 is free again once the first lets go of it.
  first->SetAutoSessionName(false);
  EXPECT_EQ(first->SessionName(), "Session1_1");
  auto* third = new TBrisaSession(&form3);
  third->SetName("Third");
  third->SetAutoSessionName(true);
  EXPECT_EQ(third->SessionName(), "Third_1");
  // Destroying an auto-named session frees its number.
  delete third;
  auto* fourth = new TBrisaSession(&form3);
  fourth->SetName("Fourth");
  fourth->SetAutoSessionName(true);
  EXPECT_EQ(fourth->SessionName(), "Fourth_1");
}

TEST_F(SessionTest, AnOwnerWithAnAutoNamedSessionHoldsNoOtherSession) {
  TComponent form;
  auto* plain = new TBrisaSession(&form);
  auto* second = new TBrisaSession(&form);
  second->SetName("S2");
  // With two sessions on one owner auto naming is refused; once the other is deleted it is
  // allowed, and from then on constructing another session on that owner throws.
  EXPECT_EQ(MessageOf([&] { second->SetAutoSessionName(true); }),
            "S2: Cannot enable AutoSessionName property with more than one session on a form or "
            "data-module - Native error: 01078");
  delete plain;
  second->SetAutoSessionName(true);
  EXPECT_EQ(MessageOf([&] { new TBrisaSession(&form); }),
            "Cannot add a session to the form or data-module while session 'S2_1' has "
            "AutoSessionName enabled - Native error: 01079");
  // The refused construction adds nothing: the owner still holds only S2 and the registry two
  // sessions.
  EXPECT_EQ(form.Components().size(), 1u);
  EXPECT_EQ(Sessions().Count(), 2u);
}

TEST_F(SessionTest, AutoNamedSessionsHandTheirNameToTheOwnersDatasetsAndDatabases) {
  TComponent form;
  auto* dataset = new FakeDataset(&form);
  auto* database = new TBrisaDatabase(&form);
  auto* session = new TBrisaSession(&form);
  session->SetName("Session1");
  session->SetAutoSessionName(true);
  // Components of the same owner, made before the session or after it, take its auto name and
  // follow it when the session component is renamed.
  EXPECT_EQ(dataset->SessionName(), "Session1_1");
  EXPECT_EQ(database->SessionName(), "Session1_1");
  // Made later in the same owner, they take the name too.
  EXPECT_EQ((new FakeDataset(&form))->SessionName(), "Session1_1");
  EXPECT_EQ((new TBrisaDatabase(&form))->SessionName(), "Session1_1");
  session->SetName("Main");
  EXPECT_EQ(dataset->SessionName(), "Main_1");
  EXPECT_EQ(database->SessionName(), "Main_1");
}

TEST_F(SessionTest, DeactivationDestroysTemporaryDatabasesAndClosesTheOthers) {
  auto session = NamedSession("Work");
  auto own = std::make_unique<TBrisaDatabase>();
  own->SetDatabaseName("Mine");
  own->SetDatabaseFileName(MakeContainer("own.bsfs"));
  own->SetSessionName("Work");
  own->Open();
  // A database opened through the session with an empty name is temporary and owned by the
  // session.
  TBrisaDatabase* temporary = session->OpenDatabase("", MakeContainer("t.bsfs"), nullptr);
  EXPECT_TRUE(temporary->Temporary());
  EXPECT_EQ(temporary->Owner(), session.get());
  EXPECT_EQ(session->Databases().size(), 2u);
  // Deactivating closes the database the test owns but keeps it listed, destroys the temporary
  // one, and leaves the engine with no database managers.
  session->SetActive(false);
  EXPECT_FALSE(own->Connected());
  EXPECT_EQ(session->Databases().size(), 1u);
  EXPECT_EQ(session->Components().size(), 0u);
  EXPECT_EQ(BrisaEngine().DatabaseManagers().Count(), 0u);
}

TEST_F(SessionTest, LockSessionActivatesOnTheOutermostCallAndCountsDepth) {
  auto session = NamedSession("Work");
  // The first lock activates the session; each further lock adds one to the depth and each unlock
  // takes one off.
  session->LockSession();
  EXPECT_TRUE(session->Active());
  EXPECT_EQ(session->LockDepth(), 1);
  session->LockSession();
  EXPECT_EQ(session->LockDepth(), 2);
  session->UnlockSession();
  session->UnlockSession();
  EXPECT_EQ(session->LockDepth(), 0);
  session->UnlockSession();  // unbalanced: nothing happens
  EXPECT_EQ(session->LockDepth(), 0);
  // A session that cannot be activated is not left locked.
  auto unnamed = std::make_unique<TBrisaSession>();
  // Activation fails for want of a name, and the depth stays 0 rather than being left at 1.
  EXPECT_EQ(MessageOf([&] { unnamed->LockSession(); }),
            "Session name missing - Native error: 01076");
  EXPECT_EQ(unnamed->LockDepth(), 0);
}

TEST_F(SessionTest, AnotherThreadWaitsForTheLockEvenOnTheSameSession) {
  auto session = NamedSession("Work");
  auto other = NamedSession("Other");
  // In both passes the main thread holds the lock on session; the other thread's guard, first on
  // that same session and then on a different one, must not get in within 50 ms and must get in
  // after the unlock.
  for (TBrisaSession* wanted : {session.get(), other.get()}) {
    session->LockSession();
    std::atomic<bool> entered{false};
    std::thread thread([&] {
      TSessionLockGuard guard(*wanted);
      entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    session->UnlockSession();
    thread.join();
    EXPECT_TRUE(entered);
  }
}

}  // namespace
}  // namespace quillo::testing
