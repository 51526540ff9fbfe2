/*
 * Turns authored UTF-8 caption text into the pair stored for a slide, and reads back the text the
 * player shows from a slide's options text and Comment field.
 */
#include "show/Captions.h"

#include "base/Exception.h"
#include "base/Windows1252.h"
#include "settings/QuilloSlide.h"
#include "show/InputFiles.h"
#include "show/ShowContent.h"

namespace quillo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

Caption CaptionFromText(std::string_view text, const std::string& source) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::optional<size_t> length = Utf8Length(text);
  if (!length) throw Exception(source + ": the caption is not UTF-8 text");
  if (*length > kMaxCaptionCharacters)
    throw Exception(source + ": the caption is longer than " +
                    std::to_string(kMaxCaptionCharacters) + " characters");
  // The Comment field always gets the closest Windows-1252 text. The UTF-8 copy is kept only when
  // exact conversion fails, so a caption that converts exactly stores no options copy.
  Caption caption{*ClosestWindows1252(text), std::nullopt};
  if (!Utf8ToWindows1252(text)) caption.unicode = std::string(text);
  return caption;
}

Caption LoadCaption(const std::string& path) {
  std::string text = ReadWholeFile(path);
  // Only one final line break goes. "\r\n" and "\n" each lose their bytes, and so does a lone
  // "\r". "a\n\n" keeps "a\n".
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return CaptionFromText(text, path);
}

SlideTexts ReadSlideTexts(const std::string& options, std::string_view comment) {
  TQuilloSlide slide;
  LoadOptionsText(options, {&slide});
  // What does not decode as UTF-8 is damage: the field's caption stands.
  SlideTexts texts;
  texts.caption = !slide.Caption.empty() && Utf8Length(slide.Caption) ? std::move(slide.Caption)
                                                                      : Windows1252ToUtf8(comment);
  if (Utf8Length(slide.FileName)) texts.fileName = std::move(slide.FileName);
  return texts;
}

}  // namespace quillo
