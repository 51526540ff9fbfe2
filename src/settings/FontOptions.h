#pragma once
// TFontOptions: the caption's font and placement, stored under "FontOptions".

#include <string>

#include "base/CaptionLabel.h"
#include "settings/PropertySaver.h"

namespace quillo {

// The caption sizes the player draws, in points; a size beyond them is drawn at the nearest.
inline constexpr int32_t kMinFontSize = 1, kMaxFontSize = 400;

class TFontOptions : public TPropertySaver {
 public:
  TFontOptions();

  bool Use = false;
  std::string FontName;  // empty: the player has no main window font to copy
  TColor FontColor = clCaptionText;
  int32_t FontSize = 12;  // points
  TCommentPosition Position = TCommentPosition::alTop;
  TAlignment Alignment = TAlignment::taCenter;

  const PropertyTable& Properties() const override;
  void ResetDefaults() override;  // Use := false; the other fields stay

  // With Use set: docks the label, then sets its alignment, font name, size
  // and colour, in this order. Without Use the label is left alone.
  void ApplyTo(ICaptionLabel& label) const;
};

}  // namespace quillo
