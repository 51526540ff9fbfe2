#include "desktop/Label.h"

#include <algorithm>
#include <utility>

#include "base/Exception.h"
#include "base/Windows1252.h"
#include "desktop/FontLookup.h"
#include "desktop/SystemColors.h"

namespace quillo {

namespace {

constexpr unsigned kDotsPerInch = 96;
constexpr int kMinPoints = 1, kMaxPoints = 400;  // beyond this a caption cannot be shown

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
  alignment_ = alignment;
}

void TLabel::SetFontName(const std::string& name) {
  if (name == fontName_) return;
  fontName_ = name;
  CloseFont();
}

void TLabel::SetFontSize(int32_t size) {
  size = std::clamp(size, kMinPoints, kMaxPoints);
  if (size == fontSize_) return;
  fontSize_ = size;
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
  if (texture_) SDL_DestroyTexture(std::exchange(texture_, nullptr));
}

TTF_Font* TLabel::Font() {
  if (!font_) {
    const FontFile file = FindFont(fontName_);
    font_ =
        TTF_OpenFontIndexDPI(file.path.c_str(), fontSize_, file.index, kDotsPerInch, kDotsPerInch);
    if (!font_) throw Exception("Cannot open font \"" + file.path + "\": " + TTF_GetError());
  }
  return font_;
}

void TLabel::Paint(SDL_Renderer* renderer, int width, int height) {
  if (text_.empty()) return;
  if (texture_ && textureOwner_ != renderer) Invalidate();
  if (!texture_) {
    const RgbColor rgb = ResolveColor(color_);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(Font(), Windows1252ToUtf8(text_).c_str(),
                                                  SDL_Color{rgb.r, rgb.g, rgb.b, 255});
    if (!surface) return;  // nothing drawable (a text of only control characters)
    texture_ = SDL_CreateTextureFromSurface(renderer, surface);
    textWidth_ = surface->w;
    textHeight_ = surface->h;
    SDL_FreeSurface(surface);
    textureOwner_ = renderer;
    if (!texture_) return;
  }
  SDL_Rect target{left_, top_, textWidth_, textHeight_};
  if (dock_) {
    target.y = *dock_ == TCommentPosition::alTop ? 0 : height - textHeight_;
    target.x = alignment_ == TAlignment::taLeftJustify    ? 0
               : alignment_ == TAlignment::taRightJustify ? width - textWidth_
                                                          : (width - textWidth_) / 2;
  }
  SDL_RenderCopy(renderer, texture_, nullptr, &target);
}

}  // namespace quillo
