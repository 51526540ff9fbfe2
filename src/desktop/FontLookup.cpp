#include "desktop/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "base/Exception.h"

namespace quillo {

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

const FcChar8* Text(const std::string& s) {
  return reinterpret_cast<const FcChar8*>(s.c_str());
}

Pattern Match(const std::string& family) {
  Pattern pattern(FcPatternCreate(), FcPatternDestroy);
  FcPatternAddString(pattern.get(), FC_FAMILY, Text(family));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  return Pattern(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
}

// fontconfig's process-wide data, loaded on first use and freed when the process ends.
class Fontconfig {
 public:
  Fontconfig() : ready_(FcInit()) {}
  ~Fontconfig() {
    if (ready_) FcFini();
  }
  bool Ready() const { return ready_; }

 private:
  bool ready_;
};

void StartFontconfig() {
  static const Fontconfig fontconfig;
  if (!fontconfig.Ready()) throw Exception("Fonts are not available");
}

}  // namespace

FontFile FindFont(const std::string& family) {
  StartFontconfig();
  // fontconfig always answers with something; a name it does not know gets the
  // default sans-serif face, like an empty name.
  Pattern match = Match(family.empty() ? "sans-serif" : family);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
    throw Exception("No font found for \"" + family + "\"");
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  return {reinterpret_cast<const char*>(file), index};
}

bool FontInstalled(const std::string& family) {
  StartFontconfig();
  Pattern match = Match(family);
  FcChar8* name = nullptr;
  for (int i = 0; match && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch;
       ++i)
    if (FcStrCmpIgnoreCase(name, Text(family)) == 0) return true;
  return false;
}

}  // namespace quillo
