// The slow-start notice drawn on the software graphics into a dark 320×180 screen pass: its words land in the
// bottom strip, across the middle, and nowhere else; they are set into pixels again only when the count changes;
// and a screen of no width still gets a label.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "os/PangoText.h"
#include "places/traced/SlowStartNotice.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

// The program's rasterizer, counting the words it is asked to set.
class CountingText final : public TextRasterizer {
 public:
  explicit CountingText(std::unique_ptr<TextRasterizer> inner) : inner_(std::move(inner)) {}
  TextPicture rasterizeRuns(const std::vector<TextRun>& runs, const char* face,
                            std::vector<TextPlacement>* placements) override {
    return inner_->rasterizeRuns(runs, face, placements);
  }
  TextPicture rasterize(const std::string& text, double points, const char* face) override {
    ++calls;
    return inner_->rasterize(text, points, face);
  }
  int calls = 0;

 private:
  std::unique_ptr<TextRasterizer> inner_;
};

// A place that draws nothing but the notice, counting down `seconds`.
class NoticeOnly final : public EffectModule {
 public:
  bool create(const EffectContext&) override { return true; }
  void hear(const Hearing&) override {}
  void drawToScreen(const ScreenDraw& screen) override {
    if (screen.scope != nullptr) notice.show(*screen.scope, screen.depthOff, aspect, seconds);
  }
  SlowStartNotice notice;
  float aspect = float(kWidth) / float(kHeight);
  std::int32_t seconds = 42;
};

class SlowStartNoticeGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    std::unique_ptr<TextRasterizer> pango = os::PangoText::make(why);
    ASSERT_TRUE(pango) << why;
    text_ = std::make_unique<CountingText>(std::move(pango));
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    ASSERT_TRUE(place_.notice.create(device_, text_.get(), PixelFormat::RGBA16Float, "NoticeTest 1.0"));
  }

  void TearDown() override {
    place_.notice = SlowStartNotice{};
    screen_.reset();
    DeviceTest::TearDown();
  }

  testing::LinearPicture frame() {
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, place_, *screen_, {kWidth, kHeight}, [] { return nullptr; }));
    return readHalves(*screen_);
  }

  std::unique_ptr<CountingText> text_;
  std::shared_ptr<RenderTarget> screen_;
  NoticeOnly place_;
};

TEST_F(SlowStartNoticeGpuTest, TheWordsLandInTheBottomStripAcrossTheMiddle) {
  const testing::LinearPicture picture = frame();
  std::size_t inked = 0, above = 0;
  double sumX = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const float* pixel = &picture[(std::size_t(y) * kWidth + x) * 4];
      ASSERT_TRUE(std::isfinite(pixel[0]));
      if (pixel[0] < 0.25f) continue;
      if (y < kHeight * 0.85) ++above;
      ++inked;
      sumX += x;
    }
  }
  EXPECT_GT(inked, 20u) << "the words are drawn, 0.0275 of the screen high";
  EXPECT_EQ(above, 0u) << "only in the bottom strip";
  EXPECT_NEAR(sumX / double(std::max<std::size_t>(inked, 1)), kWidth / 2.0, kWidth * 0.08) << "centred";
}

TEST_F(SlowStartNoticeGpuTest, TheWordsAreSetAgainOnlyWhenTheCountChanges) {
  frame();
  frame();
  EXPECT_EQ(text_->calls, 1);
  place_.seconds = 41;
  const testing::LinearPicture next = frame();
  EXPECT_EQ(text_->calls, 2);
  EXPECT_EQ(place_.notice.secondsShown(), 41);
  place_.aspect = 0;
  const testing::LinearPicture narrow = frame();
  EXPECT_EQ(text_->calls, 2);
  for (float value : narrow) ASSERT_TRUE(std::isfinite(value));
  // An aspect of 0 is taken as 0.001: the label is stretched a thousandfold, past both sides of the screen, so its
  // strip is inked from edge to edge and nothing above it.
  const auto inkedColumns = [](const testing::LinearPicture& picture, float bottom, float top) {
    std::size_t inked = 0;
    for (std::uint32_t column = 0; column < kWidth; ++column) {
      const float x = (float(column) + 0.5f) / kWidth * 2 - 1;
      bool any = false;
      for (float y = bottom; y <= top && !any; y += 1.0f / kHeight) {
        any = testing::pixelAtClip(picture, kWidth, kHeight, x, y).r > 0.25f;
      }
      if (any) ++inked;
    }
    return inked;
  };
  EXPECT_LT(inkedColumns(next, -0.9f, -0.82f), kWidth * 3 / 4) << "the words at their own width";
  EXPECT_EQ(inkedColumns(narrow, -0.9f, -0.82f), kWidth) << "an aspect of 0 draws at 0.001, very wide";
  EXPECT_EQ(inkedColumns(narrow, -0.8f, 1.0f), 0u);
}

}  // namespace
}  // namespace lum
