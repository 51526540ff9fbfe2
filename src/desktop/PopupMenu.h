#pragma once
// TPopupMenu: a small menu of items with keyboard shortcuts and separators,
// opened at the mouse on a right click. Its shortcuts work whether or not it
// is open. Its text and spacing are sized for the dots per inch set (96
// until set). User-interface thread only.

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <string>
#include <vector>

namespace quillo {

class TPopupMenu {
 public:
  struct Item {
    std::string caption;   // empty: a separator
    SDL_Keycode shortcut;  // SDLK_UNKNOWN: none
    std::function<void()> onClick;
  };

  explicit TPopupMenu(std::vector<Item> items);
  ~TPopupMenu();
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;

  const std::vector<Item>& Items() const { return items_; }
  void SetCaption(size_t index, std::string caption) {
    items_.at(index).caption = std::move(caption);
  }
  bool Visible() const { return visible_; }
  void Popup(int x, int y);
  void Hide() { visible_ = false; }
  // The display's density (see DisplayDotsPerInch), brought into 48..960.
  void SetDotsPerInch(float dpi);

  // Each returns true when the menu took the input.
  bool KeyDown(SDL_Keycode key);       // a shortcut runs its item (and closes the menu)
  bool MouseDown(int x, int y);        // while open: an item runs, elsewhere closes
  bool MouseMove(int x, int y);        // while open: highlights the item under the mouse
  void Paint(SDL_Renderer* renderer);  // while open, within the renderer's output

 private:
  int Scaled(int pixelsAt96) const;  // a length at 96 dots per inch, at ours
  void Measure();                    // the width for the items' text
  int ItemAt(int x, int y) const;
  int ItemTop(size_t index) const;
  int ItemHeight(size_t index) const;
  TTF_Font* Font();
  void Run(size_t index);

  std::vector<Item> items_;
  bool visible_ = false;
  int left_ = 0, top_ = 0, width_ = 0;
  int hot_ = -1;
  float dotsPerInch_ = 96;
  TTF_Font* font_ = nullptr;
};

}  // namespace quillo
