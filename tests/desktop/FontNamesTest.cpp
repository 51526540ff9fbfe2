#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/os/MemEnv.h"
#include "desktop/FontFiles.h"
#include "desktop/FontNames.h"

namespace quillo {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// bytes with the ones at `at` replaced by with.
std::string Patched(std::string bytes, size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

std::vector<FontFace> FacesOf(const std::string& bytes) {
  MemEnv env;
  EXPECT_TRUE(env.Put("/font", bytes).Ok());
  return ReadFontFaces(env, "/font");
}

// A font with one 'name' table at 28 of 145 bytes: 6 records (at 34, 12 bytes
// each), then at 28 + 78 their strings, 67 bytes. 173 bytes in all.
const std::string kQuill =
    Be32(0x00010000) + Be16(1) + Be16(16) + Be16(0) + Be16(0) +  // TrueType outlines, 1 table
    "name" + Be32(0) + Be32(28) + Be32(145) +                    // its record at 12
    Be16(0) + Be16(6) + Be16(78) +                               // format, records, strings
    NameRecord(1, 0, 0, 1, 3, 0) +        // at 34: Macintosh family "Mac", never read
    NameRecord(0, 3, 0, 1, 14, 3) +       // at 46: Unicode-platform family "Unicode"
    NameRecord(3, 1, 0x407, 1, 10, 17) +  // at 58: German family "Feder"
    NameRecord(3, 1, 0x409, 1, 20, 27) +  // at 70: English family "Quill Sans"
    NameRecord(3, 1, 0x40C, 2, 10, 47) +  // at 82: French style "Léger", the only style
    NameRecord(0, 3, 0, 16, 10, 57) +     // at 94: Unicode-platform typographic family "Quill"
    "Mac" + Utf16Be("Unicode") + Utf16Be("Feder") + Utf16Be("Quill Sans") +
    std::string("\0L\0\xE9\0g\0e\0r", 10) + Utf16Be("Quill");

TEST(FontNamesTest, DejaVuFonts) {
  const std::pair<std::string, FontFace> cases[] = {
      {"DejaVuSans.ttf", {0, "DejaVu Sans", "Book", "DejaVu Sans", "Book"}},
      {"DejaVuSans-Bold.ttf", {0, "DejaVu Sans", "Bold", "DejaVu Sans", "Bold"}},
      {"DejaVuSansMono.ttf", {0, "DejaVu Sans Mono", "Book", "", ""}},  // no typographic names
  };
  for (const auto& [file, face] : cases)
    EXPECT_EQ(ReadFontFaces(Env::Default(), kDejaVu + file), std::vector{face}) << file;
}

TEST(FontNamesTest, EnglishWindowsNamesComeFirst) {
  ASSERT_EQ(kQuill.size(), 173u);
  EXPECT_EQ(FacesOf(kQuill),
            (std::vector<FontFace>{{0, "Quill Sans", "L\xC3\xA9ger", "Quill", ""}}));
}

TEST(FontNamesTest, DamagedNameRecordsArePassedOver) {
  const std::string outside = Be16(0xFFFF);
  const std::pair<std::string, std::string> cases[] = {
      {Patched(kQuill, 80, outside), "Feder"},   // English text beyond the table
      {Patched(kQuill, 78, Be16(21)), "Feder"},  // English text of an odd length
      {Patched(Patched(kQuill, 80, outside), 68, outside), "Unicode"},
      // English and German texts ending one byte past the table
      {Patched(Patched(kQuill, 80, Be16(48)), 68, Be16(58)), "Unicode"},
  };
  for (const auto& [bytes, family] : cases) {
    const auto faces = FacesOf(bytes);
    ASSERT_EQ(faces.size(), 1u) << family;
    EXPECT_EQ(faces[0].family, family);
    EXPECT_EQ(faces[0].style, "L\xC3\xA9ger");
  }
}

TEST(FontNamesTest, DamagedFontGivesNoFaces) {
  const std::pair<const char*, std::string> cases[] = {
      {"foreign outlines", Patched(kQuill, 0, "abcd")},
      {"no tables", Patched(kQuill, 4, Be16(0))},
      {"table records beyond the file", Patched(kQuill, 4, Be16(0xFFFF))},
      {"no name table", Patched(kQuill, 12, "nama")},
      {"name table beyond the file", Patched(kQuill, 20, Be32(0xFFFFFFF0))},
      {"name table one byte too long", Patched(kQuill, 24, Be32(146))},
      // Longer than any name record reaches, in a file long enough for that reach.
      {"name table one byte past a long file",
       Patched(kQuill + std::string(300000, '\0'), 24, Be32(300146))},
      {"name records beyond the table", Patched(kQuill, 30, Be16(0xFFFF))},
      {"strings beyond the table", Patched(kQuill, 32, Be16(0xFFFF))},
      {"every family record damaged",
       Patched(Patched(Patched(kQuill, 80, Be16(0xFFFF)), 68, Be16(0xFFFF)), 56, Be16(0xFFFF))},
  };
  for (const auto& [what, bytes] : cases) EXPECT_TRUE(FacesOf(bytes).empty()) << what;
  for (size_t length = 0; length < kQuill.size(); ++length)
    EXPECT_TRUE(FacesOf(kQuill.substr(0, length)).empty()) << length;
}

TEST(FontNamesTest, CollectionFaces) {
  const std::string ink = InkCollection();
  ASSERT_EQ(ink.size(), 170u);
  const FontFace bold{0, "Ink", "Bold", "", ""};
  const FontFace regular{1, "Ink", "Regular", "", ""};
  EXPECT_EQ(FacesOf(ink), (std::vector{bold, regular}));
  // A damaged face is left out; the other keeps its index.
  EXPECT_EQ(FacesOf(Patched(ink, 12, Be32(0xFFFFFF00))), std::vector{regular});
  EXPECT_EQ(FacesOf(Patched(ink, 48, "wxyz")), std::vector{bold});

  for (const auto& bytes : {Patched(ink, 8, Be32(0xFFFFFFFF)), Patched(ink, 8, Be32(0x10000)),
                            Patched(ink, 4, Be16(3))})
    EXPECT_TRUE(FacesOf(bytes).empty());
  // Face 0's name table ends at 120, face 1's at the end of the file.
  for (size_t length = 0; length < ink.size(); ++length)
    EXPECT_EQ(FacesOf(ink.substr(0, length)),
              length >= 120 ? std::vector{bold} : std::vector<FontFace>{})
        << length;
}

TEST(FontNamesTest, TruncatedForeignAndMissingFiles) {
  const std::string sans = ReadAll(kDejaVu + "DejaVuSans.ttf");
  ASSERT_GT(sans.size(), 100000u);
  // Its name table lies in the last tenth of the file.
  for (size_t length : {size_t{0}, size_t{3}, size_t{11}, size_t{100}, sans.size() / 2})
    EXPECT_TRUE(FacesOf(sans.substr(0, length)).empty()) << length;

  std::string noise;
  uint32_t state = 1;
  for (int i = 0; i < 4096; ++i)
    noise += static_cast<char>((state = state * 1103515245 + 12345) >> 24);
  for (const auto& bytes : {noise, "ttcf" + noise, "OTTO" + noise, Be32(0x00010000) + noise,
                            std::string("\x89PNG\r\n\x1A\n") + noise})
    EXPECT_TRUE(FacesOf(bytes).empty());

  MemEnv env;
  ASSERT_TRUE(env.CreateDirectories("/folder").Ok());
  EXPECT_TRUE(ReadFontFaces(env, "/missing.ttf").empty());
  EXPECT_TRUE(ReadFontFaces(env, "/folder").empty());
}

}  // namespace
}  // namespace quillo
