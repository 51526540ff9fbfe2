/*
 * Gathers the option records marked in use, in the order font, main, sound, as pointers owned by
 * the OptionRecords.
 */
#include "ShowPlan.h"

namespace quillo::pack {

std::vector<TPropertySaver*> OptionRecords::Used() const {
  std::vector<TPropertySaver*> used;
  if (font->Use) used.push_back(font.get());
  if (main->Use) used.push_back(main.get());
  if (sound->Use) used.push_back(sound.get());
  return used;
}

}  // namespace quillo::pack
