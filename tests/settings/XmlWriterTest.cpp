/*
 * Checks the text the writer produces: the fixed header, two spaces of indent per level, CRLF line
 * ends, and the line shapes for empty, valued, texted and parent elements. Several tests parse the
 * written text back and require the same values or the same text again, including a tree a
 * thousand levels deep. One test checks that an existing longer file is replaced whole and that an
 * unwritable path raises.
 */
#include "settings/XmlWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestData.h"
#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "settings/XmlParser.h"

namespace quillo {
namespace {

constexpr const char* kHeader =
    "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n";

TEST(XmlWriterTest, LineShapes) {
  XmlNode root(nullptr, "Root");
  XmlNode* options = root.AddChild("Options");
  XmlNode* font = options->AddChild("Font");
  font->Attributes.Add("Name=a \"b\" & <c>");
  XmlNode* list = options->AddChild("List");  // attributes and children: " >"
  list->Attributes.Add("n=1");
  list->AddChild("Item")->Text = "x > y";
  list->AddChild("Empty");
  // AddChild with no name makes an unnamed node, used here for comments.
  XmlNode* comment = options->AddChild();
  comment->IsComment = true;
  comment->Text = " <raw> ";
  XmlNode* emptyComment = options->AddChild();  // "< />" is never written
  emptyComment->IsComment = true;
  XmlNode* header = options->AddChild("Old");  // the package comment, wherever it is
  header->Text = kPackageComment;
  header->AddChild("Hidden");
  XmlNode* texted = options->AddChild("Texted");  // text and children
  texted->Text = "t&t";
  texted->AddChild("Inner");

  // Comments are written at column 0 without escaping, the node holding the package comment is
  // dropped together with its child, and a parent's text follows its start tag directly.
  EXPECT_EQ(DocumentText(root), std::string(kHeader) +
                                    "  <Options>\r\n"
                                    "    <Font Name=\"a &quot;b&quot; &amp; &lt;c&gt;\" />\r\n"
                                    "    <List n=\"1\" >\r\n"
                                    "      <Item>x &gt; y</Item>\r\n"
                                    "      <Empty />\r\n"
                                    "    </List>\r\n"
                                    "<!-- <raw> -->\r\n"
                                    "    <Texted>t&amp;t\r\n"
                                    "      <Inner />\r\n"
                                    "    </Texted>\r\n"
                                    "  </Options>\r\n");
  // Passing an encoding adds it to the declaration; a tree without children writes only the two
  // header lines.
  EXPECT_EQ(DocumentText(XmlNode(nullptr, "Root"), "windows-1252"),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
            "<!-- created by Corvane XML package -->\r\n");
}

TEST(XmlWriterTest, TextsReadBackUnchanged) {
  XmlNode root(nullptr, "Root");
  root.AddChild("A")->Text = "1 > 0 & \"q\"";
  root.AddChild("B")->Attributes.Add("v=<#0>");
  root.AddChild("C")->Text = "C:/music/";
  XmlParser parser;
  parser.Parse(DocumentText(root));
  EXPECT_EQ(parser.Root()->FindChild("a")->Text, "1 > 0 & \"q\"");
  EXPECT_EQ(parser.Root()->FindChild("b")->Attributes.Values("v"), "<#0>");
  // The trailing slash of C:/music/ survives, so a text ending in / is not taken for a
  // self-closing mark.
  EXPECT_EQ(parser.Root()->FindChild("c")->Text, "C:/music/");
  // the header comment is read back as a comment but never written twice
  EXPECT_TRUE(parser.Root()->Child(0)->IsComment);
  // Rewriting the parsed tree gives the same text, so the header comment that was read back is not
  // written a second time.
  EXPECT_EQ(DocumentText(*parser.Root()), DocumentText(root));
}

// Whatever bytes an attribute value holds come back as they were: UTF-8 of
// every length, markup characters, line breaks, references as plain text.
TEST(XmlWriterTest, AttributeValuesReadBackByteForByte) {
  // The last value is built with length 24, the whole literal, so its NUL byte is kept instead of
  // ending the string.
  const std::string values[] = {
      "Krak\xc3\xb3w, \xc5\x81\xc3\xb3"
      "d\xc5\xba \xd0\x9f \xe6\x97\xa5 \xf0\x9f\x98\x80",
      "\"quoted\" 'single' <tag> & &amp; &#10; &gt",
      "line\r\nnext\nthird\rfourth\ttab",
      "\r\n leading and trailing blanks \n",
      std::string("\xff\xfe not UTF-8 \x80, a NUL \0.", 24),
  };
  XmlNode root(nullptr, "Root");
  for (size_t i = 0; i < std::size(values); ++i)
    root.AddChild("K" + std::to_string(i))->Attributes.Add("v=" + values[i]);
  const std::string text = DocumentText(root);
  // Line breaks are written as character references and the tab stays raw, which lets the breaks
  // read back as breaks instead of blanks.
  EXPECT_NE(text.find("  <K2 v=\"line&#13;&#10;next&#10;third&#13;fourth\ttab\" />\r\n"),
            std::string::npos)
      << text;
  XmlParser parser;
  parser.Parse(text);
  for (size_t i = 0; i < std::size(values); ++i) {
    const XmlNode* node = parser.Root()->FindChild("K" + std::to_string(i));
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(node->Attributes.Values("v"), values[i]) << i;
  }
}

TEST(XmlWriterTest, DeepTreeIsWrittenWithoutRecursion) {
  constexpr int kDepth = 1000;
  XmlNode root(nullptr, "Root");
  XmlNode* node = &root;
  for (int i = 0; i < kDepth; ++i) node = node->AddChild("n");
  const std::string text = DocumentText(root);
  XmlParser parser;
  parser.Parse(text);
  // Equal text after parsing and rewriting shows that every level was written and closed.
  EXPECT_EQ(DocumentText(*parser.Root()), text);
}

TEST(XmlWriterTest, FileIsCreatedAnew) {
  const auto path = std::filesystem::temp_directory_path() / "quillo-writer-test.xml";
  {
    // This file is longer than the new document, so any leftover x bytes after the text would show
    // that it was not replaced whole.
    TMemoryStream longer(std::string(500, 'x'));
    longer.SaveToFile(path.string());
  }
  XmlNode root(nullptr, "Root");
  root.AddChild("Only");
  WriteDocument(root, path.string());
  TMemoryStream written;
  written.LoadFromFile(path.string());
  EXPECT_EQ(written.Bytes(), std::string(kHeader) + "  <Only />\r\n");
  std::filesystem::remove(path);

  // A missing folder is not created here; WriteDocument raises EFCreateError.
  EXPECT_THROW(WriteDocument(root, "/nonexistent-dir/x.xml"), EFCreateError);
}

}  // namespace
}  // namespace quillo
