#pragma once
// The "like" match of a text against a pattern: "%" stands for a run of
// characters, "_" for any one character, every other character for itself
// under the engine's collation (optionally without case). A text must be
// used up exactly; a pattern ending in a single "%" matches any rest, one
// ending in two or more "%" needs at least one more character.
//
// The pattern is compiled once: 8-bit characters into the set of bytes the
// collation takes as equal, so a match costs no collation call. Matching
// backtracks to the last "%" only, so it never takes more than text length
// times pattern length steps.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class TLikePattern {
 public:
  TLikePattern(std::string_view pattern, bool ignoreCase);
  TLikePattern(std::u16string_view pattern, bool ignoreCase);

  // Texts end at their length or at a zero character.
  bool Matches(std::string_view text) const;
  bool Matches(std::u16string_view text) const;

 private:
  enum class Kind { AnyRun, AnyOne, Char };
  struct Element {
    Kind kind = Kind::Char;
    char16_t unit = 0;         // wide patterns
    std::bitset<256> bytes;    // 8-bit patterns: the bytes equal to the character
  };

  template <class Char>
  void Compile(std::basic_string_view<Char> pattern);
  template <class Char>
  bool MatchesText(std::basic_string_view<Char> text) const;
  bool Equal(const Element& element, char text) const { return element.bytes[static_cast<unsigned char>(text)]; }
  bool Equal(const Element& element, char16_t text) const;

  bool ignoreCase_;
  std::vector<Element> elements_;
};

}  // namespace quillo
