/*
 * Draws one frame of a transition between two full-size textures. DrawTransition clamps t to 0..1
 * and sends each effect number to a routine. Most routines first draw `from` whole, then copy
 * parts of `to` over it through Frame's Copy, Whole and Scaled helpers. Effects 2 to 17 are
 * decoded arithmetically into a kind and a side. Two routines change renderer or texture state and
 * set it back before returning.
 */
#include "desktop/Transitions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillo {

namespace {

enum class Side { Left, Right, Top, Bottom };

// Bundles the renderer, both pictures and the frame size, so each effect passes one value.
struct Frame {
  SDL_Renderer* renderer;
  SDL_Texture* from;
  SDL_Texture* to;
  int w, h;

  // Copies the part r of a picture to the same place, or moved by (dx, dy).
  void Copy(SDL_Texture* picture, SDL_Rect r, int dx = 0, int dy = 0) const {
    // An empty part, such as a reveal of width 0 at t = 0, draws nothing.
    if (r.w <= 0 || r.h <= 0) return;
    const SDL_Rect target{r.x + dx, r.y + dy, r.w, r.h};
    SDL_RenderCopy(renderer, picture, &r, &target);
  }
  void Whole(SDL_Texture* picture, int dx = 0, int dy = 0) const {
    Copy(picture, {0, 0, w, h}, dx, dy);
  }
  // A picture scaled by s about the centre.
  void Scaled(SDL_Texture* picture, double s) const {
    // For example, s = 0.5 on 800 x 600 gives a 400 x 300 copy placed at (200, 150).
    const int sw = static_cast<int>(w * s), sh = static_cast<int>(h * s);
    if (sw <= 0 || sh <= 0) return;
    const SDL_Rect target{(w - sw) / 2, (h - sh) / 2, sw, sh};
    SDL_RenderCopy(renderer, picture, nullptr, &target);
  }
};

// Smoothstep: 0 maps to 0, 0.5 to 0.5 and 1 to 1, with zero slope at both ends; for t = 0.25 it
// gives 0.0625 * 2.5 = 0.15625.
double Ease(double t) {
  return t * t * (3 - 2 * t);
}

// The strip of the picture revealed from one side when a fraction t is uncovered.
SDL_Rect Revealed(Side side, double t, int w, int h) {
  // Sizes are truncated: w = 800 and t = 0.3 give dw = 240, and the Right strip starts at x = 560.
  const int dw = static_cast<int>(w * t), dh = static_cast<int>(h * t);
  switch (side) {
    case Side::Left:
      return {0, 0, dw, h};
    case Side::Right:
      return {w - dw, 0, dw, h};
    case Side::Top:
      return {0, 0, w, dh};
    case Side::Bottom:
      return {0, h - dh, w, dh};
  }
  return {};
}

// The offset of a picture entering from side, at progress t (0: outside, 1: in place).
void Entering(Side side, double t, int w, int h, int& dx, int& dy) {
  // Left with t = 0.25 and w = 800 gives away = 0.75 and dx = -600, so the picture sits three
  // quarters outside the left edge.
  const double away = 1 - t;
  dx = side == Side::Left ? -int(w * away) : side == Side::Right ? int(w * away) : 0;
  dy = side == Side::Top ? -int(h * away) : side == Side::Bottom ? int(h * away) : 0;
}

void Wipe(const Frame& f, Side side, double t) {
  f.Whole(f.from);
  f.Copy(f.to, Revealed(side, t, f.w, f.h));
}

void Push(const Frame& f, Side side, double t) {
  int dx, dy;
  Entering(side, Ease(t), f.w, f.h, dx, dy);
  f.Whole(f.to, dx, dy);
  // The old picture moves the same way, one picture ahead.
  const int ox = side == Side::Left ? f.w : side == Side::Right ? -f.w : 0;
  const int oy = side == Side::Top ? f.h : side == Side::Bottom ? -f.h : 0;
  f.Whole(f.from, dx + ox, dy + oy);
}

void Cover(const Frame& f, Side side, double t) {
  int dx, dy;
  Entering(side, Ease(t), f.w, f.h, dx, dy);
  f.Whole(f.from);
  f.Whole(f.to, dx, dy);
}

void Uncover(const Frame& f, Side side, double t) {
  int dx, dy;
  // Ease(1 - t) is 1 at t = 0, so the old picture starts in place, and it is 0 at t = 1, so the
  // old picture is then one full picture away on that side.
  Entering(side, Ease(1 - t), f.w, f.h, dx, dy);  // the old picture leaves towards side
  f.Whole(f.to);
  f.Whole(f.from, dx, dy);
}

void Blinds(const Frame& f, bool horizontal, double t) {
  // The slat bounds use integer division, so the 12 slats cover the whole length with no gaps.
  // Their sizes differ by at most one pixel.
  constexpr int kSlats = 12;
  f.Whole(f.from);
  const int length = horizontal ? f.h : f.w;
  for (int i = 0; i < kSlats; ++i) {
    const int a = length * i / kSlats, b = length * (i + 1) / kSlats;
    // Adding 0.999 rounds a fractional open size up, so a slat shows from its first partial row
    // on. At t = 1 the slat opens exactly b - a rows.
    const int open = static_cast<int>((b - a) * t + 0.999);
    f.Copy(f.to, horizontal ? SDL_Rect{0, a, f.w, open} : SDL_Rect{a, 0, open, f.h});
  }
}

void Checkerboard(const Frame& f, double t) {
  constexpr int kCells = 8;
  f.Whole(f.from);
  // Half the squares open in the first half of the time, the others in the second.
  for (int row = 0; row < kCells; ++row) {
    for (int col = 0; col < kCells; ++col) {
      // Cells with an even row + col follow 2t, and the others follow 2t - 1. At t = 0.75 the even
      // cells are full and the odd ones are half open.
      const double phase = std::clamp(2 * t - ((row + col) % 2), 0.0, 1.0);
      const int x = f.w * col / kCells, y = f.h * row / kCells;
      const int cw = f.w * (col + 1) / kCells - x, ch = f.h * (row + 1) / kCells - y;
      f.Copy(f.to, {x, y, static_cast<int>(cw * phase + 0.999), ch});
    }
  }
}

// A box of the given fraction of the frame, centred with integer sizes; s = 0 gives an empty box,
// which Copy skips.
SDL_Rect CentreBox(double s, int w, int h) {
  const int bw = static_cast<int>(w * s), bh = static_cast<int>(h * s);
  return {(w - bw) / 2, (h - bh) / 2, bw, bh};
}

void CircleOut(const Frame& f, double t) {
  constexpr int kBand = 2;  // rows per strip
  f.Whole(f.from);
  // At t = 1 the radius is half the diagonal, so the circle reaches the corners. For 800 x 600
  // that radius is 500.
  const double radius = t * std::hypot(f.w, f.h) / 2;
  for (int y = 0; y < f.h; y += kBand) {
    const double dy = y + kBand / 2.0 - f.h / 2.0;
    if (std::abs(dy) >= radius) continue;
    // Each 2-row strip is given the chord width at the strip's middle row. With radius 250, the
    // strip at y = 300 has dy = 1 and half = 249, which fills x from 151 to 649.
    const int half = static_cast<int>(std::sqrt(radius * radius - dy * dy));
    const int x0 = std::max(0, f.w / 2 - half), x1 = std::min(f.w, f.w / 2 + half);
    f.Copy(f.to, {x0, y, x1 - x0, std::min(kBand, f.h - y)});
  }
}

// Blocks of the new picture appear in a fixed scattered order.
void Dissolve(const Frame& f, double t) {
  constexpr int kBlock = 32;
  f.Whole(f.from);
  for (int y = 0, row = 0; y < f.h; y += kBlock, ++row) {
    for (int x = 0, col = 0; x < f.w; x += kBlock, ++col) {
      // Each block's threshold is a fixed mix of its row and column, so the order is the same on
      // every frame. A block that has appeared stays visible as t grows.
      uint32_t k = static_cast<uint32_t>(row) * 7919u + static_cast<uint32_t>(col) * 104729u;
      k ^= k >> 13;
      k *= 0x5bd1e995u;
      k ^= k >> 15;
      // The threshold lies in 0 up to just under 1, so every block is shown at t = 1 and none at t
      // = 0.
      if ((k & 0xFFFF) / 65536.0 < t)
        f.Copy(f.to, {x, y, std::min(kBlock, f.w - x), std::min(kBlock, f.h - y)});
    }
  }
}

void FadeThroughBlack(const Frame& f, double t) {
  f.Whole(t < 0.5 ? f.from : f.to);
  // The darkness rises from 0 to 1 at t = 0.5, then falls back to 0. At t = 0.25 the black fill
  // has alpha 127.
  const double dark = t < 0.5 ? 2 * t : 2 * (1 - t);
  SDL_SetRenderDrawBlendMode(f.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(f.renderer, 0, 0, 0, static_cast<uint8_t>(255 * dark));
  SDL_RenderFillRect(f.renderer, nullptr);
  // Resets the draw blend mode to none, not to whatever it was before the call.
  SDL_SetRenderDrawBlendMode(f.renderer, SDL_BLENDMODE_NONE);
}

void CrossFade(const Frame& f, double t) {
  f.Whole(f.from);
  SDL_SetTextureBlendMode(f.to, SDL_BLENDMODE_BLEND);
  // Alpha 255 * t makes `to` fully opaque at t = 1. Afterwards the texture is left opaque with no
  // blending, whatever its state was before.
  SDL_SetTextureAlphaMod(f.to, static_cast<uint8_t>(255 * t));
  f.Whole(f.to);
  SDL_SetTextureAlphaMod(f.to, 255);
  SDL_SetTextureBlendMode(f.to, SDL_BLENDMODE_NONE);
}

void SplitOpen(const Frame& f, double t) {
  f.Whole(f.from);
  // With w = 800 and t = 0.5, 200 columns stay closed on each side and the middle 400 show `to`.
  const int closed = static_cast<int>(f.w * (1 - t) / 2);  // on each side
  f.Copy(f.to, {closed, 0, f.w - 2 * closed, f.h});
}

void DiagonalWipe(const Frame& f, double t) {
  constexpr int kBand = 4;
  f.Whole(f.from);
  // The front moves from 0 to w + h. Each row is revealed to a width of front - y, so the edge is
  // a 45-degree staircase in 4-row bands, and every row is full at t = 1.
  const double front = t * (f.w + f.h);  // the edge runs from the top-left corner
  for (int y = 0; y < f.h; y += kBand) {
    const int width = std::clamp(static_cast<int>(front - y), 0, f.w);
    f.Copy(f.to, {0, y, width, std::min(kBand, f.h - y)});
  }
}

constexpr Side kSides[] = {Side::Left, Side::Right, Side::Top, Side::Bottom};

}  // namespace

void DrawTransition(SDL_Renderer* renderer, int effect, double t, SDL_Texture* from,
                    SDL_Texture* to, int width, int height) {
  const Frame f{renderer, from, to, width, height};
  t = std::clamp(t, 0.0, 1.0);
  // Effects 2 to 17 split as kind (effect - 2) / 4 and side (effect - 2) % 4. For example, 7 gives
  // kind 1 (push) and side 1 (right).
  if (effect >= 2 && effect <= 17) {
    const Side side = kSides[(effect - 2) % 4];
    switch ((effect - 2) / 4) {
      case 0:
        return Wipe(f, side, t);
      case 1:
        return Push(f, side, t);
      case 2:
        return Cover(f, side, t);
      default:
        return Uncover(f, side, t);
    }
  }
  switch (effect) {
    case 1:
      return CrossFade(f, t);
    case 18:
      return Blinds(f, true, t);
    case 19:
      return Blinds(f, false, t);
    case 20:
      return Checkerboard(f, t);
    case 21:
      f.Whole(from);
      return f.Copy(to, CentreBox(t, width, height));
    case 22:
      f.Whole(to);
      return f.Copy(from, CentreBox(1 - t, width, height));
    case 23:
      return CircleOut(f, t);
    case 24:
      f.Whole(from);
      return f.Scaled(to, Ease(t));
    case 25:
      f.Whole(to);
      return f.Scaled(from, 1 - Ease(t));
    case 26:
      return Dissolve(f, t);
    case 27:
      return FadeThroughBlack(f, t);
    case 28:
      return SplitOpen(f, t);
    case 29:
      return DiagonalWipe(f, t);
    default:
      // Effect 0 and any unknown number show just the finished picture.
      return f.Whole(to);  // no effect
  }
}

}  // namespace quillo
