// brisa ls DB [--password P]: every directory item, one line each, sorted by
// path without regard to case: "d - /path" for folders, "f SIZE /path" for files.

#include <algorithm>
#include <memory>
#include <vector>

#include "Commands.h"
#include "OpenContainer.h"
#include "StandardStreams.h"
#include "base/Windows1252.h"

namespace quillo::brisa {
namespace {

using LsOptions = ContainerArguments;

// ASCII 'A'..'Z' and bytes 0xC0..0xDE except 0xD7 move up by 0x20, so 'A' (0x41) becomes 'a'
// (0x61); every other byte is kept.
std::string LowerWindows1252(std::string text) {
  for (char& c : text) {
    const auto b = static_cast<uint8_t>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = char(b + 0x20);
  }
  return text;
}

// Sorts on the lowercased Windows-1252 path and converts to UTF-8 only for the printed text;
// deleted items are skipped. std::sort is not stable, so paths equal but for case keep no fixed
// order. All lines go out in one write.
void List(const LsOptions& options) {
  const auto fs = OpenContainerForReading(options.database, options.password);
  const DirectoryArray& items = fs->Directory().Items();
  struct Line {
    std::string key, text;
  };
  std::vector<Line> lines;
  for (int32_t n = 0; n < items.Count(); ++n) {
    const DirectoryItem& item = items.Item(n);
    if (item.Deleted) continue;
    const std::string path = ItemPath(items, n);
    const std::string size = item.IsFolder ? "-" : std::to_string(item.FileSize);
    lines.push_back({LowerWindows1252(path),
                     (item.IsFolder ? "d " : "f ") + size + " " + Windows1252ToUtf8(path)});
  }
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });
  std::string out;
  for (const Line& line : lines) out += line.text + "\n";
  WriteStandardOutput(out);
}

}  // namespace

void AddLsCommand(CLI::App& tool) {
  CLI::App* ls = tool.add_subcommand("ls", "List every file and folder of a container");
  // Shared so the parsed DB and --password stay alive until the callback runs.
  auto options = std::make_shared<LsOptions>();
  AddContainerArguments(*ls, *options);
  ls->callback([options] { List(*options); });
}

}  // namespace quillo::brisa
