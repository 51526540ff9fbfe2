#pragma once
// TLabel: the caption over the picture, drawn with SDL2_ttf. It sizes itself
// to its text; docked to the top or bottom edge it keeps a margin from the
// window's edges and aligns its text inside; undocked it sits at its own
// left/top. The text has an outline in black or white, whichever contrasts
// with its colour, so it reads on any picture; the background is
// transparent. Long text wraps to the window's width; a CR LF, CR or LF in
// it starts a new line. Text is UTF-8; sizes are points at the dots per
// inch set (96 until set). User-interface thread only.

#include <SDL.h>
#include <SDL_ttf.h>

#include <optional>
#include <string>

#include "desktop/Controls.h"

namespace quillo {

class TLabel : public ILabel {
 public:
  TLabel(int left, int top);
  ~TLabel() override;
  TLabel(const TLabel&) = delete;
  TLabel& operator=(const TLabel&) = delete;

  void SetPosition(TCommentPosition position) override;
  void SetAlignment(TAlignment alignment) override;
  void SetFontName(const std::string& name) override;
  void SetFontSize(int32_t size) override;
  void SetFontColor(TColor color) override;
  void SetText(const std::string& text) override;
  // The display's density (see DisplayDotsPerInch), brought into 48..960.
  void SetDotsPerInch(float dpi);

  // Draws the caption into a parent of width x height pixels.
  void Paint(SDL_Renderer* renderer, int width, int height);

 private:
  void Invalidate();  // the text is drawn anew at the next paint
  void CloseFont();   // the font is opened anew at the next paint
  TTF_Font* Font();
  int OutlineWidth() const;
  // Draws the text broken at wrapWidth into texture_, outline and all.
  void Compose(SDL_Renderer* renderer, int wrapWidth, int maxLines);

  int left_, top_;
  std::optional<TCommentPosition> dock_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  std::string fontName_;
  int32_t fontSize_ = 8;
  unsigned dotsPerInch_ = 96;
  TColor color_ = static_cast<TColor>(0xFF000008u);  // the window-text colour
  std::string text_;

  TTF_Font* font_ = nullptr;
  bool composed_ = false;           // texture_ is up to date (none: nothing to draw)
  SDL_Texture* texture_ = nullptr;  // the text drawn, rebuilt after a change
  SDL_Renderer* textureOwner_ = nullptr;
  int wrapWidth_ = 0, maxLines_ = 0;  // the layout the texture was drawn for
  int textWidth_ = 0, textHeight_ = 0;
};

}  // namespace quillo
