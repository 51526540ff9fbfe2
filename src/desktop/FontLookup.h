#pragma once
// Font files by family name: through fontconfig (FontLookup.cpp), or on
// Windows from the fonts folders (FontLookupWindows.cpp, see FontCatalog). An
// empty or unknown name gives the system's default sans-serif font.

#include <string>

namespace quillo {

struct FontFile {
  std::string path;
  int index = 0;  // the face inside a collection file
};

// Raises Exception when the system has no font at all.
FontFile FindFont(const std::string& family);

// Whether a font of that family is installed (not merely stood in for).
bool FontInstalled(const std::string& family);

}  // namespace quillo
