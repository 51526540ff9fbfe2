/*
 * Compiles a like pattern into a list of elements and matches 8-bit or UTF-16 texts against it.
 * The 8-bit constructor also fills each literal element's 256-entry byte table once, so the char
 * overload of Equal is a single bit lookup. The wide constructor leaves those tables empty, and
 * its Equal calls the collation for each character. Both constructors, and the matcher, stop a
 * string at its first zero character.
 */
#include "brisa/dataset/LikePattern.h"

#include "brisa/tables/Collation.h"

namespace quillo {

namespace {

template <class Char>
std::basic_string_view<Char> UpToZero(std::basic_string_view<Char> text) {
  const size_t end = text.find(Char(0));
  return end == std::basic_string_view<Char>::npos ? text : text.substr(0, end);
}

}  // namespace

TLikePattern::TLikePattern(std::string_view pattern, bool ignoreCase) : ignoreCase_(ignoreCase) {
  Compile(UpToZero(pattern));
  for (Element& element : elements_) {
    if (element.kind != Kind::Char) continue;
    const char own = static_cast<char>(element.unit);
    for (int byte = 0; byte < 256; ++byte) {
      const char other = static_cast<char>(byte);
      const std::string_view a(&own, 1), b(&other, 1);
      // A byte always equals itself. For any other byte, a one-character collation comparison
      // decides, with or without case.
      element.bytes[static_cast<size_t>(byte)] =
          own == other || (ignoreCase ? CompareTextN(a, b, 1) : CompareN(a, b, 1)) == 0;
    }
  }
}

TLikePattern::TLikePattern(std::u16string_view pattern, bool ignoreCase) : ignoreCase_(ignoreCase) {
  Compile(UpToZero(pattern));
}

template <class Char>
void TLikePattern::Compile(std::basic_string_view<Char> pattern) {
  // A pattern ending in two or more "%" needs one more character, then any rest.
  size_t kept = pattern.size();
  while (kept > 0 && pattern[kept - 1] == Char('%')) --kept;
  // Example: for "ab%%", kept is 2, so the elements become a, b, _, %. For "ab%" only one "%"
  // trails, so the pattern is compiled as written.
  const bool needsOneMore = pattern.size() - kept >= 2;
  if (needsOneMore) pattern = pattern.substr(0, kept);
  for (const Char c : pattern) {
    Element element;
    element.kind = c == Char('%') ? Kind::AnyRun : c == Char('_') ? Kind::AnyOne : Kind::Char;
    // The cast goes through the unsigned type, so a byte above 127 becomes 128 to 255 rather than
    // a negative unit.
    element.unit = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(c));
    elements_.push_back(element);
  }
  if (needsOneMore) {
    elements_.push_back(Element{Kind::AnyOne, 0, {}});
    elements_.push_back(Element{Kind::AnyRun, 0, {}});
  }
}

bool TLikePattern::Equal(const Element& element, char16_t text) const {
  // Identical units match without a collation call.
  if (element.unit == text) return true;
  const std::u16string_view a(&element.unit, 1), b(&text, 1);
  return CompareWide(a, b, ignoreCase_) == 0;
}

template <class Char>
bool TLikePattern::MatchesText(std::basic_string_view<Char> text) const {
  text = UpToZero(text);
  const size_t count = elements_.size();
  size_t p = 0, t = 0;
  size_t runAt = count, runText = 0;  // the last "%" seen and where its try began
  while (t < text.size()) {
    if (p < count && elements_[p].kind == Kind::AnyRun) {
      runAt = p++;
      runText = t;
    } else if (p < count && (elements_[p].kind == Kind::AnyOne || Equal(elements_[p], text[t]))) {
      ++p;
      ++t;
    } else if (runAt < count) {
      p = runAt + 1;
      t = ++runText;
    } else {
      return false;
    }
  }
  while (p < count && elements_[p].kind == Kind::AnyRun) ++p;
  // Any "%" elements left after the text is used up match an empty rest.
  return p == count;
}

bool TLikePattern::Matches(std::string_view text) const {
  return MatchesText(text);
}

bool TLikePattern::Matches(std::u16string_view text) const {
  return MatchesText(text);
}

}  // namespace quillo
