/*
 * Tests the path-string helpers on tables of cases: join, file name, parent, stem, extension,
 * extension replacement and the plain-name check. The slash is a separator on every platform.
 * Under _WIN32 the backslash and a drive prefix such as "C:" count too, while elsewhere they are
 * ordinary characters, so the same input can give different results per platform. The UTF-8 names
 * show that multi-byte names pass through whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/PathNames.h"

namespace quillo {
namespace {

// Non-ASCII names in UTF-8, by their bytes: "Łódź" and "ź.ó".
const std::string kLodz =
    "\xc5\x81\xc3\xb3"
    "d\xc5\xba";
const std::string kZO = "\xc5\xba.\xc3\xb3";

// An input path and the expected result, for the helpers that give one string.
struct Case {
  std::string path;
  std::string expected;
};

// A separator is added only when the folder has none at its end. An absolute name replaces the
// folder, and so does a name with another drive. ".." is kept literally, and an empty name still
// gets the separator.
TEST(PathNamesTest, JoinPath) {
  const struct {
    std::string folder;
    std::string name;
    std::string joined;
  } cases[] = {
      {"", "a.jpg", "a.jpg"},
      {"dir", "a.jpg", "dir/a.jpg"},
      {"dir/", "a.jpg", "dir/a.jpg"},
      {"dir//", "a", "dir//a"},
      {"/", "a", "/a"},
      {"dir", "music/t.mp3", "dir/music/t.mp3"},
      {"dir", "/abs/a", "/abs/a"},
      {"dir", "../a", "dir/../a"},
      {"dir", "", "dir/"},
      {kLodz, kZO, kLodz + "/" + kZO},
#ifdef _WIN32
      {"dir\\", "a", "dir\\a"},
      {"C:", "a", "C:a"},
      {"C:\\dir", "a", "C:\\dir/a"},
      {"C:\\dir", "\\a", "C:\\a"},
      {"C:\\dir", "/a", "C:/a"},
      {"C:\\dir", "C:a", "C:\\dir/a"},
      {"C:\\dir", "D:a", "D:a"},
      {"dir", "D:\\a", "D:\\a"},
#else
      {"dir", "a\\b", "dir/a\\b"},
      {"C:", "a", "C:/a"},
#endif
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined)
        << "'" << c.folder << "' and '" << c.name << "'";
}

// The file name is everything after the last separator, so a trailing separator or a bare root
// gives "".
TEST(PathNamesTest, FileName) {
  const Case cases[] = {
      {"a.jpg", "a.jpg"},
      {"dir/a.jpg", "a.jpg"},
      {"/a", "a"},
      {"dir/.bashrc", ".bashrc"},
      {"dir/..", ".."},
      {"dir/", ""},
      {"/", ""},
      {"", ""},
      {kLodz + "/" + kZO, kZO},
#ifdef _WIN32
      {"dir\\a", "a"},
      {"C:a", "a"},
      {"C:\\d\\f.txt", "f.txt"},
      {"C:\\", ""},
      {"C:", ""},
#else
      {"dir\\a", "dir\\a"},     {"C:a", "C:a"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(PathFileName(c.path), c.expected) << "'" << c.path << "'";
}

// The parent drops the last name and the run of separators before it. A root such as "/" or "C:\"
// is its own parent, and a bare name has "" as its parent. For "dir/sub/" the last name is empty,
// so the parent is "dir/sub".
TEST(PathNamesTest, Parent) {
  const Case cases[] = {
      {"a.jpg", ""},
      {"dir/a.jpg", "dir"},
      {"/a/b", "/a"},
      {"dir//a", "dir"},
      {"dir/sub/", "dir/sub"},
      {"/a", "/"},
      {"/", "/"},
      {"", ""},
      {kLodz + "/" + kZO, kLodz},
#ifdef _WIN32
      {"dir\\a", "dir"},
      {"C:a", "C:"},
      {"C:", "C:"},
      {"C:\\a", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:/d/a", "C:/d"},
#else
      {"dir\\a", ""},
      {"C:/a", "C:"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(PathParent(c.path), c.expected) << "'" << c.path << "'";
}

// The extension starts at the last dot of the file name, so "a." has ".". A leading dot alone, as
// in ".bashrc", ".", or "..", stays in the stem.
TEST(PathNamesTest, StemAndExtension) {
  const struct {
    std::string path;
    std::string stem;
    std::string extension;
  } cases[] = {
      {"a.jpg", "a", ".jpg"},
      {"a.tar.gz", "a.tar", ".gz"},
      {"noext", "noext", ""},
      {"a.", "a", "."},
      {".bashrc", ".bashrc", ""},
      {".a.b", ".a", ".b"},
      {".", ".", ""},
      {"..", "..", ""},
      {"dir.d/file", "file", ""},
      {"dir/", "", ""},
      {"/", "", ""},
      {kZO, "\xc5\xba", ".\xc3\xb3"},
      {kLodz + ".d/" + kLodz + ".JPG", kLodz, ".JPG"},
#ifdef _WIN32
      {"dir.d\\file", "file", ""},
      {"C:a.b", "a", ".b"},
      {"C:.bashrc", ".bashrc", ""},
#else
      {"dir.d\\file", "dir", ".d\\file"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathStem(c.path), c.stem) << "'" << c.path << "'";
    EXPECT_EQ(PathExtension(c.path), c.extension) << "'" << c.path << "'";
  }
}

// An extension that is there is swapped and a missing one is added; an empty extension removes the
// old one, and a leading-dot name gets one added.
TEST(PathNamesTest, ReplaceExtension) {
  const struct {
    std::string path;
    std::string extension;
    std::string replaced;
  } cases[] = {
      {"Garden.png", ".jpg", "Garden.jpg"},
      {"dir/a.tar.gz", ".txt", "dir/a.tar.txt"},
      {"noext", ".jpg", "noext.jpg"},
      {".bashrc", ".jpg", ".bashrc.jpg"},
      {"dir.d/file", ".txt", "dir.d/file.txt"},
      {"a.jpg", "", "a"},
      {kLodz + ".png", ".jpg", kLodz + ".jpg"},
#ifdef _WIN32
      {"dir.d\\file", ".txt", "dir.d\\file.txt"},
      {"C:a.png", ".jpg", "C:a.jpg"},
#endif
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceExtension(c.path, c.extension), c.replaced) << "'" << c.path << "'";
}

// A plain name is a single non-empty component other than "." or "..", with no separator or
// control character. Under _WIN32 it must also have no reserved character, no trailing dot or
// space and no reserved device name, though "COM0" and "CONSOLE" are allowed.
TEST(PathNamesTest, PlainFileNames) {
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"a.jpg", true},      {kLodz + ".jpg", true}, {".hidden", true}, {"", false},
      {".", false},         {"..", false},          {"a/b", false},    {"a\nb", false},
      {"tab\there", false},
#ifdef _WIN32
      {"a:b.jpg", false},   {"a?.jpg", false},      {"a\\b", false},   {"C:a", false},
      {"trail.", false},    {"trail ", false},      {"NUL", false},    {"con.txt", false},
      {"COM1.jpg", false},  {"lpt9", false},        {"COM0", true},    {"CONSOLE", true},
#else
      {"a:b.jpg", true}, {"a\\b", true},         {"NUL", true},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << "'" << c.name << "'";
}

}  // namespace
}  // namespace quillo
