#pragma once
// TSoundOptions: the music settings, stored under "TSoundOptions", and the
// playlist state. MusicList holds one line per track, each owning the
// track's data; Index, Stopped and Stream belong to playback and are not stored.

#include <cstdint>

#include "platform/classes/StringList.h"
#include "settings/PropertySaver.h"

namespace quillo {

class TSoundOptions : public TPropertySaver {
 public:
  TSoundOptions();

  bool Use = false;
  bool Random = false;
  bool RepeatMusic = false;
  TStringList MusicList;

  int32_t Index = 0;     // the playlist position
  bool Stopped = false;  // set for good when playback stops
  uint32_t Stream = 0;   // the audio stream playing now; 0 when none

  const PropertyTable& Properties() const override;
  void ResetDefaults() override;  // Use := false, Index := 0; the other fields stay
};

}  // namespace quillo
