#include "settings/XmlParser.h"

#include <gtest/gtest.h>

#include "TestData.h"
#include "base/MemoryStream.h"
#include "settings/XmlWriter.h"

namespace quillo {
namespace {

std::unique_ptr<XmlNode> ParseText(std::string_view text) {
  XmlParser parser;
  parser.Parse(text);
  return parser.TakeRoot();
}

// The tree as one line per node, "name[attributes]:text", indented by level.
std::string Outline(const XmlNode& root) {
  std::string out;
  struct Step {
    const XmlNode* node;
    int level;
  };
  std::vector<Step> steps;
  for (int i = root.ChildCount() - 1; i >= 0; --i) steps.push_back({root.Child(i), 0});
  while (!steps.empty()) {
    const Step step = steps.back();
    steps.pop_back();
    const XmlNode& node = *step.node;
    out += std::string(static_cast<size_t>(step.level), ' ');
    out += node.IsComment ? "#" : node.Name;
    if (node.Attributes.Count() > 0) {
      out += "[";
      for (int i = 0; i < node.Attributes.Count(); ++i) out += (i ? "|" : "") + node.Attributes[i];
      out += "]";
    }
    if (!node.Text.empty()) out += ":" + node.Text;
    out += "\n";
    for (int i = node.ChildCount() - 1; i >= 0; --i)
      steps.push_back({node.Child(i), step.level + 1});
  }
  return out;
}

TEST(XmlParserTest, ReadsTheOptionsText) {
  TMemoryStream stream(ReadTestData("default-options.xml"));
  XmlParser parser;
  parser.Parse(stream);
  EXPECT_EQ(parser.Root()->Name, "Root");
  EXPECT_EQ(Outline(*parser.Root()),
            "#: created by Corvane XML package \n"
            "Options\n"
            " FontOptions[Use=False|FontName=<#0>|FontColor=-16777207|FontSize=12|Position=alTop|"
            "Alignment=taCenter]\n"
            " TMainOptions[Use=False|BackgroundColor=0|TimerInterval=4]\n"
            " TSoundOptions[Use=False|Random=False|RepeatMusic=False]\n"
            "  MusicList\n");
}

TEST(XmlParserTest, RewritingGivesTheSameText) {
  const std::string texts[] = {
      ReadTestData("default-options.xml"),
      ReadTestData("hand-written.xml"),
  };
  for (const std::string& text : texts) {
    const auto root = ParseText(text);
    EXPECT_EQ(DocumentText(*root), text);
  }
}

TEST(XmlParserTest, TokenRules) {
  struct Case {
    const char* input;
    const char* outline;
  };
  const Case cases[] = {
      // end tags match without regard to case, walking up to the nearest match
      {"<Item><Sub a=\"1\"></SUB>x</item><Next />", "Item:x\n Sub[a=1]\nNext\n"},
      {"<a><b><c></A><d />", "a\n b\n  c\nd\n"},
      // an end tag that matches nothing returns to the root
      {"<a><b></zz><c /></a>", "a\n b\nc\n"},
      // declarations and processing instructions are skipped, comments kept
      {"<?xml version=\"1.0\"?><!DOCTYPE x [y]><!-- note --><a />", "#: note \na\n"},
      // a value spanning lines reads with each line break as a blank
      {"<a v=\"one\r\ntwo\nthree\" />", "a[v=one  two three]\n"},
      // only double-quoted values count; the name is the last word before the value
      {"<a x=1 y = \"2\" z='3' w=\"a &amp; b\" />", "a[y=2|w=a & b]\n"},
      {"<a =\"v\"/>", "a[=v]\n"},
      // text is trimmed and decoded; a later text of the same element replaces it
      {"<a>  one &lt;two&gt;  </a>", "a:one <two>\n"},
      {"<a>one<b />two</a>", "a:two\n b\n"},
      // a "/" that does not close a tag is text
      {"<a>x/y</a>", "a:x/y\n"},
      // and a text ending in "/" does not swallow the end tag after it
      {"<a>C:/music/</a><b />", "a:C:/music/\nb\n"},
      // the empty comment ends the document there
      {"<a /><!----><b />", "a\n"},
      // so does an end tag without a name
      {"<a></><b />", "a\n"},
      // a comment may hold dashes
      {"<!-- a - b -- c -->", "#: a - b -- c \n"},
      // "-->" ends the comment wherever it starts, even right after a "-"
      {"<!--a---><b />", "#:a-\nb\n"},
      {"<!---n--><b />", "#:-n\nb\n"},
      // missing ends simply end the tree
      {"<a><b v=\"unterminated", "a\n b[v=unterminated]\n"},
      {"<a><!-- open", "a\n #: open\n"},
      {"<", ""},
      {"text only", ""},  // text of the root is kept but the root is never written
  };
  for (const Case& c : cases) {
    const auto root = ParseText(c.input);
    EXPECT_EQ(Outline(*root), c.outline) << c.input;
  }
}

TEST(XmlParserTest, MissingFileGivesAnEmptyRoot) {
  const auto root = ParseXmlFile(TestDataPath("no-such-file.xml"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name, "Root");
  EXPECT_EQ(root->ChildCount(), 0);
}

TEST(XmlParserTest, DeepNestingCostsNoStack) {
  constexpr int kDepth = 200000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  const auto root = ParseText(text);
  int depth = 0;
  for (const XmlNode* node = root.get(); node->ChildCount() > 0; node = node->Child(0)) ++depth;
  EXPECT_EQ(depth, kDepth);
}

}  // namespace
}  // namespace quillo
