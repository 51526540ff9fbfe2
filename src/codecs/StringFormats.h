#pragma once
// Text formats of binary strings (digests, cipher output), each registered
// under a number: 1 copy, 16 hexadecimal, 1016 lowercase hexadecimal, 4196
// base 64 (the default), 21845 UU and 22616 XX coding.
//
// The formats are stateless; the registry is filled once at start-up and
// only read afterwards.

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// The number of the lowercase hexadecimal format (digests as sha256sum prints them).
inline constexpr int kLowercaseHexFormat = 1016;

class TStringFormat {
 public:
  virtual ~TStringFormat() = default;

  virtual int FormatNumber() const { return 1; }
  virtual std::string FormatName() const { return "copy Input to Output"; }
  // The class name after its "_", used in error messages.
  virtual std::string ShortName() const { return "StringFormat"; }
  virtual std::string_view FormatAlphabet() const { return {}; }

  virtual std::string ToText(std::string_view bytes) const { return std::string(bytes); }
  // The bytes of a text, or nothing when the text is not in this format.
  virtual std::optional<std::string> ToBinary(std::string_view text) const {
    return std::string(text);
  }
  bool IsValidText(std::string_view text) const { return ToBinary(text).has_value(); }
};

// Two characters per byte, high nibble first. Reading upper-cases the text,
// skips characters that are not digits, and starts the output afresh at each
// prefix marker ("$", or the "x" of "0x").
class TStringFormat_HEX : public TStringFormat {
 public:
  int FormatNumber() const override { return 16; }
  std::string FormatName() const override { return "Hexadecimal"; }
  std::string ShortName() const override { return "HEX"; }
  std::string_view FormatAlphabet() const override { return "0123456789ABCDEF"; }
  std::string ToText(std::string_view bytes) const override;
  std::optional<std::string> ToBinary(std::string_view text) const override;
};

class TStringFormat_HEXL : public TStringFormat_HEX {
 public:
  int FormatNumber() const override { return 1016; }
  std::string FormatName() const override { return "Hexadecimal lowercase"; }
  std::string ShortName() const override { return "HEXL"; }
  std::string_view FormatAlphabet() const override { return "0123456789abcdef"; }
};

// Base 64 without line breaks. Reading skips characters outside the alphabet.
class TStringFormat_MIME64 : public TStringFormat {
 public:
  int FormatNumber() const override { return 4196; }
  std::string FormatName() const override { return "MIME Base 64"; }
  std::string ShortName() const override { return "MIME64"; }
  std::string_view FormatAlphabet() const override {
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  }
  std::string ToText(std::string_view bytes) const override;
  std::optional<std::string> ToBinary(std::string_view text) const override;
};

// Lines of at most 45 bytes, each a length character and 4 characters per 3
// bytes, with no line separators. Reading skips characters outside the alphabet.
class TStringFormat_UU : public TStringFormat {
 public:
  int FormatNumber() const override { return 21845; }
  std::string FormatName() const override { return "UU Coding"; }
  std::string ShortName() const override { return "UU"; }
  std::string_view FormatAlphabet() const override {
    return "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
  }
  std::string ToText(std::string_view bytes) const override;
  std::optional<std::string> ToBinary(std::string_view text) const override;
};

class TStringFormat_XX : public TStringFormat_UU {
 public:
  int FormatNumber() const override { return 22616; }
  std::string FormatName() const override { return "XX Coding"; }
  std::string ShortName() const override { return "XX"; }
  std::string_view FormatAlphabet() const override {
    return "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  }
};

constexpr int kDefaultStringFormat = 4196;
int DefaultFormat();

// Enters a format under its number, replacing any format registered there.
void RegisterStringFormat(const TStringFormat& format);
// The format registered under a number, or null.
const TStringFormat* FormatByNumber(int number);

// Format -1 means the default format; format 0 or empty input gives an empty
// result; an unregistered number raises EStringFormat, and so does text that
// the format cannot read.
std::string BinaryToText(std::string_view bytes, int format = -1);
std::string TextToBinary(std::string_view text, int format = -1);
// As above; a length of -1 takes the input up to its first NUL.
std::string BinaryToText(const void* bytes, int length, int format);
std::string TextToBinary(const char* text, int length, int format);

}  // namespace quillo
