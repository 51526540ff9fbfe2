/*
 * Renders an XmlNode tree as XML text, using an explicit stack instead of recursion. OpeningLine
 * builds the single line for a node. DocumentText writes the header lines, then pops steps so that
 * nodes come out in document order, and an element with children gets its closing line after all
 * of them. Both WriteDocument overloads build the whole text first and write it in one call.
 */
#include "settings/XmlWriter.h"

#include <vector>

#include "base/FileStream.h"
#include "settings/TextForms.h"
#include "settings/XmlText.h"

namespace quillo {

namespace {

constexpr const char* kLineBreak = "\r\n";

// The opening line of node at level (without its line break). With children
// it ends open: they follow on their own lines.
std::string OpeningLine(const XmlNode& node, int level) {
  std::string line(static_cast<size_t>(2 * level), ' ');
  line += '<';
  line += node.Name;
  for (int i = 0; i < node.Attributes.Count(); ++i) {
    line += ' ';
    line += node.Attributes.Names(i);
    line += "=\"";
    line += EncodeAttribute(node.Attributes.ValueFromIndex(i));
    line += '"';
  }
  // A comment leaf is written without indentation or attributes, and its text is not escaped.
  if (node.ChildCount() == 0) {
    if (node.Text.empty())
      line += " />";
    else if (node.IsComment)
      line = "<!--" + node.Text + "-->";
    else
      line += ">" + EncodeText(node.Text) + "</" + node.Name + ">";
  } else {
    line += node.Attributes.Count() == 0 ? ">" : " >";
    line += EncodeText(node.Text);
  }
  return line;
}

}  // namespace

std::string DocumentText(const XmlNode& root, const std::string& encoding) {
  std::string text = "<?xml version=\"1.0\"";
  if (!encoding.empty()) text += " encoding=\"" + encoding + "\"";
  text += "?>";
  text += kLineBreak;
  text += "<!--";
  text += kPackageComment;
  text += "-->";
  text += kLineBreak;

  // Each entry is a node still to open, or (closing set) the closing line of
  // an element whose children have all been written.
  struct Step {
    const XmlNode* node;
    int level;
    bool closing;
  };
  std::vector<Step> steps;
  // Children are pushed last-first so that the first child is popped first.
  for (int i = root.ChildCount() - 1; i >= 0; --i) steps.push_back({root.Child(i), 1, false});
  while (!steps.empty()) {
    const Step step = steps.back();
    steps.pop_back();
    const XmlNode& node = *step.node;
    if (step.closing) {
      text += std::string(static_cast<size_t>(2 * step.level), ' ') + "</" + node.Name + ">";
      text += kLineBreak;
      continue;
    }
    // The whole subtree of such a node is skipped, not only its own line.
    if (node.Text == kPackageComment) continue;
    const std::string line = OpeningLine(node, step.level);
    // A leaf with no name, attributes or text gives "< />", as a comment node with empty text
    // does, and is left out.
    const bool written = Trim(line) != "< />";
    if (written) text += line + kLineBreak;
    if (node.ChildCount() == 0) continue;
    // The closing step sits below the children, so it is popped after every one of them. Example:
    // A with children B and C gives <A>, B, C, </A>.
    if (written) steps.push_back({&node, step.level, true});
    for (int i = node.ChildCount() - 1; i >= 0; --i)
      steps.push_back({node.Child(i), step.level + 1, false});
  }
  return text;
}

void WriteDocument(const XmlNode& root, TStream& stream, const std::string& encoding) {
  const std::string text = DocumentText(root, encoding);
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void WriteDocument(const XmlNode& root, const std::string& fileName, const std::string& encoding) {
  const std::string text = DocumentText(root, encoding);
  TFileStream file(fileName, FileMode::Create);
  file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace quillo
