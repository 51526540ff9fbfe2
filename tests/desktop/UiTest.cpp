#include <gtest/gtest.h>

#include <vector>

#include "desktop/FontLookup.h"
#include "desktop/Label.h"
#include "desktop/PopupMenu.h"
#include "desktop/SystemColors.h"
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
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // The bounding box of the drawn pixels: left, top, right, bottom (exclusive).
  SDL_Rect Drawn(TLabel& label) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    label.Paint(renderer_, kW, kH);
    SDL_RenderPresent(renderer_);
    SDL_Rect box{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t p =
            static_cast<const uint32_t*>(surface_->pixels)[size_t(y) * surface_->pitch / 4 + x];
        if ((p & 0xFFFFFF) == 0) continue;
        box = {std::min(box.x, x), std::min(box.y, y), std::max(box.w, x + 1),
               std::max(box.h, y + 1)};
      }
    return box;
  }
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(LabelTest, DocksAndAligns) {
  TLabel label(192, 40);
  label.SetFontColor(0xFFFFFF);
  label.SetFontSize(12);
  label.SetText("Caf\xe9");
  SDL_Rect box = Drawn(label);  // undocked: at its own place
  EXPECT_GE(box.x, 192);
  EXPECT_GE(box.y, 40);

  label.SetPosition(TCommentPosition::alBottom);
  label.SetAlignment(TAlignment::taRightJustify);
  box = Drawn(label);
  EXPECT_GT(box.y, kH / 2);
  EXPECT_GE(box.w, kW - 4);  // right edge
  label.SetPosition(TCommentPosition::alTop);
  label.SetAlignment(TAlignment::taCenter);
  box = Drawn(label);
  EXPECT_LT(box.h, kH / 2);
  EXPECT_NEAR((box.x + box.w) / 2.0, kW / 2.0, 4);
  label.SetAlignment(TAlignment::taLeftJustify);
  EXPECT_LE(Drawn(label).x, 3);

  const int small = box.h - box.y;
  label.SetFontSize(40);
  box = Drawn(label);
  EXPECT_GT(box.h - box.y, 2 * small);  // points scale the text
  label.SetText("");
  EXPECT_EQ(Drawn(label).w, 0);  // nothing drawn
}

}  // namespace
}  // namespace quillo
