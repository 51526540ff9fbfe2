// demo-show: writes the demo show (generated pictures, captions, options and
// a tone) as table "Data" into a new single-file database. With --grow-to,
// slides of random-pixel pictures follow until the pictures add up to that
// many MiB: a large show for timing the player.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "base/os/ProgramArguments.h"
#include "show/DemoShow.h"
#include "show/ShowDatabase.h"

namespace {

constexpr int kNoiseWidth = 1280, kNoiseHeight = 960;
constexpr int kNoisePictures = 8;  // different pictures, used in turn

void AddFillerSlides(quillo::ShowDatabaseWriter& writer, int64_t megabytes) {
  std::vector<std::string> pictures;
  for (unsigned seed = 1; seed <= kNoisePictures; ++seed)
    pictures.push_back(quillo::MakeNoisePicture(kNoiseWidth, kNoiseHeight, seed));
  const int64_t target = megabytes * 1024 * 1024;
  int64_t written = 0;
  for (size_t slide = 0; written < target; ++slide) {
    const std::string& picture = pictures[slide % pictures.size()];
    writer.Add({std::nullopt, std::nullopt, "Filler slide " + std::to_string(slide + 1), picture});
    written += static_cast<int64_t>(picture.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App tool("Write the demo show into a new database file", "demo-show");
  tool.set_version_flag("--version", std::string("demo-show ") + QUILLO_VERSION);
  // Paths may start with "/" on every system: options are written "--name".
  tool.allow_windows_style_options(false);
  std::string output;
  int64_t growTo = 0;
  tool.add_option("OUTPUT", output, "The database file to make (must not exist)")->required();
  tool.add_option("--grow-to", growTo, "Add random-picture slides up to this many MiB of pictures")
      ->check(CLI::Range(int64_t{0}, int64_t{1536}));
  try {
    quillo::ProgramArguments arguments(argc, argv);
    tool.parse(arguments.Count(), arguments.Values());
    const quillo::MemoryTable show = quillo::BuildDemoShow();
    quillo::ShowDatabaseWriter writer(output, show.name, show.fieldNames);
    for (const auto& record : show.records) writer.Add(record);
    if (growTo > 0) AddFillerSlides(writer, growTo);
    writer.Close();
  } catch (const CLI::ParseError& e) {
    return tool.exit(e) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo-show: %s\n", e.what());
    return 1;
  }
  return 0;
}
