#include "show/ShowPlan.h"

namespace quillo {

std::vector<TPropertySaver*> OptionRecords::Used() const {
  std::vector<TPropertySaver*> used;
  if (font->Use) used.push_back(font.get());
  if (main->Use) used.push_back(main.get());
  if (sound->Use) used.push_back(sound.get());
  return used;
}

}  // namespace quillo
