#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/SystemColors.h"
#include "desktop/FontLookup.h"
#include "desktop/Label.h"
#include "desktop/PopupMenu.h"
#include "desktop/Timer.h"

namespace quillo {
namespace {

TEST(TimerTest, IntervalSemantics) {
  uint64_t now = 1000;
  int ticks = 0;
  TTimer timer(3000, [&] { return now; });
  timer.OnTimer = [&] { ++ticks; };
  EXPECT_EQ(timer.DueAt(), 4000u);

  now = 2500;
  timer.SetInterval(3000);  // the same value: the countdown runs on
  EXPECT_EQ(timer.DueAt(), 4000u);
  timer.Fire();
  EXPECT_EQ(ticks, 0);  // not due yet
  now = 4000;
  timer.Fire();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer.DueAt(), 7000u);

  now = 5000;
  timer.SetInterval(7000);  // another value restarts it
  EXPECT_EQ(timer.DueAt(), 12000u);
  timer.SetInterval(0);  // 0 stops the ticks
  EXPECT_FALSE(timer.DueAt());
  now = 100000;
  timer.Fire();
  EXPECT_EQ(ticks, 1);
}

TEST(SystemColorsTest, RgbAndSystemColours) {
  const std::pair<TColor, RgbColor> cases[] = {
      {16777215, {255, 255, 255}},                          // "16777215" is white
      {0x0000FF, {255, 0, 0}},                              // $00BBGGRR: red
      {0x400000, {0, 0, 0x40}},                             // dark blue
      {-16777207, {0, 0, 0}},                               // caption text: black
      {static_cast<TColor>(0xFF000005u), {255, 255, 255}},  // window: white
      {static_cast<TColor>(0xFF0000FFu), {0, 0, 0}},        // unknown system colour
  };
  for (const auto& [color, rgb] : cases) EXPECT_EQ(ResolveColor(color), rgb) << color;
}

TEST(FontLookupTest, NamedFontsAndTheDefault) {
  const FontFile sans = FindFont("");
  EXPECT_FALSE(sans.path.empty());
  EXPECT_EQ(FindFont("No Such Font At All").path, sans.path);
  EXPECT_NE(FindFont("DejaVu Serif").path.find("Serif"), std::string::npos);
}

TEST(PopupMenuTest, ShortcutsAndClicks) {
  std::vector<std::string> ran;
  TPopupMenu menu({{"Next image", SDLK_SPACE, [&] { ran.push_back("next"); }},
                   {"", SDLK_UNKNOWN, nullptr},
                   {"Close Preview", SDLK_ESCAPE, [&] { ran.push_back("close"); }}});
  EXPECT_TRUE(menu.KeyDown(SDLK_SPACE));
  EXPECT_TRUE(menu.KeyDown(SDLK_ESCAPE));
  EXPECT_FALSE(menu.KeyDown(SDLK_a));
  EXPECT_FALSE(menu.MouseDown(10, 10));  // closed: the click is not the menu's
  EXPECT_EQ(ran, (std::vector<std::string>{"next", "close"}));

  menu.Popup(100, 100);
  ASSERT_TRUE(menu.Visible());
  EXPECT_TRUE(menu.MouseDown(110, 110));  // on "Next image"
  EXPECT_FALSE(menu.Visible());
  menu.Popup(100, 100);
  EXPECT_TRUE(menu.MouseDown(5, 5));  // outside: closes, runs nothing
  EXPECT_FALSE(menu.Visible());
  EXPECT_EQ(ran, (std::vector<std::string>{"next", "close", "next"}));
}

// The caption drawn into a surface by a software renderer: where its pixels land.
class LabelTest : public ::testing::Test {
 protected:
  static constexpr int kW = 400, kH = 200;
  static constexpr int kMargin = 4;  // 2% of the shorter side
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // Paints the label over the background.
  void Paint(TLabel& label, RgbColor background = {}) {
    background_ = background;
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer_);
    label.Paint(renderer_, kW, kH);
    SDL_RenderPresent(renderer_);
  }
  RgbColor At(int x, int y) const {
    const uint32_t p =
        static_cast<const uint32_t*>(surface_->pixels)[size_t(y) * surface_->pitch / 4 + x];
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
  }
  static bool Near(RgbColor a, RgbColor b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24;
  }
  // The bounding box of the pixels that pass: left, top, right, bottom (exclusive).
  template <class Test>
  SDL_Rect Box(Test test) const {
    SDL_Rect box{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (test(At(x, y)))
          box = {std::min(box.x, x), std::min(box.y, y), std::max(box.w, x + 1),
                 std::max(box.h, y + 1)};
    return box;
  }
  SDL_Rect Drawn() const {
    return Box([this](RgbColor c) { return c != background_; });
  }
  SDL_Rect Drawn(TLabel& label) {
    Paint(label);
    return Drawn();
  }
  // The runs of rows with a drawn pixel, as [first, last] rows.
  std::vector<std::pair<int, int>> Bands() const {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < kH; ++y) {
      bool drawn = false;
      for (int x = 0; x < kW && !drawn; ++x) drawn = At(x, y) != background_;
      if (!drawn) continue;
      if (!bands.empty() && bands.back().second == y - 1)
        bands.back().second = y;
      else
        bands.emplace_back(y, y);
    }
    return bands;
  }
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  RgbColor background_;
};

TEST_F(LabelTest, DocksAndAligns) {
  TLabel label(192, 40);
  label.SetFontColor(0xFFFFFF);
  label.SetFontSize(12);
  label.SetText("Caf\xc3\xa9");
  SDL_Rect box = Drawn(label);  // undocked: at its own place
  EXPECT_GE(box.x, 192);
  EXPECT_GE(box.y, 40);

  label.SetPosition(TCommentPosition::alBottom);
  label.SetAlignment(TAlignment::taRightJustify);
  box = Drawn(label);
  EXPECT_GT(box.y, kH / 2);
  EXPECT_GE(box.w, kW - kMargin - 4);  // right edge, inside the margin
  label.SetPosition(TCommentPosition::alTop);
  label.SetAlignment(TAlignment::taCenter);
  box = Drawn(label);
  EXPECT_LT(box.h, kH / 2);
  EXPECT_NEAR((box.x + box.w) / 2.0, kW / 2.0, 4);
  label.SetAlignment(TAlignment::taLeftJustify);
  EXPECT_LE(Drawn(label).x, kMargin + 3);  // left edge, inside the margin

  const int small = box.h - box.y;
  label.SetFontSize(40);
  box = Drawn(label);
  EXPECT_GT(box.h - box.y, 2 * small);  // points scale the text
  label.SetText("");
  EXPECT_EQ(Drawn(label).w, 0);  // nothing drawn
}

// Over a mid grey, the outline shows around the text on every side, black
// around white text and white around black.
TEST_F(LabelTest, OutlineInTheContrastingColour) {
  const RgbColor grey{128, 128, 128}, white{255, 255, 255}, black{0, 0, 0};
  const std::pair<TColor, RgbColor> cases[] = {{0xFFFFFF, white}, {clBlack, black}};
  for (const auto& [color, rgb] : cases) {
    SCOPED_TRACE(color);
    const RgbColor outline = rgb == white ? black : white;
    TLabel label(20, 20);
    label.SetFontColor(color);
    label.SetFontSize(40);  // 53 pixels high, an outline of 3
    label.SetText("Hello");
    Paint(label, grey);
    const SDL_Rect text = Box([&](RgbColor c) { return Near(c, rgb); });
    const SDL_Rect edge = Box([&](RgbColor c) { return Near(c, outline); });
    ASSERT_LT(text.x, text.w);
    ASSERT_LT(edge.x, edge.w);
    // The outline lies around the text, about as wide on each side.
    for (const int gap : {text.x - edge.x, text.y - edge.y, edge.w - text.w, edge.h - text.h}) {
      EXPECT_GE(gap, 1);
      EXPECT_LE(gap, 5);
    }
    // Text pixels touch outline pixels.
    int touching = 0;
    for (int y = 1; y < kH - 1; ++y)
      for (int x = 1; x < kW - 1; ++x)
        if (Near(At(x, y), rgb) && (Near(At(x - 1, y), outline) || Near(At(x + 1, y), outline) ||
                                    Near(At(x, y - 1), outline) || Near(At(x, y + 1), outline)))
          ++touching;
    EXPECT_GT(touching, 50);
  }
}

// A docked caption, outline and all, keeps off the docked edge and its side.
TEST_F(LabelTest, DockedCaptionKeepsAMargin) {
  struct Case {
    TCommentPosition dock;
    TAlignment alignment;
  };
  const Case cases[] = {
      {TCommentPosition::alTop, TAlignment::taLeftJustify},
      {TCommentPosition::alTop, TAlignment::taRightJustify},
      {TCommentPosition::alBottom, TAlignment::taLeftJustify},
      {TCommentPosition::alBottom, TAlignment::taRightJustify},
      {TCommentPosition::alBottom, TAlignment::taCenter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.dock) * 10 + int(c.alignment));
    TLabel label(192, 40);
    label.SetFontColor(0xFFFFFF);
    label.SetFontSize(14);
    label.SetText("Hg Caption");
    label.SetPosition(c.dock);
    label.SetAlignment(c.alignment);
    Paint(label, {40, 90, 160});  // neither the text's colour nor the outline's
    const SDL_Rect box = Drawn();
    ASSERT_LT(box.x, box.w);
    // Off the edge by the margin, but no further than the glyphs' own spacing.
    if (c.dock == TCommentPosition::alTop) {
      EXPECT_GE(box.y, kMargin);
      EXPECT_LE(box.y, kMargin + 10);
    } else {
      EXPECT_LE(box.h, kH - kMargin);
      EXPECT_GE(box.h, kH - kMargin - 10);
    }
    if (c.alignment == TAlignment::taLeftJustify) {
      EXPECT_GE(box.x, kMargin);
      EXPECT_LE(box.x, kMargin + 4);
    } else if (c.alignment == TAlignment::taRightJustify) {
      EXPECT_LE(box.w, kW - kMargin);
      EXPECT_GE(box.w, kW - kMargin - 4);
    }
  }
}

// A CR LF, a CR or an LF each start a second line, and draws nothing of its own.
TEST_F(LabelTest, LineBreaksStartLines) {
  TLabel label(20, 20);
  label.SetFontColor(0xFFFFFF);
  label.SetFontSize(16);
  label.SetText("one");
  Paint(label);
  const SDL_Rect one = Drawn();
  for (const char* text : {"one\r\ntwo", "one\rtwo", "one\ntwo"}) {
    SCOPED_TRACE(text);
    label.SetText(text);
    Paint(label);
    const auto bands = Bands();
    ASSERT_EQ(bands.size(), 2u);
    // The first line is "one" as drawn alone: no box for a line break after it.
    EXPECT_EQ(bands[0].first, one.y);
    EXPECT_EQ(bands[0].second + 1, one.h);
    int left = kW, right = 0;
    for (int y = bands[0].first; y <= bands[0].second; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(x, y) != background_) {
          left = std::min(left, x);
          right = std::max(right, x + 1);
        }
    EXPECT_EQ(left, one.x);
    EXPECT_EQ(right, one.w);
  }
}

// A caption too long for a line wraps inside the margins, at blanks or, in
// a word longer than the line, between characters.
TEST_F(LabelTest, LongCaptionsWrap) {
  const std::string words =
      "The quick brown fox jumps over the lazy dog and keeps running far beyond the edge";
  for (const std::string& text : {words, std::string(80, 'W')}) {
    SCOPED_TRACE(text);
    TLabel label(192, 40);
    label.SetFontColor(0xFFFFFF);
    label.SetFontSize(12);
    label.SetPosition(TCommentPosition::alBottom);
    label.SetAlignment(TAlignment::taCenter);
    label.SetText(text);
    Paint(label, {40, 90, 160});
    EXPECT_GT(Bands().size(), 1u);
    const SDL_Rect box = Drawn();
    EXPECT_GE(box.x, kMargin);
    EXPECT_LE(box.w, kW - kMargin);
    EXPECT_LE(box.h, kH - kMargin);
  }
}

// Lines that would not fit the window are left out rather than drawn off it.
TEST_F(LabelTest, TooManyLinesStayOnScreen) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\n";
  TLabel label(192, 40);
  label.SetFontColor(0xFFFFFF);
  label.SetFontSize(12);
  label.SetPosition(TCommentPosition::alBottom);
  label.SetText(text);
  Paint(label, {40, 90, 160});
  const SDL_Rect box = Drawn();
  EXPECT_GE(box.y, kMargin);
  EXPECT_LE(box.h, kH - kMargin);
  EXPECT_GT(Bands().size(), 5u);  // as many as fit
}

// Points are 1/72 inch at the density set: twice the density, twice the height.
TEST_F(LabelTest, DotsPerInchScaleTheText) {
  TLabel label(20, 20);
  label.SetFontColor(0xFFFFFF);
  label.SetFontSize(12);
  label.SetText("Hg");
  const SDL_Rect at96 = Drawn(label);
  label.SetDotsPerInch(192);
  const SDL_Rect at192 = Drawn(label);
  const double ratio = double(at192.h - at192.y) / (at96.h - at96.y);
  EXPECT_GT(ratio, 1.8);
  EXPECT_LT(ratio, 2.2);
  label.SetDotsPerInch(96);
  const SDL_Rect again = Drawn(label);
  EXPECT_EQ(again.h - again.y, at96.h - at96.y);
}

// The menu's text and spacing grow with the density: at 192 dots per inch
// its rows are twice as high and it is about twice as wide.
TEST(PopupMenuTest, ScalesWithTheDensity) {
  int ran = 0;
  TPopupMenu menu({{"Next image", SDLK_SPACE, [&] { ++ran; }},
                   {"", SDLK_UNKNOWN, nullptr},
                   {"Close Preview", SDLK_ESCAPE, [&] { ++ran; }}});
  const auto runsAt = [&](int x, int y) {
    const int before = ran;
    menu.Popup(0, 0);
    menu.MouseDown(x, y);
    return ran != before;
  };
  // The first row's extent: down from its top, and right from its left.
  const auto size = [&] {
    int width = 0, height = 0;
    while (runsAt(width, 5)) ++width;
    while (runsAt(5, 2 + height)) ++height;
    return std::pair(width, height);
  };
  const auto [width96, height96] = size();
  EXPECT_EQ(height96, 26);
  EXPECT_GT(width96, 100);
  menu.SetDotsPerInch(192);
  const auto [width192, height192] = size();
  EXPECT_EQ(height192, 52);
  EXPECT_NEAR(width192, 2 * width96, width96 / 10);
}

}  // namespace
}  // namespace quillo
