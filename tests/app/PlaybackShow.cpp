// playback_show OUT SECONDS COMPRESSION PICTURE...: writes a show for the
// player's playback tests through the engine. Every slide shows for SECONDS;
// slide N's caption is "Slide N"; a PICTURE of "-" leaves that slide's
// picture NULL. Blob values are stored with COMPRESSION (0 to 3).

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/MainOptions.h"
#include "show/ShowContent.h"
#include "show/ShowDatabase.h"

int main(int argc, char** argv) {
  using namespace quillo;
  if (argc < 5) {
    std::fprintf(stderr, "usage: playback_show OUT SECONDS COMPRESSION PICTURE...\n");
    return 2;
  }
  try {
    TMainOptions main;
    main.Use = true;
    main.TimerInterval = std::stoi(argv[2]);
    ShowStorage storage;
    storage.compression = static_cast<uint8_t>(std::stoi(argv[3]));
    ShowDatabaseWriter writer(argv[1], "Data", {"Options", "Music", "Comment", "Image"}, storage);
    writer.Add({SaveOptionsText({&main}), std::nullopt, std::nullopt, std::nullopt});
    for (int i = 4; i < argc; ++i) {
      MemoryTable::Value picture;
      if (std::string(argv[i]) != "-") {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
        picture = std::string(std::istreambuf_iterator<char>(in), {});
      }
      writer.Add({std::nullopt, std::nullopt, "Slide " + std::to_string(i - 3), picture});
    }
    writer.Close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "playback_show: %s\n", e.what());
    return 1;
  }
  return 0;
}
