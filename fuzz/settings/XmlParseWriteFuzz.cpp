// Parses any bytes as an options text, writes the tree, and parses and writes
// the written text again. The parser must take anything without crashing,
// hanging or running out of stack, and the writer must accept every tree the
// parser builds. A text the writer wrote must also read back to the same
// text, except where the text format itself cannot carry a value: element
// names such as " x" or "?y" (only broken input makes them), the package
// comment line below the top level (never written, so its parent changes
// shape) and blanks at either end of an element's text (trimmed on reading;
// they come from character references such as "&#13;"). Attribute values,
// line breaks included, read back whatever bytes they hold.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "settings/XmlParser.h"
#include "settings/XmlWriter.h"

namespace {

using quillo::XmlNode;

bool PlainName(std::string_view name) {
  if (name.empty() || name.front() == '-') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) <= ' ' ||
        std::string_view("<>/?!\"=").find(c) != std::string_view::npos)
      return false;
  return true;
}

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

bool Carried(const XmlNode& node) {
  if (!node.IsComment && !PlainName(node.Name)) return false;
  if (!node.IsComment && !node.Text.empty() &&
      (IsBlank(node.Text.front()) || IsBlank(node.Text.back())))
    return false;
  return true;
}

bool ReadsBackUnchanged(const XmlNode& root) {
  std::vector<const XmlNode*> pending = {&root};
  while (!pending.empty()) {
    const XmlNode* node = pending.back();
    pending.pop_back();
    for (int i = 0; i < node->ChildCount(); ++i) {
      const XmlNode* child = node->Child(i);
      if (!Carried(*child)) return false;
      if (node != &root && child->Text == quillo::kPackageComment) return false;
      pending.push_back(child);
    }
  }
  return true;
}

std::string Rewrite(std::string_view text) {
  quillo::XmlParser parser;
  parser.Parse(text);
  return quillo::DocumentText(*parser.Root());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillo::XmlParser parser;
  parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = quillo::DocumentText(*parser.Root());
  if (ReadsBackUnchanged(*parser.Root()) && Rewrite(written) != written) __builtin_trap();
  return 0;
}
