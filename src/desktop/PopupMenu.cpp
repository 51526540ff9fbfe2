/*
 * Lays out, draws and hit-tests a vertical menu of text rows and separator rows. Popup measures
 * the width from the widest caption, gap and shortcut, and ItemTop stacks the row heights below
 * the top border, so Paint and ItemAt agree on where each row lies. Paint may move the menu to
 * keep it inside the renderer's output, and later hit tests use that moved position. The font
 * opens at first use and is closed, to be opened again, when the density changes.
 */
#include "desktop/PopupMenu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Exception.h"
#include "desktop/DisplayDpi.h"
#include "desktop/FontLookup.h"

namespace quillo {

namespace {

constexpr int kFontPoints = 10;
// Pixels at 96 dots per inch, scaled with the font.
constexpr int kRowHeight = 26, kSeparatorHeight = 9, kPadding = 14, kShortcutGap = 40;
// The border is added unscaled in ItemTop, Paint's height and the highlight band, unlike the
// lengths above.
constexpr int kBorder = 2;

// No shortcut gives empty text, which TextWidth measures as 0 and DrawText skips; Escape is
// written "Esc" instead of SDL's key name.
std::string ShortcutText(SDL_Keycode key) {
  if (key == SDLK_UNKNOWN) return {};
  if (key == SDLK_ESCAPE) return "Esc";
  return SDL_GetKeyName(key);
}

// Empty text is 0 wide without asking the font; if TTF_SizeUTF8 fails, w stays 0.
int TextWidth(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  if (!text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return w;
}

// The text at x, centred in the row of height rowHeight from y.
void DrawText(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, int x, int y,
              int rowHeight, SDL_Color color) {
  if (text.empty()) return;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), color);
  if (!surface) return;
  if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface)) {
    // Integer centring: a 17-pixel surface in a 26-pixel row is drawn 4 pixels below y.
    const SDL_Rect target{x, y + (rowHeight - surface->h) / 2, surface->w, surface->h};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    // The texture lives only for this one draw, so every visible row renders its text again on
    // each paint.
    SDL_DestroyTexture(texture);
  }
  SDL_FreeSurface(surface);
}

}  // namespace

TPopupMenu::TPopupMenu(std::vector<Item> items) : items_(std::move(items)) {}

TPopupMenu::~TPopupMenu() {
  if (font_) TTF_CloseFont(font_);
}

TTF_Font* TPopupMenu::Font() {
  if (!font_) {
    if (!TTF_WasInit() && TTF_Init() != 0)
      throw Exception(std::string("Cannot start fonts: ") + TTF_GetError());
    const FontFile file = FindFont("");
    // SDL_ttf takes whole dots per inch, so 120.4 becomes 120.
    const auto dpi = static_cast<unsigned>(std::lround(dotsPerInch_));
    font_ = TTF_OpenFontIndexDPI(file.path.c_str(), kFontPoints, file.index, dpi, dpi);
    if (!font_) throw Exception("Cannot open font \"" + file.path + "\": " + TTF_GetError());
  }
  return font_;
}

void TPopupMenu::SetDotsPerInch(float dpi) {
  dpi = SaneDotsPerInch(dpi);
  // Compared after bringing into range, so setting the same density again keeps the open font.
  if (dpi == dotsPerInch_) return;
  dotsPerInch_ = dpi;
  if (font_) TTF_CloseFont(std::exchange(font_, nullptr));
  // An open menu is measured again with the new font; a hidden one is measured at its next Popup.
  if (visible_) Measure();
}

int TPopupMenu::Scaled(int pixelsAt96) const {
  // lround rounds halves away from zero: 26 at 120 dots per inch is 32.5, giving 33.
  return static_cast<int>(std::lround(pixelsAt96 * dotsPerInch_ / 96));
}

void TPopupMenu::Measure() {
  width_ = 0;
  for (const Item& item : items_)
    width_ = std::max(width_, TextWidth(Font(), item.caption) + Scaled(kShortcutGap) +
                                  TextWidth(Font(), ShortcutText(item.shortcut)));
  // Padding on both sides: at 96 dots per inch, a 60-pixel caption and a 20-pixel shortcut give 60
  // + 40 + 20 + 28 = 148.
  width_ += 2 * Scaled(kPadding);
}

void TPopupMenu::Popup(int x, int y) {
  Measure();
  left_ = x;
  top_ = y;
  // No row is highlighted until the mouse moves over one.
  hot_ = -1;
  visible_ = true;
}

int TPopupMenu::ItemHeight(size_t index) const {
  return Scaled(items_[index].caption.empty() ? kSeparatorHeight : kRowHeight);
}

int TPopupMenu::ItemTop(size_t index) const {
  // Adds the heights of all rows above index; ItemTop(items_.size()) is the bottom of the last
  // row, from which Paint takes the menu's height.
  int y = top_ + kBorder;
  for (size_t i = 0; i < index; ++i) y += ItemHeight(i);
  return y;
}

int TPopupMenu::ItemAt(int x, int y) const {
  // Only items with a caption match, so a point on a separator, above or below the rows gives -1.
  if (x < left_ || x >= left_ + width_) return -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].caption.empty() && y >= ItemTop(i) && y < ItemTop(i) + ItemHeight(i))
      return static_cast<int>(i);
  return -1;
}

void TPopupMenu::Run(size_t index) {
  // Hidden before onClick runs, so a handler that calls Popup leaves the menu open.
  visible_ = false;
  if (items_[index].onClick) items_[index].onClick();
}

bool TPopupMenu::KeyDown(SDL_Keycode key) {
  // Shortcuts are searched before the visibility test, so they work with the menu closed; with
  // duplicate keys the first item wins.
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].caption.empty() && items_[i].shortcut == key) {
      Run(i);
      return true;
    }
  if (!visible_ || key != SDLK_ESCAPE) return false;
  visible_ = false;  // Escape with the menu open only closes the menu
  return true;
}

bool TPopupMenu::MouseDown(int x, int y) {
  if (!visible_) return false;
  const int index = ItemAt(x, y);
  if (index >= 0) Run(static_cast<size_t>(index));
  // Any click while open closes the menu and counts as taken, whether or not it hit an item.
  visible_ = false;
  return true;
}

bool TPopupMenu::MouseMove(int x, int y) {
  if (!visible_) return false;
  hot_ = ItemAt(x, y);
  return true;
}

void TPopupMenu::Paint(SDL_Renderer* renderer) {
  if (!visible_) return;
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
  const int height = ItemTop(items_.size()) - top_ + kBorder;
  // Keep the whole menu on screen.
  left_ = std::clamp(left_, 0, std::max(0, outputWidth - width_));
  top_ = std::clamp(top_, 0, std::max(0, outputHeight - height));
  const SDL_Rect frame{left_, top_, width_, height};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0xF2, 0xF2, 0xF2, 255);
  SDL_RenderFillRect(renderer, &frame);
  SDL_SetRenderDrawColor(renderer, 0x80, 0x80, 0x80, 255);
  SDL_RenderDrawRect(renderer, &frame);
  for (size_t i = 0; i < items_.size(); ++i) {
    const int y = ItemTop(i);
    if (items_[i].caption.empty()) {
      SDL_SetRenderDrawColor(renderer, 0xC8, 0xC8, 0xC8, 255);
      const int middle = y + ItemHeight(i) / 2;
      SDL_RenderDrawLine(renderer, left_ + 4, middle, left_ + width_ - 5, middle);
      continue;
    }
    if (static_cast<int>(i) == hot_) {
      // The highlight stays inside the border on both sides.
      const SDL_Rect band{left_ + kBorder, y, width_ - 2 * kBorder, ItemHeight(i)};
      SDL_SetRenderDrawColor(renderer, 0x91, 0xC9, 0xF7, 255);
      SDL_RenderFillRect(renderer, &band);
    }
    const SDL_Color text{0, 0, 0, 255};
    const int padding = Scaled(kPadding), rowHeight = ItemHeight(i);
    DrawText(renderer, Font(), items_[i].caption, left_ + padding, y, rowHeight, text);
    const std::string shortcut = ShortcutText(items_[i].shortcut);
    // The shortcut ends padding pixels from the right edge, so shortcuts line up on the right.
    DrawText(renderer, Font(), shortcut, left_ + width_ - padding - TextWidth(Font(), shortcut), y,
             rowHeight, text);
  }
}

}  // namespace quillo
