/*
 * Exercises the XmlIni settings store through its IXmlIni interface. Stores are built over
 * in-memory streams or files, keys are opened by backslash paths, and values are read back or
 * checked in the written XML text. Value operations need a current key, so most tests open one
 * first. Written text is compared against the fixed header plus two-space-indented, CRLF-ended
 * lines. A stream store writes back at the stream's starting position only while the stream still
 * lives, and a file store creates missing folders and reports a failure by returning false.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestData.h"
#include "base/MemoryStream.h"
#include "settings/XmlIni.h"
#include "settings/XmlWriter.h"

namespace quillo {
namespace {

// Every document the store writes starts with this declaration and comment, each ended by CRLF;
// expected texts are built by appending to it.
constexpr const char* kHeader =
    "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n";

// A store over a stream that is released as soon as the store is built, as
// the player builds its options stores.
InterfacePtr<IXmlIni> StoreOver(std::string_view text) {
  // This local is the only owner of the stream, so the tree must be read while the store is built;
  // later calls work on that tree after the stream is gone.
  auto stream = std::make_shared<TMemoryStream>(text);
  return InterfacePtr<IXmlIni>(new XmlIni(stream));
}

// Renders the store's tree from its root node as document text, so content can be checked without
// writing to any stream or file.
std::string Written(IXmlIni& store) {
  return DocumentText(*store.RootNode()->Node());
}

// The message of the exception that call raises; fails the test when it raises none.
template <class Call>
std::string ErrorOf(Call&& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  // Reached only when the call returned normally; the empty result then also fails the message
  // comparison that follows.
  ADD_FAILURE() << "no exception";
  return {};
}

// Every path segment matches without regard to case, while the current key keeps the document's
// spelling, so Path() gives options\FontOptions.
TEST(XmlIniTest, KeysMatchWithoutRegardToCase) {
  auto store = StoreOver("<options><FontOptions Use=\"True\" /></options>");
  ASSERT_TRUE(store->OpenKey("Options\\FONTOPTIONS", false));
  EXPECT_EQ(store->ReadString("use", "x"), "True");
  EXPECT_EQ(store->CurrentKey()->Path(), "options\\FontOptions");
  // doubled and trailing separators are ignored
  EXPECT_TRUE(store->OpenKey("options\\\\FontOptions\\", false));
  // a leading "\" walks from the current key
  ASSERT_TRUE(store->OpenKey("Options", false));
  // Options is current from the line above, so \FontOptions resolves to options\FontOptions.
  EXPECT_TRUE(store->OpenKey("\\FontOptions", false));
  EXPECT_EQ(store->CurrentKey()->Name, "FontOptions");
}

// A failed OpenKey leaves no current key, and then every listed call, whether it reads, writes,
// clears, deletes or sorts, raises the same message.
TEST(XmlIniTest, ValueOperationsNeedAnOpenKey) {
  auto store = StoreOver("<Options />");
  EXPECT_FALSE(store->OpenKey("Options\\Missing", false));
  EXPECT_EQ(store->CurrentKey(), nullptr);
  // ValueCount does not raise: with no current key it answers 0.
  EXPECT_EQ(store->ValueCount(), 0);
  const std::function<void()> calls[] = {
      [&] { store->ReadString("a", ""); },
      [&] { store->WriteString("a", "1"); },
      [&] { store->ReadBool("a", false); },
      [&] { store->ReadStrings("a"); },
      [&] { store->WriteStrings("a", "x"); },
      [&] { store->ClearKey(); },
      [&] { store->DeleteKey(); },
      [&] { store->ReadRect("a", {}); },
      [&] { store->WritePoint("a", {}); },
      [&] { store->SortKey(""); },
  };
  for (const auto& call : calls) EXPECT_EQ(ErrorOf(call), "Open key before writing");
  ASSERT_TRUE(store->OpenKey("", false));  // the root itself is no key
  // The empty path opens but leaves the root current, and the root takes no values, so WriteChoice
  // still raises.
  EXPECT_EQ(ErrorOf([&] { store->WriteChoice("a", "x,y", 0); }), "Open key before writing");
  // the error crosses the interface as a plain exception
  EXPECT_THROW(store->WriteInteger("a", 1), Exception);
  // The narrower IniException handler comes first, so a failure is recorded if the thrown object
  // has that type, even though EXPECT_THROW above accepts it as an Exception.
  try {
    store->WriteInteger("a", 1);
  } catch (const IniException&) {
    ADD_FAILURE() << "IniException crossed the interface";
  } catch (const Exception&) {
  }
}

TEST(XmlIniTest, StringsIntegersAndFlags) {
  auto store = StoreOver("");
  // With create set, OpenKey builds both missing levels; an empty text starts as an empty
  // document.
  ASSERT_TRUE(store->OpenKey("Options\\Test", true));
  store->WriteString("Name", "first");
  store->WriteInteger("Size", -16777207);
  store->WriteBool("Use", true);
  // AddValueLine takes a raw name=value line, so it can store an empty value, which WriteString
  // would remove instead.
  store->AddValueLine("Empty=");
  EXPECT_EQ(store->ReadString("NAME", "d"), "first");
  EXPECT_EQ(store->ReadString("Missing", "d"), "d");
  // An empty stored value reads as missing and gives the default, yet it counts in ValueCount and
  // is written as Empty="".
  EXPECT_EQ(store->ReadString("Empty", "d"), "d");
  EXPECT_EQ(store->ReadInteger("Size", 0), -16777207);
  // Name, Size, Use and Empty make four.
  EXPECT_EQ(store->ValueCount(), 4);
  store->WriteString("Name", "");  // removes the value
  EXPECT_EQ(store->ValueCount(), 3);
  EXPECT_EQ(store->ReadString("Name", "gone"), "gone");
  // Attributes appear in the order they were added, and the flag is written as True.
  EXPECT_EQ(Written(*store), std::string(kHeader) +
                                 "  <Options>\r\n"
                                 "    <Test Size=\"-16777207\" Use=\"True\" Empty=\"\" />\r\n"
                                 "  </Options>\r\n");

  struct Case {
    const char* text;  // nullptr: the value is missing
    bool flag;
    int32_t number;
  };
  // Each row is read with the defaults true and 7. Only TRUE, true or 1 read as true, and any
  // other present text reads as false. A number must be digits with an optional sign and must fit
  // in 32 bits, so " 5" and 2147483648 give 7 while +3 gives 3.
  const Case cases[] = {
      {"TRUE", true, 7},  {"true", true, 7},        {"1", true, 1},
      {"yes", false, 7},  {"-12", false, -12},      {" 5", false, 7},
      {nullptr, true, 7}, {"2147483648", false, 7}, {"+3", false, 3},
  };
  for (const Case& c : cases) {
    // A null text writes the empty string, which removes V, so both reads fall back to their
    // defaults.
    store->WriteString("V", c.text ? c.text : "");
    EXPECT_EQ(store->ReadBool("V", true), c.flag) << (c.text ? c.text : "missing");
    EXPECT_EQ(store->ReadInteger("V", 7), c.number) << (c.text ? c.text : "missing");
  }
}

// KeyExists walks as far as the path matches and leaves the deepest matched key current, even when
// it returns false.
TEST(XmlIniTest, KeyExistsLeavesTheDeepestKeyCurrent) {
  auto store = StoreOver("<A><B x=\"1\" /></A>");
  EXPECT_FALSE(store->KeyExists("A\\B\\C"));
  ASSERT_NE(store->CurrentKey(), nullptr);
  // The walk stopped at the missing C, so A\B is current and its value x can be read.
  EXPECT_EQ(store->CurrentKey()->Path(), "A\\B");
  EXPECT_EQ(store->ReadString("x", ""), "1");
  EXPECT_TRUE(store->KeyExists("a\\b"));
  EXPECT_FALSE(store->KeyExists("Z"));
  // When not even the first segment matches, the root is current, unlike a failed OpenKey, which
  // leaves no key.
  EXPECT_EQ(store->CurrentKey(), store->RootNode()->Node());
  EXPECT_EQ(store->RootNode()->Node()->ChildCount(), 1);  // nothing was created
}

TEST(XmlIniTest, RectanglesAndPoints) {
  auto store = StoreOver("");
  ASSERT_TRUE(store->OpenKey("K", true));
  const TRect def{10, 20, 30, 40};
  struct Case {
    const char* text;
    TRect rect;
  };
  // Each row is checked against the defaults 10, 20, 30, 40, and a field that cannot be read keeps
  // its default. Mismatched brackets and blanks around numbers are accepted. A fifth field makes
  // the fourth fall back to 40, and a text without any comma gives the whole default.
  const Case cases[] = {
      {"[1,2,3,4]", {1, 2, 3, 4}},
      {"[1,2,3]", {1, 2, 30, 40}},  // a field without its "," is read only as the fourth
      {"(5, 6 ,7, 8}", {5, 6, 7, 8}},
      {"1,x,3,4", {1, 20, 3, 4}},
      {"[1,2,3,4,5]", {1, 2, 3, 40}},
      {"5", {10, 20, 30, 40}},
      {"[12345678901,2,3,4]", {1234567890, 2, 3, 4}},  // fields are cut to 10 characters
      {"", {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    // Writing the empty text of the last row removes R, so the read then gets the default as for a
    // missing value.
    store->WriteString("R", c.text);
    EXPECT_EQ(store->ReadRect("R", def), c.rect) << c.text;
  }
  // Whatever form was read, the written form is bracketed with commas and no blanks.
  store->WriteRect("R", {-1, 0, 1, 2});
  EXPECT_EQ(store->ReadString("R", ""), "[-1,0,1,2]");

  store->WritePoint("P", {3, -4});
  EXPECT_EQ(store->ReadString("P", ""), "[3,-4]");
  EXPECT_EQ(store->ReadPoint("P", {}), (TPoint{3, -4}));
  store->WriteString("P", "[a,7]");
  // Points follow the same per-field rule: a cannot be read, so x keeps the default 1 while y
  // reads 7.
  EXPECT_EQ(store->ReadPoint("P", {1, 2}), (TPoint{1, 7}));
  EXPECT_EQ(store->ReadPoint("Missing", {1, 2}), (TPoint{1, 2}));
}

TEST(XmlIniTest, ListValues) {
  auto store = StoreOver("");
  ASSERT_TRUE(store->OpenKey("Options\\TSoundOptions", true));
  // A list that was never written reads as empty text, not as an error.
  EXPECT_EQ(store->ReadStrings("MusicList"), "");
  // Each line becomes one Item element with escaped text, and the trailing break adds no empty
  // item.
  store->WriteStrings("MusicList", "one.mp3\r\ntwo & <b>.wav\r\n");
  // The list name matches without case, and items are joined with CRLF and no break after the
  // last.
  EXPECT_EQ(store->ReadStrings("musiclist"), "one.mp3\r\ntwo & <b>.wav");
  EXPECT_EQ(store->ValueCount(), 0);  // a list is a child element, not a value
  EXPECT_EQ(Written(*store), std::string(kHeader) +
                                 "  <Options>\r\n"
                                 "    <TSoundOptions>\r\n"
                                 "      <MusicList>\r\n"
                                 "        <Item>one.mp3</Item>\r\n"
                                 "        <Item>two &amp; &lt;b&gt;.wav</Item>\r\n"
                                 "      </MusicList>\r\n"
                                 "    </TSoundOptions>\r\n"
                                 "  </Options>\r\n");
  store->WriteStrings("MusicList", "a\nb\nc\nd", 2);  // a limit n writes lines 0 to n
  EXPECT_EQ(store->ReadStrings("MusicList"), "a\r\nb\r\nc");
  store->WriteStrings("MusicList", "  \n x \n");  // the whole text is trimmed, not each line
  EXPECT_EQ(store->ReadStrings("MusicList"), "x");
}

TEST(XmlIniTest, Choices) {
  auto store = StoreOver("");
  ASSERT_TRUE(store->OpenKey("K", true));
  // alTop is 0, alBottom 1 and alClient 2, so the doubled semicolon adds no entry.
  const std::string choices = "alTop,alBottom;;alClient";
  // The choice is stored by its name, not by its index.
  store->WriteChoice("P", choices, 2);
  EXPECT_EQ(store->ReadString("P", ""), "alClient");
  EXPECT_EQ(store->ReadChoice("P", choices, -1), 2);
  store->WriteString("P", "ALBOTTOM");
  // Names match without case.
  EXPECT_EQ(store->ReadChoice("P", choices, -1), 1);
  store->WriteString("P", "alLeft");
  // A name not in the list gives the default.
  EXPECT_EQ(store->ReadChoice("P", choices, -1), -1);
}

TEST(XmlIniTest, ClearDeleteAndSortKeys) {
  auto store =
      StoreOver("<K a=\"1\"><c n=\"3\" /><B n=\"x\" /><a n=\"12\" /><d /><e z=\"1\" /></K><L />");
  ASSERT_TRUE(store->OpenKey("K", false));
  const auto order = [&] {
    std::string names;
    for (int i = 0; i < store->CurrentKey()->ChildCount(); ++i)
      names += store->CurrentKey()->Child(i)->Name;
    return names;
  };
  // An empty value name sorts the children by name without case: a, B, c, d, e.
  store->SortKey("");
  EXPECT_EQ(order(), "aBcde");
  store->SortKey("n");  // missing or not a number counts as 0; ties without it by value lists
  // B, d and e all count as 0, then come c with 3 and a with 12.
  EXPECT_EQ(order(), "Bdeca");
  // ClearKey removes both the values and the child keys, but K itself stays current.
  store->ClearKey();
  EXPECT_EQ(store->ValueCount(), 0);
  EXPECT_EQ(store->CurrentKey()->ChildCount(), 0);
  // DeleteKey removes K from its parent and leaves no current key.
  store->DeleteKey();
  EXPECT_EQ(store->CurrentKey(), nullptr);
  EXPECT_FALSE(store->KeyExists("K"));
  EXPECT_TRUE(store->KeyExists("L"));
}

TEST(XmlIniTest, OpenKeyWhereMatchesValues) {
  auto store = StoreOver(
      "<Items><Item Name=\"&amp;Open\" Id=\"1\" /><Item Name=\"Save\" Id=\"2\" /></Items>");
  // Conditions are name=value lines, matched without case, and every line must hold on the same
  // child.
  ASSERT_TRUE(store->OpenKeyWhere("Items\\Item", "name=save\r\nId=2", false));
  EXPECT_EQ(store->ReadString("Id", ""), "2");
  ASSERT_TRUE(store->OpenKeyWhere("Items\\Item", "Name=open", false));  // "&" marks ignored
  EXPECT_EQ(store->ReadString("Id", ""), "1");
  EXPECT_FALSE(store->OpenKeyWhere("Items\\Item", "Name=Close", false));
  // A search with no match leaves no current key, as a failed OpenKey does.
  EXPECT_EQ(store->CurrentKey(), nullptr);
  // With an empty path there is nothing to find or create, so even create=true fails.
  EXPECT_FALSE(store->OpenKeyWhere("", "Name=Close", true));
  // With no match and create set, the path is made and the conditions become the new key's values,
  // so Id reads back 3.
  ASSERT_TRUE(store->OpenKeyWhere("New\\Item", "Name=Close\r\nId=3", true));
  EXPECT_EQ(store->CurrentKey()->Path(), "New\\Item");
  EXPECT_EQ(store->ReadString("Id", ""), "3");
}

TEST(XmlIniTest, MoveKey) {
  auto store = StoreOver("<P><A v=\"a\" /><X /><B v=\"b\"><C /></B></P>");
  const InterfacePtr<IXmlNode> moved = store->MoveKey("P\\A", "P\\B");
  // The root's child 0 is P, whose children start as A, X and B.
  XmlNode* parent = store->RootNode()->Node()->Child(0);
  // Still three children, so nothing was added or lost by the move.
  ASSERT_EQ(parent->ChildCount(), 3);
  // B, cleared and moved last, now carries A's name; A carries B's
  EXPECT_EQ(moved->Node(), parent->Child(2));
  EXPECT_EQ(parent->Child(2)->Name, "A");
  EXPECT_EQ(parent->Child(2)->ChildCount(), 0);
  EXPECT_EQ(parent->Child(2)->Attributes.Count(), 0);
  EXPECT_EQ(parent->Child(0)->Name, "B");
  // The first place keeps A's value v=a under the name B.
  EXPECT_EQ(parent->Child(0)->Attributes.Values("v"), "a");

  // a key cannot be moved under itself, nor the root
  EXPECT_EQ(ErrorOf([&] { store->MoveKey("P\\X\\Y", "P\\X"); }), "Cannot move a key under itself");
  EXPECT_EQ(ErrorOf([&] { store->MoveKey("", "P"); }), "Cannot move the root key");
  // The refused move had already created the missing P\X\Y before it raised.
  EXPECT_TRUE(store->KeyExists("P\\X\\Y"));
}

TEST(XmlIniTest, StreamStoreWritesBackInPlaceWhileTheStreamLives) {
  // The document sits after a seven-byte prefix, and the position set next tells the store where
  // the document starts.
  auto stream = std::make_shared<TMemoryStream>("prefix:" + ReadTestData("default-options.xml"));
  stream->SetPosition(7);
  InterfacePtr<IXmlIni> store(new XmlIni(stream));
  // A stream store has no file name.
  EXPECT_EQ(store->FileName(), "");
  ASSERT_TRUE(store->OpenKey("Options\\TMainOptions", false));
  store->WriteInteger("TimerInterval", 9);
  // While read-only, UpdateFile returns false and leaves the stream's bytes untouched, even with a
  // change pending.
  store->SetReadOnly(true);
  EXPECT_FALSE(store->UpdateFile());
  EXPECT_EQ(stream->Bytes(), "prefix:" + ReadTestData("default-options.xml"));
  store->SetReadOnly(false);
  ASSERT_TRUE(store->UpdateFile());
  std::string expected = "prefix:" + ReadTestData("default-options.xml");
  // Only the changed attribute differs: 17 is the length of TimerInterval="4", and everything
  // else, the prefix included, comes back byte for byte.
  expected.replace(expected.find("TimerInterval=\"4\""), 17, "TimerInterval=\"9\"");
  EXPECT_EQ(stream->Bytes(), expected);

  // once its owner lets the stream go, the store declines to write
  std::weak_ptr<TMemoryStream> watch = stream;
  stream.reset();
  // Expiry shows that the store kept no owning reference to the stream.
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(store->UpdateFile());
  store->Flush();  // writes nothing either, and keeps working
  EXPECT_TRUE(store->KeyExists("Options\\TMainOptions"));
}

TEST(XmlIniTest, FileStore) {
  const auto dir = std::filesystem::temp_directory_path() / "quillo-xmlini-test";
  // Starting with no folder at all means the missing-file and folder-creating paths are both
  // taken.
  std::filesystem::remove_all(dir);
  const std::string file = (dir / "sub" / "options.xml").string();

  InterfacePtr<IXmlIni> store(new XmlIni(file));  // missing file: empty document
  EXPECT_EQ(store->FileName(), file);
  ASSERT_TRUE(store->OpenKey("Options\\K", true));
  store->WriteString("v", "1");
  ASSERT_TRUE(store->UpdateFile());  // creates the directories
  TMemoryStream written;
  written.LoadFromFile(file);
  EXPECT_EQ(written.Bytes(),
            std::string(kHeader) + "  <Options>\r\n    <K v=\"1\" />\r\n  </Options>\r\n");

  store->WriteString("v", "2");
  store->Flush();  // writes, keeps the document, current key back at the root
  EXPECT_EQ(store->CurrentKey(), store->RootNode()->Node());
  // A second store reading the file sees v=2, so Flush did write.
  InterfacePtr<IXmlIni> reread(new XmlIni(file));
  ASSERT_TRUE(reread->OpenKey("Options\\K", false));
  EXPECT_EQ(reread->ReadString("v", ""), "2");

  const std::string other = (dir / "other.xml").string();
  reread->SetFileName(other);  // writes the old file, then starts from the new one
  EXPECT_EQ(reread->FileName(), other);
  // other.xml does not exist, so the store now holds an empty document.
  EXPECT_FALSE(reread->KeyExists("Options"));

  InterfacePtr<IXmlIni> nameless(new XmlIni(std::string()));
  // With an empty name there is nowhere to write, so UpdateFile reports false.
  EXPECT_FALSE(nameless->UpdateFile());
  // A file (written above) cannot be a folder on the way.
  InterfacePtr<IXmlIni> blocked(new XmlIni(file + "/x.xml"));
  EXPECT_FALSE(blocked->UpdateFile());  // failure is reported, not raised
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillo
