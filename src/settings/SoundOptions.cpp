#include "settings/SoundOptions.h"

namespace quillo {

TSoundOptions::TSoundOptions() : TPropertySaver("TSoundOptions") {}

const PropertyTable& TSoundOptions::Properties() const {
  static const PropertyTable table = InheritProperties(
      TPropertySaver::Properties(), {
                                        BooleanProperty("Use", &TSoundOptions::Use),
                                        BooleanProperty("Random", &TSoundOptions::Random),
                                        BooleanProperty("RepeatMusic", &TSoundOptions::RepeatMusic),
                                        StringListProperty("MusicList", &TSoundOptions::MusicList),
                                    });
  return table;
}

void TSoundOptions::ResetDefaults() {
  TPropertySaver::ResetDefaults();
  Use = false;
  Index = 0;
}

}  // namespace quillo
