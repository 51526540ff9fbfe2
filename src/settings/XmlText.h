#pragma once
// Escaping of text content and attribute values in the XML documents.

#include <string>
#include <string_view>

namespace quillo {

// The double quote, "&", "<" and ">" become entity references; every other
// character, the apostrophe included, is copied.
std::string EncodeText(std::string_view text);
// An attribute value: as EncodeText, and each CR and LF as "&#13;" and
// "&#10;", since a parser reads a line break inside a value as a blank.
std::string EncodeAttribute(std::string_view text);

// Resolves "&amp;", "&lt;", "&gt;" (also written "&gt" without ";"), "&quot;"
// and decimal "&#n;" references. A text with any other use of "&" is taken
// as written, with only the four named references replaced. Never fails.
std::string DecodeText(std::string_view text);

}  // namespace quillo
