/*
 * Tests TPropertySaver's table-driven persistence. Each record returns a static PropertyTable
 * built with InheritProperties, which places base properties first. Save, Load, LoadFromFile and
 * AssignTo all walk that table. The tests pin the text form of every property kind, the fixing of
 * key paths under Options, and which fields survive missing values. They also pin the failure
 * path, where a bad value resets defaults, deletes the record's key and writes the store back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/MemoryStream.h"
#include "settings/PropertySaver.h"
#include "settings/XmlIni.h"
#include "settings/XmlWriter.h"

namespace quillo {
namespace {

// A record with one property of every kind, and a nested record.
class TInner : public TPropertySaver {
 public:
  TInner() : TPropertySaver("TInner") {}
  int32_t Depth = 1;
  const PropertyTable& Properties() const override {
    // A function-local static, built on first call and shared by every instance; members are
    // reached through pointers-to-member, so one table serves every object.
    static const PropertyTable table =
        InheritProperties(TPropertySaver::Properties(), {IntegerProperty("Depth", &TInner::Depth)});
    return table;
  }
};

enum class TShade { shLight, shDark };

class TAllKinds : public TPropertySaver {
 public:
  TAllKinds() : TPropertySaver("TAllKinds") {}
  int32_t Count = -3;
  TShade Shade = TShade::shDark;
  bool Flag = true;
  uint32_t Styles = 0b101;  // fsBold, fsUnderline
  std::string Title;
  double Ratio = 0.1;
  TStringList Lines;
  TInner Inner;
  // Counts ResetDefaults calls, so tests can tell when the missing-key or failure path ran.
  int resets = 0;

  const PropertyTable& Properties() const override {
    static const PropertyTable table = InheritProperties(
        TPropertySaver::Properties(),
        {
            IntegerProperty("Count", &TAllKinds::Count),
            EnumerationProperty("Shade", &TAllKinds::Shade, {"shLight", "shDark"}),
            BooleanProperty("Flag", &TAllKinds::Flag),
            SetProperty("Styles", &TAllKinds::Styles, {"fsBold", "fsItalic", "fsUnderline"}),
            StringProperty("Title", &TAllKinds::Title),
            FloatProperty("Ratio", &TAllKinds::Ratio),
            StringListProperty("Lines", &TAllKinds::Lines),
            SaverProperty("Inner", &TAllKinds::Inner),
        });
    return table;
  }
  // Overrides the reset to only count, so no field is changed by it.
  void ResetDefaults() override { ++resets; }
};

// A derived class lists its base's properties first.
class TMoreKinds : public TAllKinds {
 public:
  int32_t Extra = 0;
  const PropertyTable& Properties() const override {
    static const PropertyTable table =
        InheritProperties(TAllKinds::Properties(), {IntegerProperty("Extra", &TMoreKinds::Extra)});
    return table;
  }
};

InterfacePtr<IXmlIni> StoreOver(std::string_view text) {
  return InterfacePtr<IXmlIni>(new XmlIni(std::make_shared<TMemoryStream>(text)));
}

std::string Written(IXmlIni& store) {
  return DocumentText(*store.RootNode()->Node());
}

TEST(PropertySaverTest, TableListsBaseFirst) {
  TMoreKinds record;
  const std::vector<std::string> names = {"Count", "Shade", "Flag",  "Styles", "Title",
                                          "Ratio", "Lines", "Inner", "Extra"};
  EXPECT_EQ(record.PropertyNames(), names);
  // The key name comes from the TAllKinds constructor, and the derived class keeps it.
  EXPECT_EQ(record.KeyName(), "TAllKinds");
}

TEST(PropertySaverTest, KeyPathGoesUnderOptionsOnce) {
  struct Case {
    const char* key;
    const char* fixed;
  };
  const Case cases[] = {
      {"TAllKinds", "Options\\TAllKinds"},
      {"options\\TAllKinds", "options\\TAllKinds"},
      {"OPTIONS", "OPTIONS"},
      {"Optionsx\\A", "Options\\Optionsx\\A"},
      {"A\\Options", "Options\\A\\Options"},
  };
  // Each key is fixed twice to show FixKeyPath is idempotent. "Options" matches in any case, but
  // only as the whole first segment, so "Optionsx\A" and "A\Options" still get the prefix.
  for (const Case& c : cases) {
    TAllKinds record;
    record.SetKeyName(c.key);
    record.FixKeyPath();
    EXPECT_EQ(record.KeyName(), c.fixed);
    record.FixKeyPath();
    EXPECT_EQ(record.KeyName(), c.fixed);
  }
}

TEST(PropertySaverTest, TextFormsOfEveryKind) {
  TAllKinds record;
  record.Lines.SetText("a\r\nb");
  auto store = StoreOver("");
  record.Save(*store);
  // The empty Title is written as the "<#0>" marker. The nested Inner record gets its own sibling
  // element under Options rather than an attribute.
  EXPECT_EQ(
      Written(*store),
      "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n"
      "  <Options>\r\n"
      "    <TAllKinds Count=\"-3\" Shade=\"shDark\" Flag=\"True\" Styles=\"fsBold,fsUnderline\" "
      "Title=\"&lt;#0&gt;\" Ratio=\"0.1\" >\r\n"
      "      <Lines>\r\n"
      "        <Item>a</Item>\r\n"
      "        <Item>b</Item>\r\n"
      "      </Lines>\r\n"
      "    </TAllKinds>\r\n"
      "    <TInner Depth=\"1\" />\r\n"
      "  </Options>\r\n");

  record.Styles = 0;
  record.Save(*store);
  ASSERT_TRUE(store->OpenKey("Options\\TAllKinds", false));
  // An empty set is saved as "<empty>" rather than as an empty value.
  EXPECT_EQ(store->ReadString("Styles", ""), "<empty>");

  // Loading is lenient: it accepts a leading "+" on integers, any case for enum, boolean and root
  // names, a bracketed set with spaces, and exponent floats.
  auto loaded = StoreOver(
      "<options><TAllKinds Count=\"+12\" Shade=\"SHLIGHT\" Flag=\"false\" Styles=\"[ fsItalic, "
      "fsBold ]\" "
      "Title=\"&lt;#0&gt;\" Ratio=\"2.5e3\"><Lines><Item>x</Item></Lines></TAllKinds>"
      "<TInner Depth=\"7\" /></options>");
  TAllKinds target;
  target.Title = "old";
  ASSERT_TRUE(target.Load(*loaded)) << target.LastError();
  EXPECT_EQ(target.Count, 12);
  EXPECT_EQ(target.Shade, TShade::shLight);
  EXPECT_FALSE(target.Flag);
  // fsItalic and fsBold set bits 1 and 0, giving 0b011.
  EXPECT_EQ(target.Styles, 0b011u);
  EXPECT_EQ(target.Title, "");
  EXPECT_EQ(target.Ratio, 2500.0);
  EXPECT_EQ(target.Lines.Text(), "x\r\n");
  EXPECT_EQ(target.Inner.Depth, 7);
  // A key that loads cleanly never calls ResetDefaults.
  EXPECT_EQ(target.resets, 0);

  auto emptySet = StoreOver("<Options><TAllKinds Styles=\"<EMPTY>\" /></Options>");
  // "<EMPTY>" in upper case also clears the set.
  ASSERT_TRUE(target.Load(*emptySet));
  EXPECT_EQ(target.Styles, 0u);
}

TEST(PropertySaverTest, ValuesMissingFromTheTextKeepTheirFields) {
  TAllKinds record;
  record.Count = 99;
  record.Title = "kept";
  // An empty attribute counts as missing and keeps the field, unlike "<#0>", which loads as empty.
  auto store = StoreOver("<Options><TAllKinds Shade=\"shLight\" Title=\"\" /></Options>");
  ASSERT_TRUE(record.Load(*store));
  EXPECT_EQ(record.Shade, TShade::shLight);
  EXPECT_EQ(record.Count, 99);
  EXPECT_EQ(record.Title, "kept");
  EXPECT_EQ(record.resets, 0);

  // A store without the record's key resets once and still succeeds, with no error.
  auto noKey = StoreOver("<Options><Other /></Options>");
  EXPECT_TRUE(record.Load(*noKey));
  EXPECT_EQ(record.resets, 1);
  EXPECT_EQ(record.Shade, TShade::shLight);
  EXPECT_EQ(record.LastError(), "");
}

TEST(PropertySaverTest, ConversionErrorsTakeTheFailurePath) {
  struct Case {
    const char* attributes;
    const char* error;
  };
  // An Inner attribute is not an error, so that case goes on to fail at Ratio. The decimal comma
  // in "1,5" is rejected.
  const Case cases[] = {
      {"Count=\"7\" Flag=\"1\"", "Invalid property element: 1"},
      {"Count=\"7\" Shade=\"shMedium\"", "Invalid property element: shMedium"},
      {"Count=\"7\" Styles=\"fsBold,fsStrike\"", "Invalid property element: fsStrike"},
      {"Count=\"7\" Ratio=\"1,5\"", "'1,5' is not a valid floating point value"},
      {"Count=\"7\" Inner=\"1\" Title=\"t\" Ratio=\"x\"",
       "'x' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    auto stream = std::make_shared<TMemoryStream>(std::string("<Options><TAllKinds ") +
                                                  c.attributes + " /><Keep /></Options>");
    InterfacePtr<IXmlIni> store(new XmlIni(stream));
    TAllKinds record;
    EXPECT_FALSE(record.Load(*store)) << c.attributes;
    EXPECT_EQ(record.LastError(), c.error);
    EXPECT_EQ(record.resets, 1);
    EXPECT_EQ(record.Count, 7);    // set before the failing value
    EXPECT_EQ(record.Ratio, 0.1);  // not reached
    // the record's key is deleted and the store written out
    EXPECT_FALSE(store->KeyExists("Options\\TAllKinds"));
    // Only the untouched sibling remains in the rewritten text.
    EXPECT_EQ(stream->Bytes(),
              "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n"
              "  <Options>\r\n    <Keep />\r\n  </Options>\r\n");
  }

  TAllKinds record;
  // 2147483648 is one past the int32 maximum, so it fails as out of range instead of wrapping.
  auto outOfRange = StoreOver("<Options><TAllKinds Count=\"2147483648\" /></Options>");
  EXPECT_FALSE(record.Load(*outOfRange));
  EXPECT_EQ(record.LastError(), "'2147483648' is not a valid integer value");
}

TEST(PropertySaverTest, LoadFromFile) {
  const auto path = std::filesystem::temp_directory_path() / "quillo-saver-test.xml";
  // Removed first, so the first load meets a missing file.
  std::filesystem::remove(path);
  TAllKinds record;
  EXPECT_TRUE(record.LoadFromFile(path.string()));  // missing: defaults
  EXPECT_EQ(record.resets, 1);

  TMemoryStream text("<Options><TAllKinds Count=\"5\" /></Options>");
  text.SaveToFile(path.string());
  EXPECT_TRUE(record.LoadFromFile(path.string()));
  EXPECT_EQ(record.Count, 5);

  TMemoryStream bad("<Options><TAllKinds Count=\"five\" /><Keep /></Options>");
  bad.SaveToFile(path.string());
  // A failed load still returns true. The error is left in LastError, and the file is rewritten
  // without the key.
  EXPECT_TRUE(record.LoadFromFile(path.string()));  // the failure is contained
  EXPECT_EQ(record.LastError(), "'five' is not a valid integer value");
  TMemoryStream rewritten;
  rewritten.LoadFromFile(path.string());
  EXPECT_EQ(rewritten.Bytes(),
            "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n"
            "  <Options>\r\n    <Keep />\r\n  </Options>\r\n");
  std::filesystem::remove(path);
}

TEST(PropertySaverTest, AssignToCopiesByName) {
  TAllKinds source;
  source.Count = 42;
  source.Title = "t";
  source.Lines.SetText("one\r\ntwo");
  source.Inner.Depth = 9;
  TMoreKinds target;
  // AssignTo copies property by property, matching by name; TMoreKinds carries every TAllKinds
  // name.
  source.AssignTo(target);
  EXPECT_EQ(target.Count, 42);
  EXPECT_EQ(target.Title, "t");
  // Text() ends each line with CRLF, so the two lines gain a trailing break.
  EXPECT_EQ(target.Lines.Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(target.Inner.Depth, 9);
  source.Lines.Clear();  // the copy owns its own lines
  EXPECT_EQ(target.Lines.Count(), 2);

  // a property that does not convert is skipped, the others are copied
  class TTextCount : public TPropertySaver {
   public:
    TTextCount() : TPropertySaver("TTextCount") {}
    std::string Count = "many";
    std::string Shade;
    const PropertyTable& Properties() const override {
      static const PropertyTable table = {StringProperty("Count", &TTextCount::Count),
                                          StringProperty("Shade", &TTextCount::Shade)};
      return table;
    }
  } text;
  text.Shade = "shlight";
  // "many" does not convert to an integer, so target keeps 42, while "shlight" converts
  // case-insensitively.
  text.AssignTo(target);
  EXPECT_EQ(target.Count, 42);
  EXPECT_EQ(target.Shade, TShade::shLight);
}

}  // namespace
}  // namespace quillo
