/*
 * Converts byte strings to and from text formats held in a number-keyed registry. BinaryToText and
 * TextToBinary turn -1 into the default number, look the format up, and call its virtual ToText or
 * ToBinary; an unreadable text raises EStringFormat. Hex uses one character per nibble. Base 64,
 * UU and XX share helpers that map characters to 6-bit values through a reverse alphabet and pack
 * 3 bytes into 4 characters. UU and XX add a length character before each line of up to 45 bytes.
 */
#include "codecs/StringFormats.h"

#include <array>
#include <initializer_list>
#include <map>

#include "codecs/CodecErrors.h"

namespace quillo {
namespace {

constexpr size_t kUULineBytes = 45;
constexpr int kNotInAlphabet = -1;

std::array<int, 256> ReverseAlphabet(std::string_view alphabet) {
  std::array<int, 256> reverse;
  reverse.fill(kNotInAlphabet);
  // A character listed twice keeps its last position; bytes not in the alphabet stay
  // kNotInAlphabet.
  for (size_t i = 0; i < alphabet.size(); ++i) reverse[static_cast<uint8_t>(alphabet[i])] = int(i);
  return reverse;
}

// The alphabet positions of the text's characters that belong to the alphabet.
std::string SixBitValues(std::string_view text, std::string_view alphabet) {
  const auto reverse = ReverseAlphabet(alphabet);
  std::string values;
  for (const char c : text)
    if (reverse[static_cast<uint8_t>(c)] != kNotInAlphabet)
      values.push_back(static_cast<char>(reverse[static_cast<uint8_t>(c)]));
  return values;
}

// Writes 4 characters for each 3 bytes; a short last group is padded with zero bits.
void AppendSixBitGroups(std::string& out, std::string_view bytes, std::string_view alphabet) {
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (i + k < bytes.size() ? static_cast<uint8_t>(bytes[i + k]) : 0);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(alphabet[(group >> shift) & 63]);
  }
}

// Joins 6-bit values into bytes; leftover bits that make no whole byte are dropped.
std::string JoinSixBitValues(std::string_view values) {
  std::string bytes;
  uint32_t bits = 0;
  int bitCount = 0;
  for (const char v : values) {
    // Example: base 64 "TW" gives values 19 and 22. After 22, bits is 19 << 6 | 22 = 1238 and
    // bitCount is 12, so 1238 >> 4 = 77 ('M') is written and 4 bits remain. Older bits may shift
    // out of the 32-bit word; only the low bitCount + 8 bits are read.
    bits = (bits << 6) | static_cast<uint8_t>(v);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
    }
  }
  return bytes;
}

std::map<int, const TStringFormat*>& Registry() {
  // Function-local statics build the registry on first use, whatever the order of static
  // initialisation. The format objects live as long as the map that points at them.
  static const TStringFormat copy;
  static const TStringFormat_HEX hex;
  static const TStringFormat_HEXL hexLower;
  static const TStringFormat_MIME64 base64;
  static const TStringFormat_UU uu;
  static const TStringFormat_XX xx;
  static std::map<int, const TStringFormat*> registry = [] {
    std::map<int, const TStringFormat*> formats;
    for (const TStringFormat* f :
         std::initializer_list<const TStringFormat*>{&copy, &hex, &hexLower, &base64, &uu, &xx})
      formats[f->FormatNumber()] = f;
    return formats;
  }();
  return registry;
}

const TStringFormat& RegisteredFormat(int number) {
  const TStringFormat* format = FormatByNumber(number);
  if (!format) throw EStringFormat("String Format \"" + std::to_string(number) + "\" not exists.");
  return *format;
}

int ResolveFormat(int format) {
  return format == -1 ? DefaultFormat() : format;
}

std::string_view UpToLength(const char* text, int length) {
  if (!text) return {};
  // Any negative length, not only -1, reads up to the first NUL. A null pointer gives an empty
  // view and so an empty result.
  return length < 0 ? std::string_view(text) : std::string_view(text, size_t(length));
}

}  // namespace

std::string TStringFormat_HEX::ToText(std::string_view bytes) const {
  const std::string_view digits = FormatAlphabet();
  std::string text;
  text.reserve(2 * bytes.size());
  for (const char b : bytes) {
    text.push_back(digits[static_cast<uint8_t>(b) >> 4]);
    text.push_back(digits[static_cast<uint8_t>(b) & 15]);
  }
  return text;
}

std::optional<std::string> TStringFormat_HEX::ToBinary(std::string_view text) const {
  std::string nibbles;
  for (const char c : text) {
    // Only ASCII letters are upper-cased, so "a".."f" read as digits and the "x" of "0x" reads as
    // 'X'.
    const char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (upper == '$' || upper == 'X') {
      // "0x1F" therefore yields the single byte 0x1F: the nibble 0 before the x is dropped.
      nibbles.clear();
    } else if (upper >= '0' && upper <= '9') {
      nibbles.push_back(char(upper - '0'));
    } else if (upper >= 'A' && upper <= 'F') {
      nibbles.push_back(char(upper - 'A' + 10));
    }
  }
  // Reading "ABC" leaves three nibbles, an odd count, so the text is not hex.
  if (nibbles.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < nibbles.size(); i += 2)
    bytes.push_back(static_cast<char>(nibbles[i] << 4 | nibbles[i + 1]));
  return bytes;
}

std::string TStringFormat_MIME64::ToText(std::string_view bytes) const {
  std::string text;
  AppendSixBitGroups(text, bytes, FormatAlphabet());
  // Four bytes make two groups, eight characters; fill = (3 - 1) % 3 = 2, so the last two become
  // "=". For a multiple of 3, fill is 0 and the replace changes nothing.
  const size_t fill = (3 - bytes.size() % 3) % 3;
  text.replace(text.size() - fill, fill, fill, '=');
  return text;
}

std::optional<std::string> TStringFormat_MIME64::ToBinary(std::string_view text) const {
  const std::string values = SixBitValues(text, FormatAlphabet());
  // "=" is outside the alphabet and already skipped. A lone trailing value gives 6 bits and no
  // byte, so such text is rejected.
  if (values.size() % 4 == 1) return std::nullopt;  // six bits cannot end a byte
  return JoinSixBitValues(values);
}

std::string TStringFormat_UU::ToText(std::string_view bytes) const {
  const std::string_view alphabet = FormatAlphabet();
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += kUULineBytes) {
    const std::string_view line = bytes.substr(i, kUULineBytes);
    // The length character is the alphabet entry at the line's byte count. That count is at most
    // 45, so it always falls within the 64 characters.
    text.push_back(alphabet[line.size()]);
    AppendSixBitGroups(text, line, alphabet);
  }
  return text;
}

std::optional<std::string> TStringFormat_UU::ToBinary(std::string_view text) const {
  const std::string values = SixBitValues(text, FormatAlphabet());
  std::string bytes;
  for (size_t i = 0; i < values.size();) {
    // A length value of 45 needs (45 + 2) / 3 * 4 = 60 characters. A last line of 4 bytes needs 8
    // characters, which join to 6 bytes; the substr keeps 4.
    const size_t lineBytes = static_cast<uint8_t>(values[i++]);
    const size_t lineChars = (lineBytes + 2) / 3 * 4;
    if (lineBytes > kUULineBytes || values.size() - i < lineChars) return std::nullopt;
    bytes += JoinSixBitValues(std::string_view(values).substr(i, lineChars)).substr(0, lineBytes);
    i += lineChars;
  }
  return bytes;
}

int DefaultFormat() {
  return kDefaultStringFormat;
}

void RegisterStringFormat(const TStringFormat& format) {
  Registry()[format.FormatNumber()] = &format;
}

const TStringFormat* FormatByNumber(int number) {
  const auto& registry = Registry();
  const auto it = registry.find(number);
  return it == registry.end() ? nullptr : it->second;
}

std::string BinaryToText(std::string_view bytes, int format) {
  format = ResolveFormat(format);
  // Format 0 and empty input return at once, without a registry lookup, so neither can raise.
  if (format == 0 || bytes.empty()) return {};
  return RegisteredFormat(format).ToText(bytes);
}

std::string TextToBinary(std::string_view text, int format) {
  format = ResolveFormat(format);
  if (format == 0 || text.empty()) return {};
  const TStringFormat& f = RegisteredFormat(format);
  std::optional<std::string> bytes = f.ToBinary(text);
  // The message names the format through ShortName.
  if (!bytes) throw EStringFormat("Input is not an valid " + f.ShortName() + " Format.");
  return std::move(*bytes);
}

std::string BinaryToText(const void* bytes, int length, int format) {
  return BinaryToText(UpToLength(static_cast<const char*>(bytes), length), format);
}

std::string TextToBinary(const char* text, int length, int format) {
  return TextToBinary(UpToLength(text, length), format);
}

}  // namespace quillo
