#pragma once
// The font faces of some folders and the choice of one by family name, for
// systems without fontconfig: Windows lists its fonts folders into one.
// Built once, read only afterwards: thread-safe.

#include <string>
#include <string_view>
#include <vector>

#include "base/os/Env.h"
#include "desktop/FontLookup.h"
#include "desktop/FontNames.h"

namespace quillo {

class FontCatalog {
 public:
  // Reads every font file (.ttf, .otf, .ttc, .otc, in any letter case) right
  // inside the folders, in their order and by name within each. A folder that
  // cannot be listed, or a file that is not a readable font, adds nothing.
  FontCatalog(Env& env, const std::vector<std::string>& folders);

  // A face of that family (letter case aside), its regular style first. For
  // an empty or unknown name, the first stand-in family found ("Segoe UI",
  // "Arial", "Tahoma", "DejaVu Sans"), else any face. Raises Exception when
  // there is no face at all.
  FontFile Find(const std::string& family) const;

  // Whether a face of exactly that family (letter case aside) is here.
  bool Has(const std::string& family) const;

 private:
  struct Entry {
    std::string path;
    FontFace face;
  };

  // The face of family with the best style, the first of equals; an empty
  // family takes every face. Null when no face is of that family.
  const Entry* Best(std::string_view family) const;

  std::vector<Entry> entries_;
};

// The Windows fonts folders as Env paths: the system's "%WINDIR%/Fonts"
// ("C:/Windows/Fonts" when WINDIR is not set), then the user's own
// "%LOCALAPPDATA%/Microsoft/Windows/Fonts" when LOCALAPPDATA is set.
std::vector<std::string> WindowsFontFolders(Env& env);

}  // namespace quillo
