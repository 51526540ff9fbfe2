#pragma once
// TMainOptions: the background colour and the slide time, stored under "TMainOptions".

#include "base/CaptionLabel.h"
#include "settings/PropertySaver.h"

namespace quillo {

class TMainOptions : public TPropertySaver {
 public:
  TMainOptions();

  bool Use = false;
  TColor BackgroundColor = clBlack;
  int32_t TimerInterval = 4;  // seconds; 0 stops automatic advancing

  const PropertyTable& Properties() const override;
  void ResetDefaults() override;  // Use := false; the other fields stay
};

}  // namespace quillo
