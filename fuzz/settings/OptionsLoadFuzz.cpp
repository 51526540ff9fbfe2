// Builds an options store over any bytes and loads the three option records
// and the player's own slide record from it, as the player does for every
// record; a value that does not convert sends a record down its failure
// path, which deletes its key and writes the store back to the stream.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/MemoryStream.h"
#include "settings/FontOptions.h"
#include "settings/MainOptions.h"
#include "settings/QuilloSlide.h"
#include "settings/SoundOptions.h"
#include "settings/XmlIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  auto stream =
      std::make_shared<TMemoryStream>(std::string_view(reinterpret_cast<const char*>(data), size));
  InterfacePtr<IXmlIni> store(new XmlIni(stream));
  TFontOptions font;
  TMainOptions main;
  TSoundOptions sound;
  TQuilloSlide slide;
  font.Load(*store);
  main.Load(*store);
  sound.Load(*store);
  slide.Load(*store);
  stream.reset();  // released before the store, as the player does
  sound.Load(*store);
  font.Save(*store);
  store->UpdateFile();
  return 0;
}
