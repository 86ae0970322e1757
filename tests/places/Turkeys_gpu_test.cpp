// The Wild Turkeys drawn on the software graphics at 160×90: the field baked a band a frame and kept, the birds
// and their breath drawn over it in the screen pass, read back and compared; a resize starts a new field.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol8/TurkeysBlocks.h"
#include "places/vol8/TurkeysEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

using Picture = std::vector<float>;

class TurkeysGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    EffectContext context;
    context.device = device_;
    context.size = {kWidth, kHeight};
    ASSERT_TRUE(effect_->create(context));
    wave_.assign(512, 0.0f);
  }

  void TearDown() override {
    effect_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  // One frame at 30 a second: music (a kick and an onset every eighth frame, a sounding wave and bands) or
  // silence, heard at this size, encoded and drawn into the screen picture, read back.
  Picture frame(bool music, std::uint32_t width = kWidth, std::uint32_t height = kHeight) {
    ++number_;
    const bool beat = music && number_ % 8 == 1;
    for (std::size_t i = 0; i < wave_.size(); ++i) {
      wave_[i] = music ? 0.4f * std::sin(0.05f * static_cast<float>(i + 512 * number_)) : 0.0f;
    }
    for (std::size_t b = 0; b < FrameUniforms::bandCount; ++b) {
      bands_[b] = music ? 0.3f + 0.2f * std::sin(0.3f * static_cast<float>(b + number_)) : 0.0f;
    }
    heard_.onset = beat;
    heard_.onsetStrength = beat ? 0.8f : 0.0f;
    heard_.hat = music && number_ % 8 == 5;
    heard_.hatStrength = heard_.hat ? 0.6f : 0.0f;
    Hearing hearing;
    hearing.wave = wave_;
    hearing.bands = bands_;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.rate = 2;
    hearing.kick = beat;
    hearing.onset = beat;
    hearing.dt = 1.0 / 30;
    hearing.width = width;
    hearing.height = height;
    hearing.aspect = static_cast<float>(width) / static_cast<float>(height);
    hearing.heard = &heard_;
    effect_->hear(hearing);
    testing::PlaceFrameOptions options;
    options.encoded = {width, height};
    options.reads = [&](std::vector<const RenderTarget*>& reads) {
      if (const RenderTarget* shown = effect_->shownField()) reads.push_back(shown);
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  // Each bird's box on the screen as the flock stands now.
  std::vector<testing::ClipBox> birdBoxes() const {
    std::vector<testing::ClipBox> boxes;
    const TurkeysCamera camera = TurkeysCamera::forPicture({kWidth, kHeight});
    for (const WildTurkey& bird : effect_->flock().birds) {
      const std::array<double, 4> box = turkeyScreenBox(bird, camera, {kWidth, kHeight});
      boxes.push_back({float(box[0]), float(box[1]), float(box[2]), float(box[3])});
    }
    return boxes;
  }

  // The mean difference of two frames over the pixels inside any of `boxes`, and over the rest.
  static std::pair<double, double> differenceInAndOut(const Picture& a, const Picture& b,
                                                      const std::vector<testing::ClipBox>& boxes) {
    double sums[2] = {}, counts[2] = {};
    for (std::uint32_t row = 0; row < kHeight; ++row) {
      for (std::uint32_t column = 0; column < kWidth; ++column) {
        const float x = (column + 0.5f) / kWidth * 2 - 1, y = 1 - (row + 0.5f) / kHeight * 2;
        const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const testing::ClipBox& box) {
          return x >= box.left && x <= box.right && y >= box.bottom && y <= box.top;
        });
        const std::size_t at = (std::size_t(row) * kWidth + column) * 4;
        for (std::size_t c = 0; c < 3; ++c) sums[inside ? 0 : 1] += std::fabs(a[at + c] - b[at + c]);
        counts[inside ? 0 : 1] += 3;
      }
    }
    return {sums[0] / std::max(counts[0], 1.0), sums[1] / std::max(counts[1], 1.0)};
  }

  std::uint64_t stat(const std::string& name) {
    std::vector<StatLine> lines;
    effect_->statistics(lines);
    for (const StatLine& line : lines) {
      if (line.name == name) return line.count;
    }
    ADD_FAILURE() << "no statistic " << name;
    return 0;
  }

  std::shared_ptr<RenderTarget> screen_;
  lum::testing::TempFolder folder_;
  std::unique_ptr<TurkeysEffect> effect_ = std::make_unique<TurkeysEffect>();
  std::vector<float> wave_;
  float bands_[FrameUniforms::bandCount] = {};
  Heard heard_{};
  int number_ = 0;
};

TEST_F(TurkeysGpuTest, TheFieldIsBakedInSixteenBandsThenKept) {
  std::vector<std::int32_t> percents;
  Picture shown;
  for (int n = 0; n < 16; ++n) {
    percents.push_back(effect_->bakeProgress().percent);
    shown = frame(true);
  }
  EXPECT_EQ(percents, (std::vector<std::int32_t>{0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93}))
      << "a sixteenth more of the field a frame";
  EXPECT_EQ(effect_->bakeProgress().state, 0) << "the kept field is no longer baking";
  EXPECT_EQ(stat("turkeys fields drawn"), 1u);
  for (int n = 0; n < 40; ++n) shown = frame(true);
  EXPECT_EQ(stat("turkeys fields drawn"), 1u) << "a kept field is not drawn again";
  EXPECT_GT(stat("turkeys pecks"), 0u);
  EXPECT_GT(testing::greenSpread(shown), 0.05) << "field and birds, not a uniform picture";
  EXPECT_TRUE(testing::writeLinearPng(folder_.file("turkeys.png"), kWidth, kHeight, shown));
  std::printf("grab: %s\n", folder_.file("turkeys.png").c_str());
}

TEST_F(TurkeysGpuTest, MusicMovesTheFlockThatSilenceLeavesStanding) {
  Picture music;
  for (int n = 0; n < 40; ++n) music = frame(true);
  const Picture again = frame(true);
  // The birds walk where their poses put them: the picture changes inside their boxes on the screen (about 0.018)
  // while the kept field around them changes far less (about 0.0024); a flock that stands changes neither.
  const std::vector<testing::ClipBox> before = birdBoxes();
  Picture later = again;
  for (int n = 0; n < 6; ++n) later = frame(true);
  std::vector<testing::ClipBox> boxes = birdBoxes();
  boxes.insert(boxes.end(), before.begin(), before.end());
  const auto [amongBirds, around] = differenceInAndOut(again, later, boxes);
  EXPECT_GT(amongBirds, 0.008) << "birds walk between frames of music";
  EXPECT_GT(amongBirds, 4 * around) << "and the change is theirs";

  std::unique_ptr<TurkeysEffect> quiet = std::make_unique<TurkeysEffect>();
  EffectContext context;
  context.device = device_;
  ASSERT_TRUE(quiet->create(context));
  effect_.swap(quiet);
  number_ = 0;
  Picture silence;
  for (int n = 0; n < 41; ++n) silence = frame(false);
  EXPECT_GT(testing::meanDifference(again, silence), 1e-4) << "the same frame with music and in silence";
}

TEST_F(TurkeysGpuTest, AResizedPictureBakesANewFieldWhileTheOldOneShows) {
  for (int n = 0; n < 17; ++n) frame(true);
  ASSERT_EQ(stat("turkeys fields drawn"), 1u);
  // Away and back: each new picture is baked from its first band, whatever address it was given.
  frame(true, kWidth / 2, kHeight / 2);
  EXPECT_EQ(effect_->bandsDrawn(), 1);
  EXPECT_EQ(effect_->bakeProgress().state, 0) << "the old field still shows, stretched";
  frame(true);
  EXPECT_EQ(effect_->bandsDrawn(), 1);
  for (int n = 0; n < 15; ++n) frame(true);
  EXPECT_EQ(stat("turkeys fields drawn"), 2u);
}

TEST(TurkeysCreate, RefusesWithoutADevice) {
  TurkeysEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
}

}  // namespace
}  // namespace lum
