// Reads any bytes as a font file or collection, as the font lookup without
// fontconfig does for each file of the fonts folders. Damage must give no
// faces, never a crash; every face given has a family and its own index.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/os/MemEnv.h"
#include "desktop/FontNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  MemEnv env;
  if (!env.Put("/font", std::string_view(reinterpret_cast<const char*>(data), size)).Ok()) return 0;
  int previous = -1;
  for (const FontFace& face : ReadFontFaces(env, "/font")) {
    if (face.family.empty() || face.index <= previous) __builtin_trap();
    previous = face.index;
  }
  return 0;
}
