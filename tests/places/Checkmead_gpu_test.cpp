// Checkmead drawn on the software graphics at 320×180: the meadow's kernels write their meshes, the raster pass
// draws them over the backdrop into the traced frame, the stretch and the develop put it on a screen picture,
// which is read back and looked at: sky above, a meadow of the chart's colours below, and music and silence
// that part ways. Also the environment's refusals and the passes' backdrop alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "effect/MeasuredDeadlines.h"
#include "hearing/Hearing.h"
#include "places/vol2/CheckmeadEffect.h"
#include "places/vol2/CheckmeadWalk.h"
#include "rays/RayFrameDoor.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

// 320×180 is used for the screen target, the effect's context, what it hears and the readback
// arithmetic.
constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Picture = std::vector<float>;  // four floats a pixel, top row first

// Channel sums are kept in double, since a mean over thousands of pixels is summed here.
struct Shade {
  double r = 0, g = 0, b = 0;
};

// This is the mean over rows [firstRow, endRow) and every column. Rows 0 to 20 give n = 20 × 320 =
// 6400 pixels. An empty range divides zero by zero.
Shade meanOfRows(const Picture& picture, std::uint32_t firstRow, std::uint32_t endRow) {
  Shade sum;
  for (std::uint32_t y = firstRow; y < endRow; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
      sum.r += picture[at];
      sum.g += picture[at + 1];
      sum.b += picture[at + 2];
    }
  }
  const double n = double(endRow - firstRow) * kWidth;
  return {sum.r / n, sum.g / n, sum.b / n};
}

// Pixels whose colour is strongly saturated and not green: the flowers' and butterflies' chart colours.
std::size_t blossomPixels(const Picture& picture, std::uint32_t firstRow) {
  std::size_t count = 0;
  // Counting runs from the first pixel of firstRow to the end of the picture, four floats at a
  // time.
  for (std::size_t at = std::size_t(firstRow) * kWidth * 4; at < picture.size(); at += 4) {
    const float r = picture[at], g = picture[at + 1], b = picture[at + 2];
    const float most = std::max({r, g, b}), least = std::min({r, g, b});
    // A pixel counts when its brightest channel is above 0.12, its dimmest is under 0.45 of that,
    // and green is not the brightest. (0.5, 0.1, 0.2) counts, while (0.2, 0.5, 0.1) does not.
    if (most > 0.12f && least < 0.45f * most && g < most) ++count;
  }
  return count;
}

class CheckmeadGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    // If the base setup failed, for example with no device, nothing here is built.
    if (HasFatalFailure()) return;
    // The screen is 16-bit float RGBA, the format readHalves reads back into four floats a pixel.
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    context_.device = device_;
    context_.deadlines = &deadlines_;
    context_.size = {kWidth, kHeight};
    context_.launch = 3;
    // The wave and bands are sized once here and refilled by every frame.
    wave_.assign(512, 0.0f);
    bands_.assign(192, 0.0f);
  }

  void TearDown() override {
    // The effect is released first, then the screen, and only then the base teardown.
    effect_.reset();
    screen_.reset();
    ComputeDeviceTest::TearDown();
  }

  // Opens the place with the variables set (and unset afterwards); answers what it said on standard error.
  std::string openWith(std::initializer_list<std::pair<const char*, const char*>> variables) {
    // setenv overwrites any value already set, and each variable is unset after the open so later
    // tests don't see it.
    for (const auto& [name, value] : variables) setenv(name, value, 1);
    ::testing::internal::CaptureStderr();
    open();
    for (const auto& [name, value] : variables) unsetenv(name);
    return ::testing::internal::GetCapturedStderr();
  }

  void open() {
    effect_ = std::make_unique<CheckmeadEffect>();
    ASSERT_TRUE(effect_->create(context_)) << said();
    // The frame count restarts with each open, so beats and seconds start again from the first
    // frame.
    frames_ = 0;
  }

  // One frame a quarter of a second on (music: a loud wave and bands pulsing on the beat), drawn and read back.
  Picture frame(bool music) {
    ++frames_;
    // Each frame is half a beat and a quarter second on, for example beats 2 and 1 s at frame 4,
    // which is 120 beats a minute.
    const double beats = frames_ * 0.5;
    for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = music ? 0.4f * std::sin(0.07f * float(i)) : 0.0f;
    for (std::size_t i = 0; i < bands_.size(); ++i) {
      // With music, each band swings between 0.05 and 0.55, and its phase moves with the beats and
      // the band index. In silence every band is zero.
      bands_[i] = music ? float(0.3 + 0.25 * std::sin(beats * 3.1 + double(i) * 0.4)) : 0.0f;
    }
    Hearing hearing;
    hearing.wave = wave_;
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.beats = beats;
    // An onset comes on every third frame, and only with music.
    hearing.onset = music && frames_ % 3 == 0;
    hearing.dt = 0.25;
    hearing.seconds = frames_ * 0.25;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = float(kWidth) / kHeight;
    effect_->hear(hearing);
    // The effect's own work is encoded first. Then a screen pass, cleared first, lists the last
    // stretched picture as a read, and the effect draws it into that pass.
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      effect_->encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      PassDescription description;
      description.label = "the screen";
      ColorAttachment colour;
      colour.target = screen_.get();
      colour.load = LoadAction::Clear;
      description.colorAttachments.push_back(colour);
      if (const RayFrameDoor* door = effect_->frame()) {
        description.reads.push_back(door->stretchedPictures[door->lastWritten].get());
      }
      std::unique_ptr<PassScope> scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
      effect_->drawToScreen(ScreenDraw{scope.get(), nullptr, nullptr, nullptr, {kWidth, kHeight}});
    }));
    // Each frame watcher is told that the frame has completed before the readback. With no tiles
    // uploaded there are none, as the next test checks.
    for (const auto& buffer : effect_->frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  std::string statistic(const char* name) {
    std::vector<StatLine> lines;
    effect_->statistics(lines);
    for (const StatLine& line : lines) {
      // std::to_string prints a real with six decimals, hence the expected "0.000000". An absent
      // name answers "missing".
      if (line.name == name) return line.isCount ? std::to_string(line.count) : std::to_string(line.real);
    }
    return "missing";
  }

  MeasuredDeadlines deadlines_;
  std::shared_ptr<RenderTarget> screen_;
  EffectContext context_;
  std::unique_ptr<CheckmeadEffect> effect_;
  std::vector<float> wave_;
  std::vector<float> bands_;
  int frames_ = 0;
};

TEST_F(CheckmeadGpuTest, AMeadowOfTheChartsColoursUnderASummerSkyThatMusicAndSilenceWalkApart) {
  // Refused values keep the defaults, so the meadow is drawn as ever.
  std::string said = openWith({{"LUM_CHECKMEAD_SCALE", "0.05"}, {"LUM_CHECKMEAD_UPSCALED", "0"},
                               {"LUM_CHECKMEAD_REACH", "far"}});
  EXPECT_NE(said.find("CheckmeadEffect 1.0: LUM_CHECKMEAD_SCALE=0.05 is ignored; it must lie between 0.10 and 1.\n"),
            std::string::npos) << said;
  EXPECT_NE(said.find("CheckmeadEffect 1.0: LUM_CHECKMEAD_UPSCALED=0 is ignored; it must be a pixel count.\n"),
            std::string::npos) << said;
  EXPECT_NE(said.find("CheckmeadEffect 1.0: LUM_CHECKMEAD_REACH=far is ignored; it must be metres, 0 or more.\n"),
            std::string::npos) << said;
  Picture loud;
  // Ten loud frames, 2.5 s of music.
  for (int n = 0; n < 10; ++n) loud = frame(true);
  ASSERT_EQ(loud.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_GT(effect_->tileCount(), 50u);
  // The butterflies alone make 16 meshes, as the zero-reach test shows, so more than 16 means
  // meadow meshes were drawn too.
  EXPECT_GT(effect_->passes()->meshesDrawn(), 16u) << "the meadow's meshes and the butterflies";
  // The refused upscaled size leaves the full frame at the screen's width.
  EXPECT_EQ(effect_->frame()->fullSize[0], kWidth);
  EXPECT_EQ(statistic("quiet"), "0.000000");
  // The top 20 rows stand for the sky and the bottom 40 for the meadow.
  const Shade sky = meanOfRows(loud, 0, 20);
  const Shade meadow = meanOfRows(loud, kHeight - 40, kHeight);
  EXPECT_GT(sky.b, sky.r) << "a blue sky on top";
  EXPECT_GT(sky.b, 0.2);
  EXPECT_GT(meadow.g, meadow.b) << "green grass below";
  EXPECT_LT(meadow.g + meadow.r + meadow.b, sky.r + sky.g + sky.b) << "the meadow is darker than the sky";
  // Blossoms are counted from the middle row down.
  EXPECT_GT(blossomPixels(loud, kHeight / 2), 60u) << "flowers of the chart's colours in the grass";

  // The first effect is released before the second is opened.
  effect_.reset();
  // Other kinds of refusal: a word, an infinity and a negative number.
  said = openWith({{"LUM_CHECKMEAD_SCALE", "half"}, {"LUM_CHECKMEAD_UPSCALED", "inf"}, {"LUM_CHECKMEAD_REACH", "-1"}});
  for (const char* refused : {"LUM_CHECKMEAD_SCALE=half is ignored", "LUM_CHECKMEAD_UPSCALED=inf is ignored",
                              "LUM_CHECKMEAD_REACH=-1 is ignored"}) {
    EXPECT_NE(said.find(refused), std::string::npos) << said;
  }
  Picture quiet;
  // Ten silent frames are 2.5 s, past the 1.5 s of silence after which the walk's quietness begins
  // to rise.
  for (int n = 0; n < 10; ++n) quiet = frame(false);
  EXPECT_GT(std::stod(statistic("quiet")), 0.05) << "silence lifts and slows the walk";
  // The loud and quiet pictures must differ by more than 0.01 on average.
  EXPECT_GT(testing::meanDifference(loud, quiet), 0.01);
}

TEST_F(CheckmeadGpuTest, AWrittenZeroReachDrawsTheButterfliesAloneAndAScaleOfOneTracesTheWholeFrame) {
  const std::string said = openWith({{"LUM_CHECKMEAD_REACH", "0"}, {"LUM_CHECKMEAD_SCALE", "1"}});
  // 0 is a valid reach and 1 a valid scale, so neither is refused.
  EXPECT_EQ(said.find("is ignored"), std::string::npos) << said;
  const Picture picture = frame(true);
  EXPECT_EQ(effect_->tileCount(), 0u) << "nothing within reach";
  EXPECT_TRUE(effect_->frameWatchers().empty()) << "no tiles were uploaded";
  EXPECT_EQ(effect_->passes()->meshesDrawn(), 16u) << "the butterflies alone";
  EXPECT_EQ(effect_->frame()->tracedSize[0], kWidth) << "the whole made frame is traced";
  EXPECT_GT(meanOfRows(picture, 0, 20).b, 0.2) << "the sky still shows";
}

TEST_F(CheckmeadGpuTest, WithoutTilesOrButterfliesThePassesDrawTheBackdropAlone) {
  std::string why;
  std::unique_ptr<CheckmeadDoorPasses> passes = CheckmeadDoorPasses::create(*device_, why);
  ASSERT_TRUE(passes) << why << "\n" << said();
  std::unique_ptr<RayFrameDoor> door =
      RayFrameDoor::make(*device_, 64, 36, 1.0f, 2.0f, false, why, RayFrameDoor::Writer::Raster);
  ASSERT_TRUE(door) << why;
  CheckmeadWalk walk(4);
  walk.advance(0.1f);
  CheckmeadUniforms block{};
  walk.fillUniforms(block, 16.0f / 9.0f, 64, 36, 0, 0);
  ASSERT_TRUE(device_->runNow([&](FramePasses& frame) {
    // No tiles and no butterflies are passed (two nulls and a count of 0), so only the backdrop is
    // drawn, and that still succeeds.
    EXPECT_TRUE(passes->encode(frame, *door, block, nullptr, nullptr, 0));
  }));
  EXPECT_EQ(passes->meshesDrawn(), 0u);
  const Picture traced = readHalves(*door->tracedColour);
  ASSERT_EQ(traced.size(), std::size_t(64) * 36 * 4);
  // Pixels are indexed by (row × 64 + column) × 4: the middle column at row 2 near the top and at
  // row 33 near the bottom.
  const float* top = &traced[(2 * 64 + 32) * 4];
  const float* bottom = &traced[(33 * 64 + 32) * 4];
  EXPECT_GT(top[2], top[0]) << "sky";
  EXPECT_GT(bottom[1], bottom[2]) << "the distant meadow below the horizon";

  // A frame made for kernels is refused once.
  std::unique_ptr<RayFrameDoor> kernels = RayFrameDoor::make(*device_, 64, 36, 1.0f, 2.0f, false, why);
  ASSERT_TRUE(kernels) << why;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(device_->runNow([&](FramePasses& frame) {
    EXPECT_FALSE(passes->encode(frame, *kernels, block, nullptr, nullptr, 0));
    EXPECT_FALSE(passes->encode(frame, *kernels, block, nullptr, nullptr, 0));
  }));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // find and rfind agree only when the message appears at most once, so two refusals print it a
  // single time. The next check makes sure it appears at all.
  EXPECT_EQ(said.find("was not made for a raster"), said.rfind("was not made for a raster")) << said;
  EXPECT_NE(said.find("was not made for a raster"), std::string::npos) << said;
}

}  // namespace
}  // namespace lum
