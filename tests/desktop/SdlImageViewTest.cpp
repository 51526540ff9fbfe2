/*
 * Checks the picture view by drawing it with a software renderer into a 200 x 100 ARGB surface and
 * reading pixels back. The view's clock is the fixture's now_ field, so transitions advance only
 * when a test sets it. Load decodes a JPEG at the renderer's output size and hands it to the view.
 * PixelAfterPaint paints, presents and reads one pixel with alpha masked off.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "codecs/TestJpeg.h"
#include "desktop/SdlImageView.h"

namespace quillo {
namespace {

// The view on a software renderer drawing into a 200 x 100 surface.
class SdlImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    // The clock lambda reads now_ at each call, so changing the field moves the view's time.
    view_ = std::make_unique<TSdlImageView>(renderer_, [this] { return now_; });
  }
  void TearDown() override {
    // The view is released before the renderer it was built on.
    view_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  uint32_t PixelAfterPaint(int x, int y) {
    view_->Paint();
    SDL_RenderPresent(renderer_);
    // pitch is in bytes, so dividing by 4 gives the row length in 32-bit pixels; the mask drops
    // alpha and leaves 0xRRGGBB.
    return static_cast<const uint32_t*>(surface_->pixels)[size_t(y) * surface_->pitch / 4 + x] &
           0xFFFFFF;
  }
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
    return true;
  }
  // Decoded for the view's size, as the slide reader does.
  void Load(const std::string& bytes) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    view_->ShowPicture(DecodeJpeg(bytes, width, height));
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TSdlImageView> view_;
  uint64_t now_ = 0;
};

TEST_F(SdlImageViewTest, FitsAndCentresOnTheBackground) {
  view_->SetBackgroundColor(0x0000FF);         // $00BBGGRR red
  // The 40 x 40 square is scaled to fit the 100-pixel height, so it spans x 50 to 150; x 20 and
  // 180 lie outside it.
  Load(MakeJpeg(40, 40, 0x00FF00, 0x00FF00));  // green square: 100 x 100 in the middle
  EXPECT_TRUE(Near(PixelAfterPaint(100, 50), 0x00FF00));
  EXPECT_EQ(PixelAfterPaint(20, 50), 0xFF0000u);  // background left and right
  EXPECT_EQ(PixelAfterPaint(180, 50), 0xFF0000u);
}

TEST_F(SdlImageViewTest, FailedLoadKeepsThePicture) {
  Load(MakeJpeg(40, 20, 0x00FF00, 0x00FF00));
  // Each failed load must leave the green picture in place, as the paint afterwards checks.
  EXPECT_THROW(Load("not a picture"), Exception);
  EXPECT_THROW(Load(""), Exception);
  EXPECT_THROW(Load(WithClaimedSize(MakeJpeg(16, 16), 60000, 60000)), Exception);
  EXPECT_TRUE(Near(PixelAfterPaint(100, 50), 0x00FF00));
}

TEST_F(SdlImageViewTest, TransitionRunsForItsTimeFromTheCapturedFrame) {
  Load(MakeJpeg(40, 20, 0x00FF00, 0x00FF00));
  // The current frame is captured here, before the new picture is loaded, and the transition
  // starts from that capture.
  view_->PrepareTransition();
  Load(MakeJpeg(40, 20, 0x0000FF, 0x0000FF));
  view_->RunTransition(2, 800);  // wipe from the left
  EXPECT_TRUE(view_->Animating());
  // Halfway through 800 ms, the left-to-right wipe has passed x 10 but not x 190.
  now_ = 400;
  EXPECT_TRUE(Near(PixelAfterPaint(10, 50), 0x0000FF));   // revealed
  EXPECT_TRUE(Near(PixelAfterPaint(190, 50), 0x00FF00));  // not yet
  now_ = 800;
  // At the full duration the new picture covers everything, and Animating turns false.
  EXPECT_TRUE(Near(PixelAfterPaint(190, 50), 0x0000FF));
  EXPECT_FALSE(view_->Animating());
}

}  // namespace
}  // namespace quillo
