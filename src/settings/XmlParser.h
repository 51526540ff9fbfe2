#pragma once
// XmlParser: reads XML text into a XmlNode tree under a root named "Root".
//
// It is a forgiving reader, not a validating one: it never rejects input.
// Elements, double-quoted attribute values, text and comments are read;
// processing instructions and declarations are skipped; an unmatched end tag
// returns to the root and a missing end simply ends the tree. The exact rules
// matter because stored options texts depend on them. Parsing is a loop over
// tokens with no recursion, so nesting depth costs no stack.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Stream.h"
#include "settings/XmlNode.h"

namespace quillo {

struct XmlToken {
  enum class Kind { StartTag, EndTag, Comment, Text, EndOfInput };
  Kind kind = Kind::EndOfInput;
  std::string text;                     // tag name, "/>", comment text or trimmed text
  std::vector<std::string> attributes;  // start tags: name=value lines
};

class XmlParser {
 public:
  // Parses the rest of stream from its current position.
  void Parse(TStream& stream);
  void Parse(std::string_view text);
  // Parses a file; when it does not exist the root stays empty.
  void ParseFile(const std::string& fileName);

  XmlNode* Root() const { return root_.get(); }
  // Hands the root to the caller, who then owns it.
  std::unique_ptr<XmlNode> TakeRoot() { return std::move(root_); }

 private:
  void ReadChar();
  std::string ReadChunk();
  XmlToken NextToken();
  std::string ReadName();
  std::vector<std::string> ReadAttributes();
  std::string ReadComment();

  std::string_view input_;
  size_t next_ = 0;  // index of the character after current_
  char current_ = 0;
  bool eof_ = false;
  std::string pending_;  // read but not yet consumed
  std::unique_ptr<XmlNode> root_ = std::make_unique<XmlNode>(nullptr, "Root");
};

// Parses a file and hands over its root (an empty "Root" when the file is missing).
std::unique_ptr<XmlNode> ParseXmlFile(const std::string& fileName);

}  // namespace quillo
