// Search expressions: filters over a small table (the same answers with and
// without indexes), every parse error, and index answers checked against a
// plain evaluation of each record over a seeded random table.

#include <random>

#include "DatasetTesting.h"
#include "brisa/dataset/SearchParser.h"
#include "brisa/tables/DataManager.h"

namespace quillo::testing {
namespace {

// Fixture whose People helper builds the seven-row table shared by the filter and parser tests.
class SearchExpressionTest : public DatasetTest {
 protected:
  std::unique_ptr<TBrisaTable> People(bool indexed);
};

// Note is a memo so a condition on it can be refused as an unsupported type; Wide gets the same
// text as Name, so like on a wide string must select the same rows.
const std::vector<TFieldDefinition> kPeople = {
    {"Name", ftString, 20}, {"Qty", ftInteger, 0}, {"Note", ftMemo, 0}, {"Wide", ftWideString, 10}};

// Name, Qty; "-" stands for NULL.
const std::vector<std::pair<std::string, std::string>> kRows = {
    {"Smith", "1"}, {"Smart", "10"}, {"Sm", "3"}, {"Sh", "-"}, {"S", "7"}, {"-", "2"}, {"a", "5"}};

// Builds the same rows with or without three indexes, two on Name and one on Qty, so the filter
// test can demand the same answer from both.
std::unique_ptr<TBrisaTable> SearchExpressionTest::People(bool indexed) {
  std::vector<TIndexDefinition> indexes;
  if (indexed)
    indexes = {{"ByName", "Name", "", "", 0}, {"ByNameCI", "Name", "Name", "", 0}, {"ByQty", "Qty", "", "", 0}};
  auto table = Create(kPeople, indexes);
  for (const auto& [name, qty] : kRows) {
    table->Append();
    // A "-" leaves the field unset and so NULL; the "-" row thus has NULL Name and Wide with Qty
    // 2, and the Sh row a NULL Qty.
    if (name != "-") table->FieldByName("Name").SetAsString(name);
    if (qty != "-") table->FieldByName("Qty").SetAsString(qty);
    if (name != "-") table->FieldByName("Wide").SetAsString(name);
    table->Post();
  }
  return table;
}

// Walks the rows the dataset shows from First to Eof, writing a NULL Name as "-" so results
// compare directly with the lists in kFilterCases.
std::vector<std::string> Names(TBrisaTable& table) {
  std::vector<std::string> names;
  for (table.First(); !table.Eof(); table.Next())
    names.push_back(table.FieldByName("Name").IsNull() ? "-" : table.FieldByName("Name").AsString());
  return names;
}

// Builds long inputs such as 100000 repeats of "not " for the nesting limit.
std::string Repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

struct FilterCase {
  std::string filter;
  TFilterOptions options;
  std::vector<std::string> names;
};

// Worked answers over kRows: string equality matches as a prefix unless foNoPartialCompare is set,
// so 'Sm' selects Smith, Smart and Sm; '' stands for NULL; a NULL Qty counts as below 5, so Sh
// passes [Qty] < 5 and not [Qty] >= 5; like and not like skip the NULL row; and binds tighter than
// or, so Smart drops out unless brackets group the or; a stray closing bracket and one trailing
// space are accepted.
const std::vector<FilterCase> kFilterCases = {
    {"[Name] = 'Sm'", 0, {"Smith", "Smart", "Sm"}},
    {"[Name] = 'Sm'", foNoPartialCompare, {"Sm"}},
    {"[Name] = \"Sm*\"", 0, {"Smith", "Smart", "Sm"}},
    {"[Name] = 'sm'", foCaseInsensitive, {"Smith", "Smart", "Sm"}},
    {"[Name] = ''", 0, {"-"}},
    {"[Name] <> ''", 0, {"Smith", "Smart", "Sm", "Sh", "S", "a"}},
    {"[Qty] < 5", 0, {"Smith", "Sm", "Sh", "-"}},
    {"Qty >= 5", 0, {"Smart", "S", "a"}},
    {"[Name] like 'S%h'", 0, {"Smith", "Sh"}},
    {"[Wide] like 'S%h'", 0, {"Smith", "Sh"}},
    {"[Name] like 's_'", foCaseInsensitive, {"Sm", "Sh"}},
    {"[Name] like '%'", 0, {"Smith", "Smart", "Sm", "Sh", "S", "a"}},
    {"[Name] like 'a%%'", 0, {}},
    {"[Name] like 'S%%'", 0, {"Smith", "Smart", "Sm", "Sh"}},
    {"[Name] Not Like 'S%'", 0, {"a"}},
    {"[Name] IS   NULL", 0, {"-"}},
    {"[Qty] is not null and [Name] is null", 0, {"-"}},
    {"[Qty] = 1 or [Qty] = 10 and [Name] = 'x'", 0, {"Smith"}},
    {"([Qty] = 1 or [Qty] = 10) and [Name] = 'Sma'", 0, {"Smart"}},
    {"not [Qty] >= 5", 0, {"Smith", "Sm", "Sh", "-"}},
    {"not (not ([Qty] = 3))", 0, {"Sm"}},
    {"[Qty] > 4)", 0, {"Smart", "S", "a"}},
    {"[Name] = 'Sm' ", foNoPartialCompare, {"Sm"}},
    {"[Name] > 'Sm' and [Name] <= 'Smith'", foNoPartialCompare, {"Smith", "Smart"}},
    {"[Name] = 'O''Neil' or [Qty] = +3", 0, {"Sm"}},
};

// Runs every case on the unindexed table, then on the indexed one; filtering is switched off
// before options and text change, and RecordCount must equal the number of rows Names walked.
TEST_F(SearchExpressionTest, FiltersGiveTheSameRecordsWithAndWithoutIndexes) {
  for (const bool indexed : {false, true}) {
    auto table = People(indexed);
    for (const FilterCase& c : kFilterCases) {
      SCOPED_TRACE(c.filter + (indexed ? " (indexed)" : " (scan)"));
      table->SetFiltered(false);
      table->SetFilterOptions(c.options);
      table->SetFilterText(c.filter);
      table->SetFiltered(true);
      EXPECT_EQ(Names(*table), c.names);
      EXPECT_EQ(table->RecordCount(), static_cast<int>(c.names.size()));
    }
    table->Close();
    table->DeleteTable();
  }
}

// Each bad input must raise exactly this message, spacing included, and leave the reused parser
// empty; bracket depth and chained not both count toward the 256-level limit, so 100000 of either
// is refused.
TEST_F(SearchExpressionTest, EveryParseErrorIsReported) {
  auto table = People(false);
  TSearchParser parser(*table);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[Name", "Closing square bracket \"]\" expected, but not found in \"[Name\""},
      {"[ ] = 1", "Invalid field name \"\""},
      {"[   ] = 1", "Invalid field name \"  \""},
      {"[Name] ~ 1", "Operator expected, but \" ~ 1\"  found"},
      {"[Name] = xyz", "Number expected, but \"xyz\"  found"},
      {"[Name] =", "Number expected, but \"\"  found"},
      {"[Qty] = tru", "Unexpected meet of \"tru\"  found"},
      {"[Name] = 'ab''c", "Unterminated string ab'c'ab''c"},
      {"([Qty] = 1 or [Qty] = 2", "Closing bracket \")\" expected, but \"\" found"},
      {"[Qty] = 1 xx", "End of line expected, but \" xx\" found"},
      {"[Name] = 'a'  ", "End of line expected, but \"  \" found"},
      {"[Nope] = 1", "Error in TBrisaDataManager.InternalGetFieldNo - field \"Nope\" not found!"},
      {"[Qty] like '1%'",
       "Error in TBrisaDataSet.PrepareValueBuffer - 'like / not like' operation call with not "
       "string field!"},
      {"[Note] = 'x'", "Error in TBrisaDataSet.PrepareValueBuffer - unsupported field type!"},
      {"[Qty] = 1.5", "'1.5' is not a valid integer value"},
      {"[Qty] = 99999999999", "Value 99999999999 is out of range for field 'Qty'"},
      {std::string(100000, '(') + "[Qty] = 1" + std::string(100000, ')'),
       "TSearchParser.Parse - Expression is nested too deeply (more than 256 levels)."},
      {Repeated("not ", 100000) + "[Qty] = 1",
       "TSearchParser.Parse - Expression is nested too deeply (more than 256 levels)."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(MessageOf([&] { parser.Parse(text); }), message);
    EXPECT_TRUE(parser.Empty());  // nothing of a failed parse is kept
  }
  // With nothing parsed, Evaluate refuses a blank expression, while parsing only spaces is no
  // error and leaves the parser empty.
  EXPECT_EQ(MessageOf([&] { parser.Evaluate(); }), "TSearchParser.Parse - Expression is blank.");
  parser.Parse("  ");
  EXPECT_TRUE(parser.Empty());

  // A deep but allowed nesting and a long flat chain evaluate.
  parser.Parse(std::string(200, '(') + "not [Qty] = 1" + std::string(200, ')'));
  // 200 brackets stay under the limit; not [Qty] = 1 keeps 6 of the 7 rows, every row but Smith,
  // the NULL-Qty Sh row included.
  EXPECT_EQ(parser.Evaluate().Population(), 6);
  std::string chain = "[Qty] = 1";
  for (int i = 0; i < 20000; ++i) chain += " or [Qty] = 2";
  parser.Parse(chain);
  // The 20001-term or chain is flat rather than nested, so it parses; only Smith (Qty 1) and the
  // NULL-Name row (Qty 2) match.
  EXPECT_EQ(parser.Evaluate().Population(), 2);

  // A bad filter is refused and leaves the dataset unfiltered.
  table->SetFilterText("[Qty] = ");
  // SetFilterText accepts the broken text; parsing happens when filtering is switched on, and its
  // failure keeps Filtered false with all 7 rows visible.
  EXPECT_EQ(MessageOf([&] { table->SetFiltered(true); }), "Number expected, but \"\"  found");
  EXPECT_FALSE(table->Filtered());
  EXPECT_EQ(table->RecordCount(), 7);
}

// The bracket around the lone Qty = 1 is dropped while the two-condition group keeps its Open and
// Close, and everything stays in the order written.
TEST_F(SearchExpressionTest, ParsedOperationsKeepTokenOrderAndDropSingleGroups) {
  auto table = People(false);
  TSearchParser parser(*table);
  parser.Parse("(Qty = 1) OR (not [Name] = 'x' and Qty=2)");
  std::vector<TSearchKind> kinds;
  for (const TSearchOperation& operation : parser.Operations()) kinds.push_back(operation.Kind);
  using K = TSearchKind;
  EXPECT_EQ(kinds, (std::vector<K>{K::Condition, K::Or, K::Open, K::Not, K::Condition, K::And,
                                   K::Condition, K::Close}));
  // Partial is set on the string equality [Name] = 'x' at index 4 and clear on the integer Qty=2
  // at index 6, which also shows spaces around = are optional.
  EXPECT_TRUE(parser.Operations()[4].Partial);
  EXPECT_FALSE(parser.Operations()[6].Partial);
  // "is null" and '' become "=" against an all-NULL value.
  parser.Parse("[Name] is null");
  EXPECT_EQ(parser.Operations()[0].Operation, soEqual);
  parser.Parse("[Name] <> ''");
  EXPECT_EQ(parser.Operations()[0].Operation, soNotEqual);
}

// Index answers (binary search) equal a plain evaluation of every record.
TEST_F(SearchExpressionTest, IndexAnswersEqualRecordByRecordAnswers) {
  // Five indexes, one per column plus a second on S, cover integer, short string, 64-bit and date
  // keys; the fixed seed makes the 1500 rows the same on every run.
  auto table = Create({{"I", ftInteger, 0}, {"S", ftString, 4}, {"L", ftLargeint, 0}, {"D", ftDate, 0}},
                      {{"ByI", "I", "", "", 0},
                       {"ByS", "S", "", "", 0},
                       {"BySCI", "S", "S", "", 0},
                       {"ByL", "L", "", "", 0},
                       {"ByD", "D", "", "", 0}});
  std::mt19937 random(20261212);
  const char letters[] = "abAB";
  for (int i = 0; i < 1500; ++i) {
    table->Append();
    // Each field stays NULL in about one draw in ten, so NULLs turn up in every column.
    if (random() % 10 != 0) table->FieldByName("I").SetAsInteger(static_cast<int32_t>(random() % 100));
    if (random() % 10 != 0) {
      std::string text;
      // Strings of 0 to 3 letters from a, b, A and B make empty strings, case-only differences and
      // shared prefixes frequent.
      for (unsigned n = random() % 4; n > 0; --n) text += letters[random() % 4];
      table->FieldByName("S").SetAsString(text);
    }
    // L takes values from -3 to 3 and D one of five days, so equal keys repeat many times.
    if (random() % 10 != 0) table->FieldByName("L").SetAsLargeInt(static_cast<int64_t>(random() % 7) - 3);
    if (random() % 10 != 0)
      table->FieldByName("D").SetAsString("2024-01-" + std::to_string(10 + random() % 5));
    table->Post();
  }
  // Every operator on each type, null tests, prefix and wildcard forms, and mixes of not, and, or;
  // the last five put several conditions on one index, including the contradictory I = 5 and I =
  // 6.
  const std::vector<std::string> expressions = {
      "I = 5", "I <> 5", "I < 10", "I <= 10", "I > 90", "I >= 90", "I is null", "I is not null",
      "S = 'ab'", "S = 'a*'", "S <> 'a'", "S < 'b'", "S <= 'B'", "S >= 'b'", "S > 'aB'", "S = ''",
      "S like 'a%'", "S not like '%b_'", "L < 0", "L = -3", "D = '2024-01-12'", "D >= '2024-01-13'",
      "not (I < 50 or S = 'a') and L > 0", "(I > 10 and I < 20) or (S = 'b' and not L = 1)",
      // Conditions on one index narrowing each other, also across others.
      "I >= 20 and I < 40 and I <> 30", "I <> 5 and S >= 'a' and I <> 50 and S < 'b'",
      "L > -2 and L < 2 and L <> 0", "I = 5 and I = 6", "I > 90 and (I < 95 or S = 'a')"};
  TSearchParser parser(*table);
  TBrisaDataManager& manager = *table->DataManager();
  // All four combinations of the two filter options.
  for (const TFilterOptions options : {0u, unsigned{foCaseInsensitive}, unsigned{foNoPartialCompare},
                                       unsigned{foCaseInsensitive | foNoPartialCompare}}) {
    parser.SetOptions(options);
    for (const std::string& expression : expressions) {
      SCOPED_TRACE(expression + " options " + std::to_string(options));
      parser.Parse(expression);
      // Evaluate answers through the indexes with one bit per record; Matches checks a single
      // record image directly, and each record where the two disagree is counted.
      const TRecordBitSet answer = parser.Evaluate();
      int32_t differences = 0;
      for (int32_t r = 0; r < manager.RecordCount(); ++r)
        differences += answer.Test(r) != parser.Matches(manager.RecordImage(r));
      EXPECT_EQ(differences, 0);
    }
  }
}

}  // namespace
}  // namespace quillo::testing
