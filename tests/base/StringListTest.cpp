/*
 * Tests the line rules of TStringList. Text ends every line with CRLF, and SetText splits at CR,
 * LF or CRLF. The cases also cover case-insensitive lookups, bounds errors that name the index,
 * and name=value lines. Counted bumps a counter owned by the test when it is destroyed, so the
 * test can see when the list frees the object attached to a line: on Delete, on SetText and at the
 * end of the list's life.
 */
#include "base/StringList.h"

#include <gtest/gtest.h>

#include "base/Exception.h"

namespace quillo {
namespace {

class Counted : public TObject {
 public:
  explicit Counted(int& destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++destroyed_; }

 private:
  // The reference is to the caller's counter, which must outlive every Counted made from it.
  int& destroyed_;
};

// Copies the lines out through operator[] so that whole lists compare as vectors.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

TEST(StringListTest, TextEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("one");
  list.Add("");
  list.Add("three");
  // The empty middle line and the last line each still get their CRLF.
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");
}

TEST(StringListTest, SetTextSplitsAtAnyLineBreak) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR are two breaks
  };
  // One list is reused for every case, so each SetText must drop the lines of the case before it.
  TStringList list;
  for (const auto& [text, lines] : cases) {
    list.SetText(text);
    EXPECT_EQ(Lines(list), lines) << text;
  }
}

TEST(StringListTest, OwnsOneObjectPerLine) {
  int destroyed = 0;
  {
    TStringList list;
    list.AddObject("a", std::make_unique<Counted>(destroyed));
    list.AddObject("b", std::make_unique<Counted>(destroyed));
    list.Add("c");
    // Inserting at 0 shifts "a" and "b" with their objects to 1 and 2; the new line has no object.
    list.Insert(0, "first");
    EXPECT_EQ(list.Objects(0), nullptr);
    EXPECT_NE(list.Objects(1), nullptr);
    list.Delete(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"first", "b", "c"}));
    // SetText replaces every line and destroys the object still held by "b": the counter becomes
    // 2.
    list.SetText("x");
    EXPECT_EQ(destroyed, 2);
    list.AddObject("y", std::make_unique<Counted>(destroyed));
  }
  // The list's destruction frees the object added with "y", for 3 in all.
  EXPECT_EQ(destroyed, 3);
}

TEST(StringListTest, IndexOfIgnoresCaseAndBadIndexesRaise) {
  TStringList list;
  list.Add("Alpha");
  list.Add("beta");
  // IndexOf matches without regard to case; a miss gives -1.
  EXPECT_EQ(list.IndexOf("BETA"), 1);
  EXPECT_EQ(list.IndexOf("gamma"), -1);
  try {
    (void)list[2];
    FAIL();
  } catch (const EStringListError& e) {
    // The error text carries the offending index.
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  EXPECT_THROW(list.Delete(-1), EStringListError);
  EXPECT_THROW(list.Insert(3, "x"), EStringListError);
  // Insert accepts an index equal to Count, which appends, but refuses Count + 1.
  list.Insert(2, "end");
  EXPECT_EQ(list[2], "end");
}

TEST(StringListTest, NameValueLines) {
  TStringList list;
  list.Add("plain");  // no "=": no name, never found by name
  list.Add("Use=True");
  // Only the first "=" splits name from value, so the value "a=b" keeps its own "=".
  list.Add("Expr=a=b");
  list.Add("=unnamed");
  EXPECT_EQ(list.Names(0), "");
  EXPECT_EQ(list.ValueFromIndex(0), "");
  EXPECT_EQ(list.Names(2), "Expr");
  EXPECT_EQ(list.ValueFromIndex(2), "a=b");
  EXPECT_EQ(list.IndexOfName("use"), 1);
  EXPECT_EQ(list.IndexOfName("plain"), -1);
  // "=unnamed" has an empty name and is found by "", whereas "plain" has no name and is never
  // found.
  EXPECT_EQ(list.IndexOfName(""), 3);
  EXPECT_EQ(list.Values("EXPR"), "a=b");
  EXPECT_EQ(list.Values("missing"), "");

  list.SetValue("use", "False");  // replaced in place, under the new spelling
  EXPECT_EQ(list[1], "use=False");
  list.SetValue("Size", "12");  // added at the end
  EXPECT_EQ(list[4], "Size=12");
  list.SetValue("USE", "");  // an empty value deletes the line
  EXPECT_EQ(list.IndexOfName("Use"), -1);
  // Five lines less the deleted "use" line leaves 4.
  EXPECT_EQ(list.Count(), 4);
  // An empty value for an absent name neither adds nor deletes a line.
  list.SetValue("absent", "");
  EXPECT_EQ(list.Count(), 4);
}

}  // namespace
}  // namespace quillo
