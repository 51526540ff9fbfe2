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
  EXPECT_EQ(parser.Root()->FindChild("c")->Text, "C:/music/");
  // the header comment is read back as a comment but never written twice
  EXPECT_TRUE(parser.Root()->Child(0)->IsComment);
  EXPECT_EQ(DocumentText(*parser.Root()), DocumentText(root));
}

TEST(XmlWriterTest, DeepTreeIsWrittenWithoutRecursion) {
  constexpr int kDepth = 1000;
  XmlNode root(nullptr, "Root");
  XmlNode* node = &root;
  for (int i = 0; i < kDepth; ++i) node = node->AddChild("n");
  const std::string text = DocumentText(root);
  XmlParser parser;
  parser.Parse(text);
  EXPECT_EQ(DocumentText(*parser.Root()), text);
}

TEST(XmlWriterTest, FileIsCreatedAnew) {
  const auto path = std::filesystem::temp_directory_path() / "quillo-writer-test.xml";
  {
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

  EXPECT_THROW(WriteDocument(root, "/nonexistent-dir/x.xml"), EFCreateError);
}

}  // namespace
}  // namespace quillo
