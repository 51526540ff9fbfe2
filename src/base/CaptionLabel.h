#pragma once
// The caption label as the font options see it: docked to the top or bottom
// edge of its parent (spanning the parent's width), with a text alignment
// and a font. The window provides the real label.

#include <cstdint>
#include <string>

namespace quillo {

// A colour: $00BBGGRR for an RGB colour, $FF0000nn for system colour nn.
using TColor = int32_t;
inline constexpr TColor clBlack = 0;
inline constexpr TColor clCaptionText = static_cast<TColor>(0xFF000009u);

enum class TCommentPosition { alTop, alBottom };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class ICaptionLabel {
 public:
  virtual ~ICaptionLabel() = default;
  virtual void SetPosition(TCommentPosition position) = 0;
  virtual void SetAlignment(TAlignment alignment) = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontSize(int32_t size) = 0;
  virtual void SetFontColor(TColor color) = 0;
};

}  // namespace quillo
