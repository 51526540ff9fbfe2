/*
 * Turns a JSON manifest file into a ShowPlan. PlanFromManifest parses the file, then has one
 * ManifestReader check every object's keys and convert each value. Show-wide display keys fill
 * plan.options. Each slide first takes the show's records and then reads its own display keys over
 * them. Any error throws an Exception prefixed with the manifest name and the place in it. Values
 * that are stored differently from how they were written, such as rounded delays, are collected as
 * notes and returned in plan.notes.
 */
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "base/Exception.h"
#include "base/Files.h"
#include "base/PathNames.h"
#include "base/Windows1252.h"
#include "show/Captions.h"
#include "show/InputFiles.h"
#include "show/ShowPlan.h"

namespace quillo {

// Help text for the manifest format that PlanFromManifest reads; the colour and delay rules it
// gives are the ones Colour and Seconds apply.
const char* const kManifestHelp =
    R"(Manifest (make --manifest FILE): a JSON object. Paths are relative to the
manifest's folder. Every key is optional except "slides"; unknown keys are errors.
  Show-wide keys, and per slide the same display keys (a slide's value
  overrides the show's; what a slide leaves out it takes from the show):
    "delay":      seconds a slide stays on screen (0: until Space or a click);
                  a show keeps whole seconds, so 2.5 is stored as 3 (with a note)
    "background": colour "#RRGGBB", or a number: the stored colour value
                  $00BBGGRR (so 255 is red and 16711680 blue)
    "font":       caption font name, e.g. "DejaVu Sans"
    "font_size":  caption size in points (1 to 400)
    "font_color": caption colour, as "background"
    "position":   caption "top" or "bottom"
    "alignment":  caption "left", "center" or "right"
  Show-wide only:
    "music":       list of MP3, WAV or OGG Vorbis files, in playing order
    "music_order": "in-order" (the default) or "random"
    "repeat":      true (the default) to play the list again after its end
  "slides": list of objects, in showing order:
    "picture":    JPEG, PNG, BMP, GIF, TIFF, WebP, PPM or PGM file (required)
    "caption":    text (UTF-8, at most 255 characters; line breaks as "\n")
Example:
  {"delay": 5, "font": "DejaVu Sans", "font_size": 28, "font_color": "#ffffff",
   "position": "bottom", "music": ["music/tune.mp3"],
   "slides": [{"picture": "beach.jpg", "caption": "The beach"},
              {"picture": "hill.png", "delay": 10, "background": "#202040"}]}
)";

namespace {

using nlohmann::json;

// Reads one manifest; where names the object being read in messages.
class ManifestReader {
 public:
  // name_ is the manifest's path, and it begins every error message and every note.
  explicit ManifestReader(std::string name) : name_(std::move(name)) {}

  // What was taken otherwise than written, each "MANIFEST: where: what".
  const std::vector<std::string>& Notes() const { return notes_; }

  // Every failure in this file passes through here, so each message reads "MANIFEST: where: what".
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw Exception(name_ + ": " + where + ": " + what);
  }

  void CheckKeys(const json& object, const std::string& where,
                 const std::set<std::string>& allowed) const {
    // A non-object fails before its keys are looked at, and any key not in allowed is an error
    // rather than being ignored, so a misspelt key cannot pass silently.
    if (!object.is_object()) Fail(where, "must be a JSON object");
    for (const auto& [key, value] : object.items())
      if (!allowed.contains(key)) Fail(where, "unknown key \"" + key + "\"");
  }

  std::string Text(const json& value, const std::string& where) const {
    // Numbers, lists and null are refused, not converted to text.
    if (!value.is_string()) Fail(where, "must be a text");
    return value.get<std::string>();
  }

  // Seconds as a show stores them: whole. A fraction goes to the nearest
  // whole second, at least 1 (0 would mean "until Space"), and is noted.
  int32_t Seconds(const json& value, const std::string& where) {
    // 2147483 seconds, the largest delay accepted.
    constexpr int32_t kMax = INT32_MAX / 1000;
    // The range check runs before the conversion, so negative values, values that are too large,
    // and values that are not numbers (such as "5" as a string) all fail with the same message.
    if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > kMax)
      Fail(where, "must be a number of seconds from 0 to " + std::to_string(kMax));
    const double seconds = value.get<double>();
    // 2.5 rounds to 3; 0.2 would round to 0, so it becomes 1 to keep it from meaning "until
    // Space"; 0 itself stays 0.
    const auto whole = static_cast<int32_t>(seconds > 0 ? std::max(1.0, std::round(seconds)) : 0);
    // Compares the integer with the original double, so only a changed value is noted: 3 gives no
    // note, 2.5 gives "2.5 s is stored as 3 s".
    if (whole != seconds)
      notes_.push_back(name_ + ": " + where + ": " + value.dump() + " s is stored as " +
                       std::to_string(whole) + " s (a show keeps whole seconds)");
    return whole;
  }

  // A font name as the options store it, in Windows-1252.
  std::string FontName(const json& value, const std::string& where) const {
    // A nullopt means the name has characters that Windows-1252 cannot hold.
    const std::optional<std::string> name = Utf8ToWindows1252(Text(value, where));
    if (!name) Fail(where, "must be a font name of characters Windows-1252 holds");
    return *name;
  }

  int32_t Integer(const json& value, const std::string& where, int32_t low, int32_t high) const {
    // Only JSON integers pass, so 28.0 is refused even though its value is whole, and the bounds
    // are inclusive.
    if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high)
      Fail(where,
           "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int32_t>(value.get<int64_t>());
  }

  // "#RRGGBB" as the colour value $00BBGGRR, or a raw colour value.
  TColor Colour(const json& value, const std::string& where) const {
    // Any 32-bit integer is taken as the stored colour value unchanged, for example 255 for red.
    if (value.is_number_integer()) return Integer(value, where, INT32_MIN, INT32_MAX);
    // A value that is not a string becomes empty text, which fails the length test below.
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      Fail(where, "must be a colour \"#RRGGBB\" or a number");
    // "#FF8000" gives rgb 0xFF8000; the shifts below swap red and blue to give 0x0080FF.
    const auto rgb = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16));
  }

  // Maps a string value to one of the given choices by exact, case-sensitive match; a value that
  // is not a string never matches.
  template <class E>
  E Choice(const json& value, const std::string& where,
           std::initializer_list<std::pair<const char*, E>> choices) const {
    std::string names;
    for (const auto& [name, choice] : choices) {
      if (value.is_string() && value.get<std::string>() == name) return choice;
      // Builds the list of choices for the error message, for example "top", "bottom".
      names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    // Fail never returns, so the function needs no return statement after the loop.
    Fail(where, "must be one of " + names);
  }

  // The display keys of object over records (which start as the show's).
  void ReadDisplay(const json& object, const std::string& where, OptionRecords& records) {
    TMainOptions& main = *records.main;
    TFontOptions& font = *records.font;
    // Returns a pointer to the key's value, or null when the key is absent, so each key below is
    // read only if the object has it.
    auto value = [&](const char* key) { return object.contains(key) ? &object[key] : nullptr; };
    if (const json* v = value("delay")) {
      main.TimerInterval = Seconds(*v, where + " \"delay\"");
      // main.Use is set only when this object gives delay or background, so Use marks records that
      // the object itself touched.
      main.Use = true;
    }
    if (const json* v = value("background")) {
      main.BackgroundColor = Colour(*v, where + " \"background\"");
      main.Use = true;
    }
    // Checked once before any reading, so font.Use is set if any caption key is present, whichever
    // one it is.
    const bool anyFont = value("font") || value("font_size") || value("font_color") ||
                         value("position") || value("alignment");
    if (const json* v = value("font")) font.FontName = FontName(*v, where + " \"font\"");
    if (const json* v = value("font_size"))
      font.FontSize = Integer(*v, where + " \"font_size\"", kMinFontSize, kMaxFontSize);
    if (const json* v = value("font_color")) font.FontColor = Colour(*v, where + " \"font_color\"");
    if (const json* v = value("position"))
      font.Position = Choice<TCommentPosition>(
          *v, where + " \"position\"",
          {{"top", TCommentPosition::alTop}, {"bottom", TCommentPosition::alBottom}});
    if (const json* v = value("alignment"))
      font.Alignment = Choice<TAlignment>(*v, where + " \"alignment\"",
                                          {{"left", TAlignment::taLeftJustify},
                                           {"center", TAlignment::taCenter},
                                           {"right", TAlignment::taRightJustify}});
    if (anyFont) font.Use = true;
  }

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::vector<std::string> notes_;
};

// Keys accepted both at the top level and in each slide.
const std::set<std::string> kDisplayKeys = {"delay",      "background", "font",     "font_size",
                                            "font_color", "position",   "alignment"};

// Takes the set by value and adds the display keys to the copy.
std::set<std::string> WithDisplayKeys(std::set<std::string> keys) {
  keys.insert(kDisplayKeys.begin(), kDisplayKeys.end());
  return keys;
}

json ParseManifest(const std::string& manifest) {
  // Checked separately to give a clearer message than a failed read would.
  if (!FileExists(manifest)) throw Exception(manifest + ": no such file");
  try {
    return json::parse(ReadWholeFile(manifest));
  } catch (const json::parse_error& e) {
    // A parse error becomes an Exception naming the file and carrying the parser's reason.
    throw Exception(manifest + ": not valid JSON (" + e.what() + ")");
  }
}

}  // namespace

ShowPlan PlanFromManifest(const std::string& manifest) {
  ManifestReader reader(manifest);
  // Parsing happens before any keys are checked; a root that is not an object is then rejected by
  // CheckKeys.
  const json root = ParseManifest(manifest);
  reader.CheckKeys(root, "the manifest",
                   WithDisplayKeys({"music", "music_order", "repeat", "slides"}));
  // Relative paths for music and pictures are joined to the manifest's folder.
  const std::string base = PathParent(manifest);
  auto resolve = [&](const std::string& path) { return JoinPath(base, path); };

  ShowPlan plan;
  // The manifest is listed among the plan's other files.
  plan.otherFiles.push_back(manifest);
  reader.ReadDisplay(root, "the manifest", plan.options);
  TSoundOptions& sound = *plan.options.sound;
  // On by default; an explicit "repeat" below overrides it.
  sound.RepeatMusic = true;
  if (root.contains("music")) {
    // Each entry must be text; errors count entries from 1, as in "\"music\" entry 2".
    if (!root["music"].is_array()) reader.Fail("\"music\"", "must be a list of file names");
    for (size_t i = 0; i < root["music"].size(); ++i)
      plan.music.push_back(
          resolve(reader.Text(root["music"][i], "\"music\" entry " + std::to_string(i + 1))));
  }
  if (root.contains("music_order"))
    sound.Random = reader.Choice<bool>(root["music_order"], "\"music_order\"",
                                       {{"in-order", false}, {"random", true}});
  if (root.contains("repeat")) {
    if (!root["repeat"].is_boolean()) reader.Fail("\"repeat\"", "must be true or false");
    sound.RepeatMusic = root["repeat"].get<bool>();
  }

  // An absent, non-list or empty "slides" fails with the same message.
  if (!root.contains("slides") || !root["slides"].is_array() || root["slides"].empty())
    reader.Fail("\"slides\"", "must be a list of at least one slide");
  for (size_t i = 0; i < root["slides"].size(); ++i) {
    const json& entry = root["slides"][i];
    // Slides are numbered from 1 in messages.
    const std::string where = "slide " + std::to_string(i + 1);
    reader.CheckKeys(entry, where, WithDisplayKeys({"picture", "caption"}));
    if (!entry.contains("picture")) reader.Fail(where, "has no \"picture\"");
    SlidePlan& slide =
        plan.AddSlide(resolve(reader.Text(entry["picture"], where + " \"picture\"")));
    if (entry.contains("caption"))
      slide.caption = CaptionFromText(reader.Text(entry["caption"], where + " \"caption\""),
                                      reader.Name() + ": " + where);
    // What the slide leaves out it takes from the show's records.
    plan.options.font->AssignTo(*slide.options.font);
    plan.options.main->AssignTo(*slide.options.main);
    // Cleared after the show's records are assigned, so a Use flag on the slide is set only when
    // the slide itself gives display keys.
    slide.options.font->Use = slide.options.main->Use = false;
    reader.ReadDisplay(entry, where, slide.options);
  }
  // Rounding notes from the show level and from every slide, in the order they were read.
  plan.notes = reader.Notes();
  return plan;
}

}  // namespace quillo
