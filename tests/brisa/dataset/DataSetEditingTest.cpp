/*
 * Tests for TDataSet editing on in-memory datasets built with People.h helpers (MakePeople,
 * AddPeople, Current) and on MemoryDataSet. Each test drives the editing verbs (Append, Insert,
 * Edit, Post, Cancel, Delete) and checks the resulting state, the records stored, the order of
 * events and the exact error messages. ErrorOf turns a thrown Exception into its message, and
 * EventLog records event names in the order they fire, so tests can compare whole sequences.
 * Further tests cover new-record defaults, validation, and calculated, lookup and persistent
 * fields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "People.h"
#include "brisa/dataset/DbErrors.h"
#include "brisa/dataset/NumberFields.h"
#include "brisa/dataset/StringFields.h"

namespace quillo::test {
namespace {

// Returns the message of a thrown Exception, or "" when the action finishes. Exceptions of other
// types pass through.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

// Records the dataset's editing and scrolling events by name.
struct EventLog {
  std::vector<std::string> lines;
  explicit EventLog(TDataSet& d) {
    // Builds one handler per event that appends the event's name. Name is a string literal, so the
    // pointer stays valid.
    auto log = [this](const char* name) {
      // The handlers capture this, so the log must stay alive and in place while the dataset fires
      // events.
      return [this, name](TDataSet&) { lines.push_back(name); };
    };
    d.BeforeScroll = log("BeforeScroll");
    d.AfterScroll = log("AfterScroll");
    d.BeforeEdit = log("BeforeEdit");
    d.AfterEdit = log("AfterEdit");
    d.BeforeInsert = log("BeforeInsert");
    d.AfterInsert = log("AfterInsert");
    d.OnNewRecord = log("OnNewRecord");
    d.BeforePost = log("BeforePost");
    d.AfterPost = log("AfterPost");
    d.BeforeCancel = log("BeforeCancel");
    d.AfterCancel = log("AfterCancel");
    d.BeforeDelete = log("BeforeDelete");
    d.AfterDelete = log("AfterDelete");
  }
  // Hands back the names logged so far and empties the log, so each check sees only the events
  // since the previous Take.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

TEST(DataSetEditing, EventsComeInOrderForEveryVerb) {
  auto people = MakePeople();
  AddPeople(*people, 2);
  EventLog log(*people);

  people->Append();
  EXPECT_EQ(people->State(), dsInsert);
  people->FieldByName("Name").SetAsString("New");
  people->Post();
  // Append wraps the scroll to the new record inside BeforeInsert and AfterInsert, with
  // OnNewRecord firing before AfterInsert.
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                      "AfterScroll", "BeforePost", "AfterPost"}));
  EXPECT_EQ(Current(*people), "New");
  EXPECT_EQ(people->State(), dsBrowse);

  people->Edit();
  people->FieldByName("Age").SetAsInteger(7);
  people->Post();
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));

  people->Edit();
  people->Cancel();
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));

  people->Delete();
  // Delete also scrolls, because another record becomes current.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"BeforeDelete", "BeforeScroll", "AfterDelete",
                                                  "AfterScroll"}));
  // Two people plus the appended one, minus the deleted one, leaves 2.
  EXPECT_EQ(people->RecordCount(), 2);
}

TEST(DataSetEditing, CancelRestoresTheRecordBeforeTheEdit) {
  auto people = MakePeople();
  AddPeople(*people, 3);
  // Moves to P1, which the cancelled edit and insert must return to.
  people->Next();
  people->Edit();
  people->FieldByName("Name").SetAsString("Changed");
  EXPECT_TRUE(people->Modified());
  people->Cancel();
  EXPECT_EQ(Current(*people), "P1");
  EXPECT_FALSE(people->Modified());

  // Insert starts with every field null, and cancelling it keeps the count at 3.
  people->Insert();
  EXPECT_TRUE(people->FieldByName("Name").IsNull());
  people->FieldByName("Name").SetAsString("Dropped");
  people->Cancel();
  EXPECT_EQ(Current(*people), "P1");
  EXPECT_EQ(people->RecordCount(), 3);
}

TEST(DataSetEditing, CancelledInsertIntoAnEmptyDataSetLeavesItEmpty) {
  auto people = MakePeople();
  people->Open();
  people->Edit();  // nothing to edit: starts an insert
  EXPECT_EQ(people->State(), dsInsert);
  // The pending insert counts as a record until it is cancelled.
  EXPECT_FALSE(people->IsEmpty());
  people->Cancel();
  EXPECT_TRUE(people->IsEmpty());
  EXPECT_TRUE(people->Bof());
  EXPECT_TRUE(people->Eof());
}

// Title is required (the fourth definition value is true). A failed Post leaves the insert open
// with nothing stored, so the user can fill in the field and post again.
TEST(DataSetEditing, RequiredFieldsStopThePostAndKeepTheInsert) {
  MemoryDataSet notes({{"Title", ftString, 10, true}, {"Body", ftString, 10}});
  notes.Open();
  notes.Append();
  notes.FieldByName("Body").SetAsString("text");
  EXPECT_EQ(ErrorOf([&] { notes.Post(); }), "Field 'Title' must have a value");
  EXPECT_EQ(notes.State(), dsInsert);
  EXPECT_EQ(notes.StoredCount(), 0);
  notes.FieldByName("Title").SetAsString("t");
  notes.Post();
  EXPECT_EQ(notes.StoredCount(), 1);
}

// Three guards: writing outside edit mode, writing a read-only field, and any change to a
// read-only dataset.
TEST(DataSetEditing, WritingNeedsEditModeAndAWritableDataSet) {
  auto people = MakePeople();
  AddPeople(*people, 1);
  EXPECT_EQ(ErrorOf([&] { people->FieldByName("Name").SetAsString("x"); }),
            "Dataset not in edit or insert mode");

  people->FieldByName("Age").ReadOnly = true;
  people->Edit();
  EXPECT_EQ(ErrorOf([&] { people->FieldByName("Age").SetAsInteger(1); }),
            "Field 'Age' cannot be modified");
  people->Cancel();

  people->ReadOnly = true;
  people->SetName("People");
  // Errors from a named dataset carry its name as a prefix.
  EXPECT_EQ(ErrorOf([&] { people->Edit(); }), "People: Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { people->Append(); }), "People: Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { people->Delete(); }), "People: Cannot modify a read-only dataset");
  // The refused Edit leaves the dataset browsing.
  EXPECT_EQ(people->State(), dsBrowse);
}

TEST(DataSetEditing, DeleteKeepsAPlaceInTheOrder) {
  auto people = MakePeople();
  AddPeople(*people, 3);
  people->Next();
  people->Delete();  // a middle record: the next one becomes current
  EXPECT_EQ(Current(*people), "P2");
  people->Delete();  // the last record: the one before it becomes current
  EXPECT_EQ(Current(*people), "P0");
  EXPECT_FALSE(people->Eof());
  people->Delete();  // the only record
  EXPECT_TRUE(people->IsEmpty());
  EXPECT_TRUE(people->Bof());
  EXPECT_TRUE(people->Eof());
  // Deleting from an empty dataset throws.
  EXPECT_EQ(ErrorOf([&] { people->Delete(); }),
            "Cannot perform this operation on an empty dataset");
}

// Moving away from an edited record posts it, so Age 99 is still there on return. An appended
// record with nothing assigned is dropped, so the count stays at 2.
TEST(DataSetEditing, MovingOnPostsAChangedRecordAndDropsAnUnchangedOne) {
  auto people = MakePeople();
  AddPeople(*people, 2);
  people->Edit();
  people->FieldByName("Age").SetAsInteger(99);
  people->Next();
  people->First();
  EXPECT_EQ(people->FieldByName("Age").AsInteger(), 99);

  people->Append();  // nothing assigned: nothing stored
  people->First();
  EXPECT_EQ(people->RecordCount(), 2);
}

// OnNewRecord sets a default, and OnValidate can reject a value before it is stored.
TEST(DataSetEditing, NewRecordDefaultsAndValidation) {
  auto people = MakePeople();
  people->Open();
  people->OnNewRecord = [](TDataSet& d) { d.FieldByName("Age").SetAsInteger(18); };
  people->FieldByName("Age").OnValidate = [](TField& f) {
    if (f.AsInteger() < 0) throw Exception("Age cannot be negative");
  };
  people->Append();
  EXPECT_EQ(people->FieldByName("Age").AsInteger(), 18);
  EXPECT_EQ(ErrorOf([&] { people->FieldByName("Age").SetAsInteger(-1); }),
            "Age cannot be negative");
  // The rejected −1 was never stored, so the default 18 remains.
  EXPECT_EQ(people->FieldByName("Age").AsInteger(), 18);
  people->FieldByName("Name").SetAsString("");  // an empty string is NULL
  EXPECT_TRUE(people->FieldByName("Name").IsNull());
  people->Post();
  EXPECT_EQ(people->FieldByName("Age").AsInteger(), 18);
}

// Two calculated fields are added to the people dataset. They take no place in the record, so
// their FieldNo is −1, and their values are kept in a separate calculated area.
TEST(DataSetEditing, CalculatedFieldsLiveInTheCalculatedArea) {
  auto people = MakePeople();
  TField& twice = people->AddField(std::make_unique<TIntegerField>(ftInteger), "Twice",
                                   TFieldKind::fkCalculated);
  TField& label =
      people->AddField(std::make_unique<TStringField>(8), "Label", TFieldKind::fkCalculated);
  int calculations = 0;
  people->OnCalcFields = [&](TDataSet& d) {
    ++calculations;
    EXPECT_EQ(d.State(), dsCalcFields);
    // A null Age leaves both calculated fields null.
    if (d.FieldByName("Age").IsNull()) return;
    d.FieldByName("Twice").SetAsInteger(2 * d.FieldByName("Age").AsInteger());
    d.FieldByName("Label").SetAsString("#" + d.FieldByName("Name").AsString());
  };
  AddPeople(*people, 2);
  // The four people fields plus the two calculated ones make 6.
  EXPECT_EQ(people->FieldCount(), 6);
  EXPECT_EQ(twice.Offset(), 0);
  EXPECT_EQ(label.Offset(), 5);  // after the has-value byte and 4 bytes of "Twice"
  // Five bytes for Twice plus ten for Label.
  EXPECT_EQ(people->CalcFieldsSize(), 5 + 10);
  EXPECT_EQ(twice.FieldNo(), -1);

  people->Next();
  // P1's Age is 10, so Twice is 2 × 10 = 20.
  EXPECT_EQ(twice.AsInteger(), 20);
  EXPECT_EQ(label.AsString(), "#P1");
  people->Edit();
  people->FieldByName("Age").SetAsInteger(21);
  EXPECT_EQ(twice.AsInteger(), 42);  // recalculated on change
  people->Post();
  EXPECT_GT(calculations, 0);
  EXPECT_EQ(twice.AsInteger(), 42);

  people->Close();  // persistent fields stay, default ones go
  // Only the two added calculated fields outlive Close.
  EXPECT_EQ(people->FieldCount(), 2);
}

// The City field looks up the row in cities whose Id equals the record's CityId and shows that
// row's City.
TEST(DataSetEditing, LookupFieldsReadAnotherDataSet) {
  MemoryDataSet cities({{"Id", ftInteger}, {"City", ftString, 12}});
  cities.Open();
  for (auto [id, city] : {std::pair{1, "Lisbon"}, std::pair{2, "Porto"}}) {
    cities.Append();
    cities.FieldByName("Id").SetAsInteger(id);
    cities.FieldByName("City").SetAsString(city);
    cities.Post();
  }
  MemoryDataSet people({{"Name", ftString, 10}, {"CityId", ftInteger}});
  TField& city = people.AddField(std::make_unique<TStringField>(12), "City", TFieldKind::fkLookup);
  city.LookupDataSet = &cities;
  city.KeyFields = "CityId";
  city.LookupKeyFields = "Id";
  city.LookupResultField = "City";
  people.Open();
  people.Append();
  people.FieldByName("Name").SetAsString("Ana");
  people.FieldByName("CityId").SetAsInteger(2);
  EXPECT_EQ(city.AsString(), "Porto");
  people.Post();
  people.Append();
  people.FieldByName("Name").SetAsString("Rui");
  people.FieldByName("CityId").SetAsInteger(5);
  people.Post();
  // No city has Id 5, so the lookup yields null.
  EXPECT_TRUE(city.IsNull());
  people.First();
  EXPECT_EQ(city.AsString(), "Porto");
  EXPECT_EQ(cities.FieldByName("City").AsString(),
            "Porto");  // the looked-up dataset stays where it was
}

// Open checks each added field against the dataset's definitions: a name not defined fails, and so
// does a name defined with another type. Either failure leaves the dataset closed.
TEST(DataSetEditing, PersistentFieldsMustMatchTheirDefinitions) {
  MemoryDataSet notes({{"Title", ftString, 10}});
  notes.AddField(std::make_unique<TStringField>(10), "Missing");
  EXPECT_EQ(ErrorOf([&] { notes.Open(); }), "Field 'Missing' not found");
  EXPECT_FALSE(notes.Active());

  MemoryDataSet other({{"Title", ftString, 10}});
  other.AddField(std::make_unique<TIntegerField>(ftInteger), "Title");
  EXPECT_EQ(ErrorOf([&] { other.Open(); }), "Type mismatch for field 'Title'");
}

}  // namespace
}  // namespace quillo::test
