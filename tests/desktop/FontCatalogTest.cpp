#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/os/MemEnv.h"
#include "base/os/TempDirectory.h"
#include "desktop/FontCatalog.h"
#include "desktop/FontFiles.h"

namespace quillo {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// These tests need the DejaVu fonts installed under this path.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// A catalog of one folder in memory holding files.
FontCatalog CatalogOf(const Files& files) {
  MemEnv env;
  EXPECT_TRUE(env.CreateDirectories("/fonts").Ok());
  for (const auto& [name, bytes] : files) EXPECT_TRUE(env.Put("/fonts/" + name, bytes).Ok());
  return FontCatalog(env, {"/fonts"});
}

// Name id 1 is the family and 2 the subfamily, or style.
std::string Regular(std::string_view family) {
  return MakeFont({{1, family}, {2, "Regular"}});
}

// The bold file sorts first, yet "DejaVu Sans" must find the "Book" face, so the regular style
// beats file order.
TEST(FontCatalogTest, FamiliesOfAFolderOfFonts) {
  TempDirectory folder;
  const std::string dir = folder.Path();
  namespace fs = std::filesystem;
  // The bold face's file comes first by name.
  for (const char* file : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSerif.ttf"})
    fs::copy_file(kDejaVu + file, dir + "/" + file);
  // Not read: another extension, a subfolder.
  fs::copy_file(kDejaVu + "DejaVuSansMono.ttf", dir + "/DejaVuSansMono.fon");
  // Only files directly in a listed folder are read, so this copy in a subfolder is never found.
  fs::create_directory(dir + "/more");
  fs::copy_file(kDejaVu + "DejaVuSansMono.ttf", dir + "/more/DejaVuSansMono.ttf");
  // The upper-case ".TTC" extension is still read, and face 1, the regular one, is expected.
  std::ofstream(dir + "/ink.TTC", std::ios::binary) << InkCollection();
  // The file has the collection tag but no tables, so it yields no face and must not break the
  // catalog.
  std::ofstream(dir + "/broken.ttf", std::ios::binary) << "ttcf and nothing more";

  // The missing "/none" folder is passed over without an error.
  const FontCatalog catalog(Env::Default(), {dir + "/none", dir});
  const std::pair<std::string, FontFile> found[] = {
      {"DejaVu Sans", {dir + "/DejaVuSans.ttf", 0}},  // "Book", not "Bold"
      {"dejavu SANS", {dir + "/DejaVuSans.ttf", 0}},
      {"DEJAVU SERIF", {dir + "/DejaVuSerif.ttf", 0}},
      {"ink", {dir + "/ink.TTC", 1}},                      // the collection's regular face
      {"DejaVu Sans Mono", {dir + "/DejaVuSans.ttf", 0}},  // not installed: the stand-in
  };
  for (const auto& [family, file] : found) {
    const FontFile font = catalog.Find(family);
    EXPECT_EQ(font.path, file.path) << family;
    EXPECT_EQ(font.index, file.index) << family;
  }
  const std::pair<std::string, bool> installed[] = {
      {"DejaVu Sans", true}, {"dejavu serif", true},      {"INK", true},
      {"DejaVu", false},     {"DejaVu Sans Mono", false}, {"", false},
  };
  for (const auto& [family, has] : installed) EXPECT_EQ(catalog.Has(family), has) << family;
}

// With n = 6 to 3, Segoe UI, Arial, Tahoma and DejaVu Sans are chosen in turn. With n = 2 the
// "Normal" Zeta face beats "Bold", and with n = 1 the bold face is all that remains.
TEST(FontCatalogTest, StandInsInTheirOrder) {
  // By name the files come in the reverse of the stand-ins' order.
  const Files files = {
      {"a.ttf", MakeFont({{1, "Zeta"}, {2, "Bold"}})},
      {"b.ttf", MakeFont({{1, "Zeta"}, {2, "Normal"}})},
      {"c.ttf", MakeFont({{1, "DejaVu Sans"}, {2, "Book"}})},
      {"d.ttf", Regular("Tahoma")},
      {"e.ttf", Regular("Arial")},
      {"f.ttf", Regular("Segoe UI")},
  };
  // With the first n files, the last of them is the one chosen: a stand-in
  // while there is one, then any face, its regular style first.
  for (size_t n = files.size(); n > 0; --n) {
    const FontCatalog catalog = CatalogOf(Files(files.begin(), files.begin() + n));
    for (const std::string family : {"", "No Such Font"})
      EXPECT_EQ(catalog.Find(family).path, "/fonts/" + files[n - 1].first) << n << " " << family;
  }
}

TEST(FontCatalogTest, TypographicFamilies) {
  // Ids 16 and 17 hold the typographic family "Segoe UI" and the style "Semibold", beside the
  // narrower family "Segoe UI Semibold".
  const std::string semibold =
      MakeFont({{1, "Segoe UI Semibold"}, {2, "Regular"}, {16, "Segoe UI"}, {17, "Semibold"}});
  const FontCatalog both = CatalogOf({{"a.ttf", semibold}, {"b.ttf", Regular("Segoe UI")}});
  // The semibold face is regular only within its own narrower family.
  EXPECT_EQ(both.Find("Segoe UI").path, "/fonts/b.ttf");
  EXPECT_EQ(both.Find("").path, "/fonts/b.ttf");
  EXPECT_EQ(both.Find("segoe ui semibold").path, "/fonts/a.ttf");

  const FontCatalog alone = CatalogOf({{"a.ttf", semibold}});
  // With no plain Segoe UI face, the typographic family alone makes Has true and Find return the
  // semibold face.
  EXPECT_TRUE(alone.Has("Segoe UI"));
  EXPECT_EQ(alone.Find("Segoe UI").path, "/fonts/a.ttf");
}

// Find throws when no face exists at all, even for an empty name. A valid font under a ".txt" name
// does not count.
TEST(FontCatalogTest, NoFaceAtAll) {
  MemEnv env;
  EXPECT_THROW(FontCatalog(env, {"/missing"}).Find(""), Exception);
  for (const Files& files :
       {Files{}, Files{{"broken.ttf", "OTTO"}, {"font.txt", Regular("Arial")}}}) {
    const FontCatalog catalog = CatalogOf(files);
    EXPECT_THROW(catalog.Find(""), Exception);
    EXPECT_THROW(catalog.Find("Arial"), Exception);
    EXPECT_FALSE(catalog.Has("Arial"));
  }
}

// WINDIR unset or empty gives C:/Windows/Fonts. Backslashes become slashes and a trailing
// separator is dropped. A LOCALAPPDATA value that is not empty adds its Microsoft/Windows/Fonts
// folder.
TEST(FontCatalogTest, WindowsFontFolders) {
  struct Case {
    std::optional<std::string> windows, local;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {"C:/Windows/Fonts"}},
      {"", "", {"C:/Windows/Fonts"}},
      {"D:\\WINNT", std::nullopt, {"D:/WINNT/Fonts"}},
      {"C:\\Windows\\",
       "C:\\Users\\Ann\\AppData\\Local",
       {"C:/Windows/Fonts", "C:/Users/Ann/AppData/Local/Microsoft/Windows/Fonts"}},
  };
  for (const Case& c : cases) {
    MemEnv env;
    // Setting a std::nullopt leaves the variable unset.
    env.SetVariable("WINDIR", c.windows);
    env.SetVariable("LOCALAPPDATA", c.local);
    EXPECT_EQ(WindowsFontFolders(env), c.folders) << c.windows.value_or("(unset)");
  }
}

}  // namespace
}  // namespace quillo
