/*
 * PlanFromFolder and PlanFromManifest turn a folder or a JSON manifest into a ShowPlan. WriteShow
 * packs that plan into a database file, which each test reads back on a restarted engine through
 * ReadShow or BrisaRecordSource. The first record of a show holds the show's options XML and its
 * music blob; each following record is one slide with options XML, picture bytes and caption. The
 * tests cover file order, options as the player loads them, manifest errors, delay rounding,
 * storage settings with passwords, and the notes and problems a plan collects.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ShowReader.h"
#include "ShowWriter.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "brisa/container/TestFiles.h"
#include "brisa/dataset/Engine.h"
#include "brisa/dataset/FreshEngineTest.h"
#include "show/BrisaRecordSource.h"
#include "show/DemoShow.h"
#include "show/InputFiles.h"
#include "show/ShowContent.h"

namespace quillo::pack {
namespace {

using quillo::testing::ReadWholeFile;
using quillo::testing::TempDir;
using quillo::testing::WriteWholeFile;

// Every Options value starts with kHeader and ends with kFooter, each line ending in CRLF.
constexpr const char* kHeader =
    "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n  <Options>\r\n";
constexpr const char* kFooter = "  </Options>\r\n";

// Each show is read on a fresh engine, as the player would in a new process.
class ShowWriterTest : public quillo::testing::FreshEngineTest {
 protected:

  // Restart gives a fresh engine before the file is read, and the numbers passed to the callback
  // must run 1, 2, 3 in order.
  static std::vector<ShowRecordValues> ReadBack(const std::string& file,
                                                const ShowPasswords& passwords = {}) {
    Restart();
    std::vector<ShowRecordValues> records;
    ReadShow(file, passwords,
             [&](int number, const ShowRecordValues& values) {
               EXPECT_EQ(number, static_cast<int>(records.size()) + 1);
               records.push_back(values);
             });
    return records;
  }

  // A folder of pictures, captions and music in an order names alone would get wrong.
  void MakeFolder() {
    // music/ is the one subfolder that is read; the other files test what planning skips.
    std::filesystem::create_directories(dir / "show/music");
    WriteWholeFile(dir / "show/img10.jpg", MakeDemoPicture(40, 30, 0));
    WriteWholeFile(dir / "show/img2.jpg", MakeDemoPicture(30, 40, 1));
    WriteWholeFile(dir / "show/IMG3.JPEG", MakeDemoPicture(20, 20, 2));
    // A .png name holding JPEG bytes is still packed, with its bytes unchanged.
    WriteWholeFile(dir / "show/img1.png", ReadWholeFile(dir / "show/img2.jpg"));  // JPEG bytes
    WriteWholeFile(dir / "show/img2.txt", "Two \xc3\xa9t\xc3\xa9\n");
    WriteWholeFile(dir / "show/notes.md", "not part of the show");
    // A name starting with "." counts as a hidden file and is skipped.
    WriteWholeFile(dir / "show/._img1.jpg", "another system's companion file");
    WriteWholeFile(dir / "show/music/b.wav", MakeToneWav(300, 20));
    // Two small .mp3 files, one opening with an ID3 tag; a10 and a2 test natural order.
    WriteWholeFile(dir / "show/music/a10.mp3", std::string("ID3\x03\0\0\0\0\0\0tenth", 15));
    WriteWholeFile(dir / "show/music/a2.mp3", std::string("\xFF\xFB\x90\x64second", 10));
    WriteWholeFile(dir / "show/music/cover.jpg", MakeDemoPicture(8, 8, 0));
  }

  TempDir dir;
};

TEST_F(ShowWriterTest, FolderInNaturalOrderReadBackValueByValue) {
  MakeFolder();
  // Natural order compares numbers by value and ignores case and extension: img1, img2, IMG3,
  // img10.
  const ShowPlan plan = PlanFromFolder(dir / "show");
  std::vector<std::string> pictures;
  for (const SlidePlan& slide : plan.slides) pictures.push_back(slide.picture);
  EXPECT_EQ(pictures, (std::vector<std::string>{dir / "show/img1.png", dir / "show/img2.jpg",
                                                 dir / "show/IMG3.JPEG", dir / "show/img10.jpg"}));
  EXPECT_EQ(plan.music, (std::vector<std::string>{dir / "show/music/a2.mp3",
                                                   dir / "show/music/a10.mp3",
                                                   dir / "show/music/b.wav"}));

  // The last argument tells WriteShow whether to pack around problems; this folder has none.
  WriteShow(plan, dir / "show.db", {}, false);
  const std::vector<ShowRecordValues> records = ReadBack(dir / "show.db");
  // One show record plus four slides.
  ASSERT_EQ(records.size(), 5u);

  // A folder gives no font or timing options, so those groups are written with Use="False". The
  // music is listed by name only.
  EXPECT_EQ(records[0].options,
            std::string(kHeader) +
                "    <FontOptions Use=\"False\" FontName=\"&lt;#0&gt;\" FontColor=\"-16777207\" "
                "FontSize=\"12\" Position=\"alTop\" Alignment=\"taCenter\" />\r\n"
                "    <TMainOptions Use=\"False\" BackgroundColor=\"0\" TimerInterval=\"4\" />\r\n"
                "    <TSoundOptions Use=\"True\" Random=\"False\" RepeatMusic=\"True\" >\r\n"
                "      <MusicList>\r\n"
                "        <Item>a2.mp3</Item>\r\n"
                "        <Item>a10.mp3</Item>\r\n"
                "        <Item>b.wav</Item>\r\n"
                "      </MusicList>\r\n"
                "    </TSoundOptions>\r\n" +
                kFooter);
  // The playlist blob, laid out by hand: two zero bytes, then length-prefixed names and files.
  std::string music("\0\0", 2);
  // Each track is a one-byte name length, three zero bytes, the name, a 4-byte little-endian data
  // length and the data. For a2.mp3 that is 06 00 00 00, "a2.mp3", 0A 00 00 00 and its 10 bytes.
  for (const char* name : {"a2.mp3", "a10.mp3", "b.wav"}) {
    const std::string data = ReadWholeFile(dir / "show/music/" + name);
    music += std::string(1, static_cast<char>(std::strlen(name))) + std::string(3, '\0') + name;
    std::string length(4, '\0');
    StoreLE<int32_t>(length.data(), static_cast<int32_t>(data.size()));
    music += length + data;
  }
  EXPECT_EQ(records[0].music, music);
  EXPECT_EQ(records[0].comment, "");
  EXPECT_EQ(records[0].image, "");

  const char* files[] = {"img1.png", "img2.jpg", "IMG3.JPEG", "img10.jpg"};
  for (size_t i = 0; i < 4; ++i) {
    const ShowRecordValues& slide = records[i + 1];
    // Picture bytes are stored as read, even img1.png's JPEG bytes.
    EXPECT_EQ(slide.image, ReadWholeFile(dir / "show/" + files[i])) << files[i];
    // The picture's own name, under the player's own key.
    EXPECT_EQ(slide.options, std::string(kHeader) + "    <QuilloSlide FileName=\"" + files[i] +
                                 "\" />\r\n" + kFooter)
        << files[i];
    EXPECT_EQ(slide.music, "") << files[i];
    // img2.txt's UTF-8 caption comes back as Windows-1252, with é as 0xE9 and no trailing newline.
    EXPECT_EQ(slide.comment, i == 1 ? "Two \xe9t\xe9" : "") << files[i];
  }
}

TEST_F(ShowWriterTest, ManifestOptionsReadByThePlayersOwnOptionLoading) {
  for (int i = 1; i <= 3; ++i)
    WriteWholeFile(dir / ("p" + std::to_string(i) + ".jpg"), MakeDemoPicture(16 * i, 16, i));
  WriteWholeFile(dir / "tune.wav", MakeToneWav(500, 20));
  WriteWholeFile(dir / "show.json", R"({
    "delay": 6, "background": "#000000", "font": "DejaVu Sans", "font_size": 30,
    "font_color": "#ff8000", "position": "bottom", "alignment": "right",
    "music": ["tune.wav"], "music_order": "random", "repeat": false,
    "slides": [
      {"picture": "p1.jpg", "caption": "One"},
      {"picture": "p2.jpg", "background": "#102030"},
      {"picture": "p3.jpg", "caption": "Three", "position": "top", "delay": 0,
       "font_color": -16777207}
    ]})");
  WriteShow(PlanFromManifest(dir / "show.json"), dir / "show.db", {}, false);
  Restart();

  BrisaRecordSource table;
  table.SetDatabaseFileName(dir / "show.db");
  table.SetTableName("Data");
  table.Open();
  TFontOptions font;
  TMainOptions main;
  TSoundOptions sound;
  // Reads the current record's Options blob and loads the three option groups from it, as the
  // player does.
  auto load = [&] {
    TMemoryStream text;
    table.FieldByName("Options").SaveToStream(text);
    InterfacePtr<IXmlIni> store = OpenOptionsStore(std::string(text.Bytes()));
    font.Load(*store);
    main.Load(*store);
    sound.Load(*store);
  };

  table.First();
  load();
  EXPECT_TRUE(font.Use);
  EXPECT_EQ(font.FontName, "DejaVu Sans");
  EXPECT_EQ(font.FontSize, 30);
  // #ff8000 has RR ff, GG 80 and BB 00, so $00BBGGRR is 0x0080FF.
  EXPECT_EQ(font.FontColor, 0x0080FF);  // $00BBGGRR
  EXPECT_EQ(font.Position, TCommentPosition::alBottom);
  EXPECT_EQ(font.Alignment, TAlignment::taRightJustify);
  EXPECT_TRUE(main.Use);
  EXPECT_EQ(main.TimerInterval, 6);
  EXPECT_EQ(main.BackgroundColor, 0);
  EXPECT_TRUE(sound.Use);
  EXPECT_TRUE(sound.Random);
  EXPECT_FALSE(sound.RepeatMusic);
  EXPECT_EQ(sound.MusicList.Text(), "tune.wav\r\n");

  // Slide 1: no options of its own.
  table.Next();
  load();
  // A slide with no options of its own loads with Use false in both groups.
  EXPECT_FALSE(font.Use);
  EXPECT_FALSE(main.Use);
  EXPECT_EQ(table.FieldByName("Comment").AsString(), "One");

  // Slide 2: its background, and the show's delay for what it leaves out.
  table.Next();
  // Read as text, the slide holds only its timing group and no font group. The background #102030
  // appears as 0x302010 = 3153936, alongside the show's delay of 6.
  TMemoryStream text;
  table.FieldByName("Options").SaveToStream(text);
  EXPECT_EQ(text.Bytes(), std::string(kHeader) +
                              "    <TMainOptions Use=\"True\" BackgroundColor=\"3153936\" "
                              "TimerInterval=\"6\" />\r\n"
                              "    <QuilloSlide FileName=\"p2.jpg\" />\r\n" +
                              kFooter);
  EXPECT_EQ(table.FieldByName("Comment").AsString(), "");

  // Slide 3: on top, no automatic advance, the system caption colour; the
  // show's font otherwise.
  table.Next();
  load();
  EXPECT_TRUE(font.Use);
  EXPECT_EQ(font.Position, TCommentPosition::alTop);
  // The manifest's -16777207 is 0xFF000009 as a signed 32-bit value, which the test expects to
  // equal clCaptionText.
  EXPECT_EQ(font.FontColor, clCaptionText);
  EXPECT_EQ(font.FontName, "DejaVu Sans");
  EXPECT_EQ(font.FontSize, 30);
  EXPECT_EQ(font.Alignment, TAlignment::taRightJustify);
  EXPECT_TRUE(main.Use);
  // A delay of 0 means no automatic advance.
  EXPECT_EQ(main.TimerInterval, 0);
  EXPECT_EQ(main.BackgroundColor, 0);
  const auto picture = table.FieldByName("Image").CreateBlobStream();
  EXPECT_EQ(picture->Size(), static_cast<int64_t>(ReadWholeFile(dir / "p3.jpg").size()));
  table.Next();
  // Three slides after the show record, then the end of the table.
  EXPECT_TRUE(table.Eof());
}

TEST_F(ShowWriterTest, ManifestFaultsSayWhereAndWhat) {
  WriteWholeFile(dir / "p.jpg", MakeDemoPicture(8, 8, 0));
  const std::string manifest = dir / "show.json";
  const struct {
    std::string json;
    std::string message;  // after "<manifest>: "
  } cases[] = {
      {"{\"slides\": [", "not valid JSON"},
      {"[]", "the manifest: must be a JSON object"},
      {"{}", "\"slides\": must be a list of at least one slide"},
      {R"({"slides": []})", "\"slides\": must be a list of at least one slide"},
      {R"({"slides": [{"picture": "p.jpg"}], "colour": 1})",
       "the manifest: unknown key \"colour\""},
      {R"({"slides": [{"caption": "x"}]})", "slide 1: has no \"picture\""},
      {R"({"slides": [{"picture": "p.jpg"}, {"picture": "p.jpg", "delay": -1}]})",
       "slide 2 \"delay\": must be a number of seconds from 0 to 2147483"},
      {R"({"slides": [{"picture": "p.jpg", "delay": "5"}]})",
       "slide 1 \"delay\": must be a number of seconds from 0 to 2147483"},
      {R"({"background": "red", "slides": [{"picture": "p.jpg"}]})",
       "the manifest \"background\": must be a colour \"#RRGGBB\" or a number"},
      {R"({"slides": [{"picture": "p.jpg", "font_color": "#12345g"}]})",
       "slide 1 \"font_color\": must be a colour \"#RRGGBB\" or a number"},
      {R"({"slides": [{"picture": "p.jpg", "position": "middle"}]})",
       "slide 1 \"position\": must be one of \"top\", \"bottom\""},
      {R"({"alignment": "justify", "slides": [{"picture": "p.jpg"}]})",
       "the manifest \"alignment\": must be one of \"left\", \"center\", \"right\""},
      {R"({"slides": [{"picture": "p.jpg", "font_size": 0}]})",
       "slide 1 \"font_size\": must be a whole number from 1 to 400"},
      {R"({"slides": [{"picture": "p.jpg", "font_size": 401}]})",
       "slide 1 \"font_size\": must be a whole number from 1 to 400"},
      {R"({"slides": [{"picture": 7}]})", "slide 1 \"picture\": must be a text"},
      {R"({"font": "\u0141\u00f3d\u017a Sans", "slides": [{"picture": "p.jpg"}]})",
       "the manifest \"font\": must be a font name of characters Windows-1252 holds"},
      {R"({"music": "a.mp3", "slides": [{"picture": "p.jpg"}]})",
       "\"music\": must be a list of file names"},
      {R"({"music_order": "shuffle", "slides": [{"picture": "p.jpg"}]})",
       "\"music_order\": must be one of \"in-order\", \"random\""},
      {R"({"repeat": "yes", "slides": [{"picture": "p.jpg"}]})",
       "\"repeat\": must be true or false"},
      {R"({"slides": [{"picture": "p.jpg", "caption": ")" + std::string(256, 'x') + "\"}]}",
       "slide 1: the caption is longer than 255 characters"},
      {R"({"slides": ["p.jpg"]})", "slide 1: must be a JSON object"},
  };
  // Every message starts with the manifest's path and ": ", then gives the place and the fault,
  // all on one line.
  for (const auto& c : cases) {
    WriteWholeFile(manifest, c.json);
    try {
      PlanFromManifest(manifest);
      ADD_FAILURE() << c.json << " was taken";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().starts_with(manifest + ": " + c.message))
          << c.json << "\n  " << e.Message();
      EXPECT_EQ(e.Message().find('\n'), std::string::npos) << e.Message();
    }
  }
  // A manifest that cannot be read throws too.
  EXPECT_THROW(PlanFromManifest(dir / "missing.json"), Exception);
}

// A show keeps whole seconds: a fraction goes to the nearest, at least 1, with a note.
TEST_F(ShowWriterTest, FractionalDelaysAreRoundedWithANote) {
  const std::string manifest = dir / "show.json";
  WriteWholeFile(manifest, R"({"delay": 2.5, "slides": [{"picture": "p.jpg", "delay": 0.3},
                               {"picture": "p.jpg", "delay": 0}, {"picture": "p.jpg", "delay": 7.0},
                               {"picture": "p.jpg", "delay": 6.49}]})");
  // Each fractional delay goes to the nearest whole second (2.5 to 3, 6.49 to 6), and a nonzero
  // one never goes below 1 (0.3 to 1). 0 and 7.0 stay as they are, without a note.
  const ShowPlan plan = PlanFromManifest(manifest);
  EXPECT_EQ(plan.options.main->TimerInterval, 3);
  std::vector<int32_t> delays;
  for (const SlidePlan& slide : plan.slides) delays.push_back(slide.options.main->TimerInterval);
  EXPECT_EQ(delays, (std::vector<int32_t>{1, 0, 7, 6}));
  EXPECT_EQ(
      plan.notes,
      (std::vector<std::string>{
          manifest +
              ": the manifest \"delay\": 2.5 s is stored as 3 s (a show keeps whole seconds)",
          manifest + ": slide 1 \"delay\": 0.3 s is stored as 1 s (a show keeps whole seconds)",
          manifest + ": slide 4 \"delay\": 6.49 s is stored as 6 s (a show keeps whole seconds)"}));
}

TEST_F(ShowWriterTest, EngineSettingsAndPasswordsHold) {
  MakeFolder();
  const ShowPlan plan = PlanFromFolder(dir / "show");
  ShowStorage storage;
  // Compression, block size, both passwords and the page size type are set together and checked
  // after reading back.
  storage.compression = 1;
  storage.blockSize = 1024;
  storage.tablePassword = "table secret";
  storage.containerPassword = "container secret";
  storage.pageSizeType = dfmCompact;
  WriteShow(plan, dir / "locked.db", storage, false);
  WriteShow(plan, dir / "plain.db", {}, false);
  const std::vector<ShowRecordValues> plain = ReadBack(dir / "plain.db");

  // The player opens shows without passwords: this one it cannot read.
  EXPECT_THROW(ReadBack(dir / "locked.db"), Exception);
  // The container password alone is not enough; ShowPasswords takes the container's password first
  // and the table's second.
  EXPECT_THROW(ReadBack(dir / "locked.db", {"container secret", ""}), Exception);
  const std::vector<ShowRecordValues> locked =
      ReadBack(dir / "locked.db", {"container secret", "table secret"});
  // Apart from storage, the locked show's values match the plain one record by record.
  ASSERT_EQ(locked.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(locked[i].options, plain[i].options);
    EXPECT_EQ(locked[i].music, plain[i].music);
    EXPECT_EQ(locked[i].comment, plain[i].comment);
    EXPECT_EQ(locked[i].image, plain[i].image);
  }

  Restart();
  BrisaRecordSource table;
  // Passwords go on the database and the table before Open.
  table.Database().SetPassword("container secret");
  table.Table().SetPassword("table secret");
  table.SetDatabaseFileName(dir / "locked.db");
  table.SetTableName("Data");
  table.Open();
  EXPECT_EQ(table.Table().BLOBCompression(), 1);
  EXPECT_EQ(table.Table().BLOBBlockSize(), 1024);
  EXPECT_TRUE(table.Table().Encrypted());
  EXPECT_TRUE(table.Database().Encrypted());
  // Nothing of the pictures is readable in the file.
  const std::string bytes = ReadWholeFile(dir / "locked.db");
  // plain[2] is the second slide's picture; 64 of its bytes from offset 200 must not appear
  // anywhere in the locked file.
  EXPECT_EQ(bytes.find(plain[2].image.substr(200, 64)), std::string::npos);
}

TEST_F(ShowWriterTest, WhatTheFolderHoldsBesideTheShowIsNamedInNotes) {
  MakeFolder();
  // orphan.txt has no picture of the same name, and raw/ is a subfolder other than music/.
  WriteWholeFile(dir / "show/orphan.txt", "a caption whose picture was renamed");
  std::filesystem::create_directories(dir / "show/raw");
  const ShowPlan plan = PlanFromFolder(dir / "show");
  EXPECT_EQ(plan.notes,
            (std::vector<std::string>{
                dir / "show/music/cover.jpg: skipped: not music (.mp3, .wav or .ogg)",
                dir / "show/notes.md: skipped: not a picture, a caption (.txt) or music/",
                dir / "show/raw: skipped: a folder (only music/ is read)",
                dir / "show: skipped 1 hidden file (names starting with \".\")",
                dir / "show/orphan.txt: skipped: no picture of the same name to caption"}));
  // Notes name what was left out; none of it counts as a problem.
  EXPECT_TRUE(plan.problems.empty());
}

// Every unusable file is a problem, each named; the others are all read.
// Packing stops at the first problem unless told to pack around them.
TEST_F(ShowWriterTest, EveryProblemIsListedAndTheRestPackedOnlyWhenAsked) {
  MakeFolder();
  // Three bad files: a picture that is not one, a caption that is not UTF-8 and a track that is
  // not music.
  WriteWholeFile(dir / "show/img1b.jpg", "not a picture");
  WriteWholeFile(dir / "show/img2.txt", "\xff\xfe not UTF-8");
  WriteWholeFile(dir / "show/music/a2.mp3", "not music either");
  const ShowPlan plan = PlanFromFolder(dir / "show");
  const std::vector<std::string> problems = {
      dir / "show/img2.txt: the caption is not UTF-8 text",
      dir / "show/music/a2.mp3: not an MP3, WAV or OGG Vorbis file",
      dir / "show/img1b.jpg: not a picture (JPEG, PNG, BMP, GIF, TIFF, WebP, PPM or PGM)"};

  const PackOutcome checked = WriteShow(plan, dir / "checked.db", {}, false);
  // Every problem is listed even when packing stops.
  EXPECT_EQ(checked.problems, problems);
  EXPECT_EQ(checked.slides, 0);  // the plan's own problem came first

  const PackOutcome packed = WriteShow(plan, dir / "packed.db", {}, true);
  EXPECT_EQ(packed.problems, problems);
  // img1b.jpg is left out, leaving the four good slides; a2.mp3 is left out, leaving a10.mp3 and
  // b.wav.
  EXPECT_EQ(packed.slides, 4);
  EXPECT_EQ(packed.tracks, 2);
  const std::vector<ShowRecordValues> records = ReadBack(dir / "packed.db");
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[2].comment, "");  // img2 goes without its unreadable caption
  // DecodeMusicBlob reads the music blob back into its two tracks.
  EXPECT_EQ(DecodeMusicBlob(records[0].music).size(), 2u);
}

}  // namespace
}  // namespace quillo::pack
