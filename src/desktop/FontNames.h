#pragma once
// The names of the faces in a TrueType or OpenType font file (.ttf, .otf) or
// collection (.ttc, .otc), read from each face's 'name' table. Only the few
// parts that hold the names are read, each offset, count and length checked
// against the file's size: a damaged or foreign file gives no faces.

#include <string>
#include <vector>

#include "base/os/Env.h"

namespace quillo {

// The names of one face, in UTF-8; empty when the font does not hold one.
struct FontFace {
  int index = 0;                  // the face inside a collection file (0 for a single font)
  std::string family;             // as systems list it ("Segoe UI Semibold")
  std::string style;              // its subfamily within that family ("Regular")
  std::string typographicFamily;  // the wider family of many weights ("Segoe UI")
  std::string typographicStyle;   // the style within the wider family ("Semibold")

  bool operator==(const FontFace&) const = default;
};

// The faces of the font file at path that have a family name, in the order
// of the file; none when the file cannot be read or is not a font.
std::vector<FontFace> ReadFontFaces(Env& env, const std::string& path);

}  // namespace quillo
