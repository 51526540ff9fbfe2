#include "desktop/FontCatalog.h"
#include "desktop/FontLookup.h"

namespace quillo {

namespace {

// The fonts of the Windows fonts folders, read on first use, once for the
// process (the start of a local static is thread-safe).
const FontCatalog& InstalledFonts() {
  static const FontCatalog fonts(Env::Default(), WindowsFontFolders(Env::Default()));
  return fonts;
}

}  // namespace

FontFile FindFont(const std::string& family) {
  return InstalledFonts().Find(family);
}

bool FontInstalled(const std::string& family) {
  return InstalledFonts().Has(family);
}

}  // namespace quillo
