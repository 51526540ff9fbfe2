#pragma once
// A slide's caption. Authored as UTF-8 text (a caption file or a manifest
// value), it is stored twice: the show table's "Comment" field, which other
// players read, holds the closest Windows-1252 text; when that is not the
// text itself, the whole text goes under the slide's "QuilloSlide" options
// key too (TQuilloSlide), and this player shows that one. Every refusal
// raises Exception with a one-line message that names the source.

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// The longest caption, in characters (code points).
inline constexpr size_t kMaxCaptionCharacters = 255;

struct Caption {
  std::string comment;                 // Windows-1252, for the "Comment" field
  std::optional<std::string> unicode;  // the whole UTF-8 text, when comment is not it
};

// The caption of UTF-8 text, a leading byte-order mark dropped and line
// breaks kept; refused when the text is not UTF-8 or longer than
// kMaxCaptionCharacters. source names it in errors.
Caption CaptionFromText(std::string_view text, const std::string& source);
// A caption file's text, without its one final line break.
Caption LoadCaption(const std::string& path);

// What a slide's record says of it beyond its picture and options records.
struct SlideTexts {
  // UTF-8, as the player shows it: the Unicode caption when the options text
  // carries a well-formed one, else the "Comment" field's text.
  std::string caption;
  // The picture's original file name (UTF-8); empty when not stored.
  std::string fileName;
};
// From a slide's options text and "Comment" field (Windows-1252).
SlideTexts ReadSlideTexts(const std::string& options, std::string_view comment);

}  // namespace quillo
