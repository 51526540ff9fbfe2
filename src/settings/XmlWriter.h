#pragma once
// WriteDocument: writes a XmlNode tree as XML text in the shape the options
// texts have: a declaration line, a fixed comment line, then one line per
// node, indented by two blanks per level, every line ending in CR LF. The root
// node itself is not written, only its children. Written without recursion.

#include <string>

#include "base/Stream.h"
#include "settings/XmlNode.h"

namespace quillo {

// The text of the comment line; a node whose Text equals it is never written,
// so rewriting a parsed document does not repeat the line.
inline constexpr const char* kPackageComment = " created by Corvane XML package ";

// The whole document as text. An empty encoding leaves the attribute out of
// the declaration.
std::string DocumentText(const XmlNode& root, const std::string& encoding = {});

// Writes the document at the stream's position; stream errors reach the caller.
void WriteDocument(const XmlNode& root, TStream& stream, const std::string& encoding = {});
// Creates the file anew (EFCreateError when it cannot) and writes the document.
void WriteDocument(const XmlNode& root, const std::string& fileName,
                   const std::string& encoding = {});

}  // namespace quillo
