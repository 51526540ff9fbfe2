#include "desktop/Label.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/SystemColors.h"
#include "base/Windows1252.h"
#include "desktop/CaptionText.h"
#include "desktop/DisplayDpi.h"
#include "desktop/FontLookup.h"
#include "settings/FontOptions.h"

namespace quillo {

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The gap between a docked caption and the window's edges: 2% of the
// window's shorter side.
int Margin(int width, int height) {
  return std::max(2, static_cast<int>(std::lround(0.02 * std::min(width, height))));
}

#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
int WrappedAlign(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taRightJustify:
      return TTF_WRAPPED_ALIGN_RIGHT;
    case TAlignment::taCenter:
      return TTF_WRAPPED_ALIGN_CENTER;
    case TAlignment::taLeftJustify:
      break;
  }
  return TTF_WRAPPED_ALIGN_LEFT;
}
#endif

SDL_Color Opaque(RgbColor rgb) {
  return SDL_Color{rgb.r, rgb.g, rgb.b, 255};
}

}  // namespace

TLabel::TLabel(int left, int top) : left_(left), top_(top) {
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw Exception(std::string("Cannot start fonts: ") + TTF_GetError());
}

TLabel::~TLabel() {
  CloseFont();
}

void TLabel::CloseFont() {
  Invalidate();
  if (font_) TTF_CloseFont(std::exchange(font_, nullptr));
}

void TLabel::SetPosition(TCommentPosition position) {
  dock_ = position;
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();  // the lines of a wrapped text are aligned in the texture
}

void TLabel::SetFontName(const std::string& name) {
  if (name == fontName_) return;
  fontName_ = name;
  CloseFont();
}

void TLabel::SetFontSize(int32_t size) {
  size = std::clamp(size, kMinFontSize, kMaxFontSize);
  if (size == fontSize_) return;
  fontSize_ = size;
  CloseFont();
}

void TLabel::SetDotsPerInch(float dpi) {
  const auto value = static_cast<unsigned>(std::lround(SaneDotsPerInch(dpi)));
  if (value == dotsPerInch_) return;
  dotsPerInch_ = value;
  CloseFont();
}

void TLabel::SetFontColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

void TLabel::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
}

void TLabel::Invalidate() {
  composed_ = false;
  if (texture_) SDL_DestroyTexture(std::exchange(texture_, nullptr));
}

TTF_Font* TLabel::Font() {
  if (!font_) {
    const FontFile file = FindFont(Windows1252ToUtf8(fontName_));  // stored in Windows-1252
    font_ =
        TTF_OpenFontIndexDPI(file.path.c_str(), fontSize_, file.index, dotsPerInch_, dotsPerInch_);
    if (!font_) throw Exception("Cannot open font \"" + file.path + "\": " + TTF_GetError());
  }
  return font_;
}

// About a twentieth of the text's pixel size, at least a pixel.
int TLabel::OutlineWidth() const {
  const double pixels = fontSize_ * static_cast<double>(dotsPerInch_) / 72;
  return std::max(1, static_cast<int>(std::lround(pixels / 20)));
}

void TLabel::Compose(SDL_Renderer* renderer, int wrapWidth, int maxLines) {
  composed_ = true;  // also when nothing can be drawn: not tried again every frame
  textureOwner_ = renderer;
  wrapWidth_ = wrapWidth;
  maxLines_ = maxLines;
  TTF_Font* font = Font();
  const auto fits = [font, wrapWidth](std::string_view line) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h) == 0 && w <= wrapWidth;
  };
  const std::vector<std::string> lines =
      BreakLines(NormalizeLineBreaks(text_), fits, static_cast<size_t>(maxLines));
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
  TTF_SetFontWrappedAlign(font, WrappedAlign(alignment_));
#endif
  // The text is broken already: the renderer only starts a line at each LF.
  const RgbColor color = ResolveColor(color_);
  const Surface fill(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), Opaque(color), 0));
  if (!fill) return;  // nothing drawable (a text of only control characters)
  const int outline = OutlineWidth();
  TTF_SetFontOutline(font, outline);
  const Surface outlined(
      TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), Opaque(OutlineColorFor(color)), 0));
  TTF_SetFontOutline(font, 0);
  if (outlined) {
    // Outlined glyphs are larger by the outline width on each side.
    SDL_Rect at{outline, outline, fill->w, fill->h};
    SDL_SetSurfaceBlendMode(fill.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(fill.get(), nullptr, outlined.get(), &at);
  }
  SDL_Surface* result = outlined ? outlined.get() : fill.get();
  texture_ = SDL_CreateTextureFromSurface(renderer, result);
  textWidth_ = result->w;
  textHeight_ = result->h;
}

void TLabel::Paint(SDL_Renderer* renderer, int width, int height) {
  if (text_.empty()) return;
  if (composed_ && textureOwner_ != renderer) Invalidate();
  TTF_Font* font = Font();
  const int margin = Margin(width, height), outline = OutlineWidth();
  // The room the text has, its outline included: from the margin (or the
  // label's own place) to the margin on the far side; an undocked label far
  // to the right still gets half the width rather than a column of letters.
  const int roomWidth =
      dock_ ? width - 2 * margin : std::max(width - left_ - margin, (width - 2 * margin) / 2);
  const int roomHeight = dock_ ? height - 2 * margin : height - top_ - margin;
  const int wrapWidth = std::max(1, roomWidth - 2 * outline);
  // Lines that would fall off the window are not drawn.
  const int lineHeight = TTF_FontHeight(font) + 2 * outline;
  const int maxLines =
      1 + std::max(0, (roomHeight - lineHeight) / std::max(1, TTF_FontLineSkip(font)));
  if (composed_ && (wrapWidth != wrapWidth_ || maxLines != maxLines_)) Invalidate();
  if (!composed_) Compose(renderer, wrapWidth, maxLines);
  if (!texture_) return;
  SDL_Rect target{left_, top_, textWidth_, textHeight_};
  if (dock_) {
    target.y = *dock_ == TCommentPosition::alTop ? margin : height - margin - textHeight_;
    target.x = alignment_ == TAlignment::taLeftJustify    ? margin
               : alignment_ == TAlignment::taRightJustify ? width - margin - textWidth_
                                                          : (width - textWidth_) / 2;
  }
  SDL_RenderCopy(renderer, texture_, nullptr, &target);
}

}  // namespace quillo
