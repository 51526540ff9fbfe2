/*
 * Adds the "list" subcommand, which prints a show record by record as ReadShow delivers it. Record
 * 1 is the show record: ListShowRecord prints its options and playlist, then the "Slides:" header.
 * Each later record goes to ListSlide under its slide number. A SalvageReport decides whether a
 * lost record stops the listing or is reported while the listing goes on.
 */
#include <iostream>
#include <memory>

#include "Commands.h"
#include "ManifestWriter.h"
#include "SalvageReport.h"
#include "ShowReader.h"
#include "ShowSummary.h"
#include "base/Exception.h"
#include "base/Windows1252.h"
#include "show/Captions.h"
#include "show/InputFiles.h"
#include "show/ShowContent.h"

namespace quillo::pack {

namespace {

// Held through a shared_ptr, because CLI11 writes the parsed values into these fields and the
// callback reads them after AddListCommand has returned.
struct ListOptions {
  std::string show;
  ShowPasswords passwords;
  bool salvage = false;
};

void ListShowRecord(const ShowRecordValues& values) {
  OptionRecords records;
  LoadRecords(values.options, records);
  const std::string words = DisplayWords(records);
  // No options in use means the player's defaults apply, and the line says so.
  std::cout << "Show options: " << (words.empty() ? "the player's own" : words) << "\n";
  const std::vector<MusicTrack> tracks = DecodeMusicBlob(values.music);
  if (tracks.empty())
    std::cout << "Playlist: none\n";
  else
    std::cout << "Playlist: " << tracks.size() << (tracks.size() == 1 ? " track" : " tracks")
              << (records.sound->Random ? ", random" : ", in order")
              << (records.sound->RepeatMusic ? ", repeated" : "") << "\n";
  for (size_t i = 0; i < tracks.size(); ++i)
    std::cout << "  " << i + 1 << "  " << Windows1252ToUtf8(tracks[i].name) << "  "
              << tracks[i].data.size() << " bytes\n";
  // Printed last, so the slide lines that ReadShow visits next follow it.
  std::cout << "Slides:\n";
}

void ListSlide(int number, const ShowRecordValues& values) {
  std::cout << "  " << number << "  \"" << ReadSlideTexts(values.options, values.comment).caption
            << "\"  " << values.image.size() << " bytes";
  // JpegSize gives no value for anything it cannot read as a JPEG, and the slide is then marked
  // "(not a JPEG)".
  if (const std::optional<PictureSize> size = JpegSize(values.image))
    std::cout << "  " << size->width << "x" << size->height;
  else
    std::cout << "  (not a JPEG)";
  OptionRecords records;
  LoadRecords(values.options, records);
  if (const std::string options = DisplayWords(records); !options.empty())
    std::cout << "  options: " << options;
  std::cout << "\n";
}

}  // namespace

void AddListCommand(CLI::App& tool) {
  auto options = std::make_shared<ListOptions>();
  CLI::App* list = tool.add_subcommand(
      "list",
      "Print a show's options, playlist and slides (number, caption, picture size "
      "and dimensions, the slide's own options)");
  list->add_option("SHOW", options->show, "A show file, or a player with a show appended")
      ->required();
  AddPasswordOptions(*list, options->passwords);
  AddSalvageOption(*list, options->salvage);
  list->callback([options] {
    SalvageReport report(options->salvage);
    ReadShow(
        options->show, options->passwords,
        [](int number, const ShowRecordValues& values) {
          // Record numbers count the show record, so record 3 is listed as slide 2.
          if (number == 1)
            ListShowRecord(values);
          else
            ListSlide(number - 1, values);
        },
        report.Handler());
    // The flush result is checked so that an output failure, such as a closed pipe, raises before
    // the salvage status is judged.
    if (!std::cout.flush()) throw Exception("cannot write standard output");
    // Runs last, so a lost record sets exit status 1 only after everything readable has been
    // printed.
    report.Finish();
  });
}

}  // namespace quillo::pack
