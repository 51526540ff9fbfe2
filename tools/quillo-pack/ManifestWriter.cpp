/*
 * Turns option records into manifest JSON. AddDisplay writes the display keys of the main and font
 * records when each is in use. DisplayWords flattens those keys into a single line for the list
 * command. ManifestText adds the music and the per-slide entries to form the full manifest.
 * ordered_json keeps keys in the order they were inserted, so the output order follows this code.
 */
#include "ManifestWriter.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/Windows1252.h"

namespace quillo::pack {

namespace {

using nlohmann::ordered_json;

// An RGB colour as "#RRGGBB"; a system colour (high byte set) as its number.
ordered_json Colour(TColor colour) {
  // TColor is treated as a 32-bit value whose low byte is red.
  const auto value = static_cast<uint32_t>(colour);
  // A nonzero high byte marks a system colour; it is kept as a number because it is not RGB.
  if ((value & 0xFF000000u) != 0) return colour;
  char text[8];
  // Red is the low byte. For example, 0x00402020 gives red 0x20, green 0x20 and blue 0x40, so
  // "#202040". The 8-byte buffer fits '#', six digits and the terminating NUL.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", value & 0xFF, (value >> 8) & 0xFF,
                (value >> 16) & 0xFF);
  return text;
}

// The display keys of the records that are in use.
void AddDisplay(const OptionRecords& records, ordered_json& object) {
  if (records.main->Use) {
    // The stored interval is written unchanged, with no unit conversion.
    object["delay"] = records.main->TimerInterval;
    object["background"] = Colour(records.main->BackgroundColor);
  }
  if (records.font->Use) {
    object["font"] = Windows1252ToUtf8(records.font->FontName);
    object["font_size"] = records.font->FontSize;
    object["font_color"] = Colour(records.font->FontColor);
    // Every position except alTop is written as "bottom", and every alignment except left and
    // right as "center".
    object["position"] = records.font->Position == TCommentPosition::alTop ? "top" : "bottom";
    object["alignment"] = records.font->Alignment == TAlignment::taLeftJustify    ? "left"
                          : records.font->Alignment == TAlignment::taRightJustify ? "right"
                                                                                  : "center";
  }
}

}  // namespace

std::string DisplayWords(const OptionRecords& records) {
  ordered_json keys = ordered_json::object();
  AddDisplay(records, keys);
  std::string words;
  for (const auto& [key, value] : keys.items()) {
    // Only a non-empty string without a blank or quote is left bare. Anything else is written by
    // dump(), so an empty font becomes font="", "DejaVu Sans" keeps its quotes, and numbers appear
    // plainly, as in delay=5.
    const bool bare = value.is_string() && !value.get<std::string>().empty() &&
                      value.get<std::string>().find_first_of(" \"") == std::string::npos;
    words +=
        (words.empty() ? "" : " ") + key + "=" + (bare ? value.get<std::string>() : value.dump());
  }
  return words;
}

std::string ManifestText(const OptionRecords& show, const std::vector<std::string>& music,
                         const std::vector<ExtractedSlide>& slides) {
  ordered_json manifest = ordered_json::object();
  AddDisplay(show, manifest);
  // The music keys appear only when there are tracks.
  if (!music.empty()) {
    manifest["music"] = music;
    manifest["music_order"] = show.sound->Random ? "random" : "in-order";
    manifest["repeat"] = show.sound->RepeatMusic;
  }
  ordered_json list = ordered_json::array();
  for (const ExtractedSlide& slide : slides) {
    // Each entry starts with its picture key, so that key comes first in the output.
    ordered_json entry = {{"picture", slide.picture}};
    if (!slide.caption.empty()) entry["caption"] = slide.caption;
    AddDisplay(slide.options, entry);
    list.push_back(std::move(entry));
  }
  manifest["slides"] = std::move(list);
  return manifest.dump(2) + "\n";
}

}  // namespace quillo::pack
