// Murmur on the software graphics: a small flock counted, sorted and stepped by its kernels, splatted and
// composed over the dusk onto a 320×180 picture, read back and measured, with music and in silence; on a device
// that draws with the processor, the flock made for the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "hearing/Hearing.h"
#include "effect/MachineTier.h"
#include "places/vol2/MurmurEffect.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/Rightsizer.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
// Enough birds that the grid's 1,365 cells take two scan blocks.
constexpr std::uint32_t kBirds = 3000;

struct BirdRecord {
  float x, y, vx, vy, phase, side, tone, spare;
};
static_assert(sizeof(BirdRecord) == 32);

MurmurSettings fewBirds() {
  MurmurSettings settings;
  settings.birds = kBirds;
  return settings;
}

class MurmurGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    ComputeDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    depthOff_ = device_->createDepthState(false, false);
    context_.device = device_;
    context_.size = {kWidth, kHeight};
    context_.launch = 5;
    bands_.fill(0.0f);
    wave_.assign(512, 0.0f);
  }

  void TearDown() override {
    screen_.reset();
    depthOff_.reset();
    ComputeDeviceTest::TearDown();
  }

  std::unique_ptr<MurmurEffect> opened(const MurmurSettings& settings = fewBirds()) {
    auto effect = std::make_unique<MurmurEffect>(settings);
    ::testing::internal::CaptureStderr();
    const bool made = effect->create(context_);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made) << said << this->said();
    EXPECT_NE(said.find("3000 birds in one murmuration (LUM_MURMUR_PARTICLES), room for 3000."), std::string::npos)
        << said;
    return made ? std::move(effect) : nullptr;
  }

  // Frame n of a run at 30 frames a second, heard with music (two beats a second, an onset and a kick on each,
  // loud low bands) or in silence, then drawn; answers the screen picture.
  testing::LinearPicture frame(MurmurEffect& effect, int n, bool music, bool paused = false, double dt = 1 / 30.0) {
    const double seconds = n * dt;
    std::fill(wave_.begin(), wave_.end(), 0.0f);
    bands_.fill(0.0f);
    Hearing hearing;
    if (music) {
      for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = 0.7f * float(std::sin(0.05 * double(i) + n));
      for (std::size_t b = 0; b < bands_.size(); ++b) bands_[b] = b < 40 ? 0.3f : 0.05f;
      hearing.beats = 2 * seconds;
      hearing.tempo = 120;
      hearing.onset = hearing.kick = n % 15 == 0;
    }
    hearing.wave = wave_;
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.dt = dt;
    hearing.seconds = seconds;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = float(kWidth) / kHeight;
    hearing.paused = paused;
    effect.hear(hearing);
    EXPECT_TRUE(draw(effect));
    return readHalves(*screen_);
  }

  // The effect's passes, then its screen pass, which samples both the flock picture and the backdrop.
  bool draw(MurmurEffect& effect) {
    screenPass_.label = "the screen";
    screenPass_.colorAttachments = {{screen_.get(), LoadAction::Clear, StoreAction::Store}};
    screenPass_.reads = {effect.flockTarget().get(), effect.backdropTarget().get()};
    drawing_ = &effect;
    drawn_ = false;
    const bool ran = device_->runNow([this](FramePasses& passes) {
      drawing_->encode(FrameEncoder{nullptr, {kWidth, kHeight}, &passes});
      std::unique_ptr<PassScope> scope = passes.renderPass(screenPass_);
      if (!scope) return;
      drawing_->drawToScreen(ScreenDraw{scope.get(), depthOff_, nullptr, nullptr, {kWidth, kHeight}});
      drawn_ = true;
    });
    return ran && drawn_;
  }

  std::vector<BirdRecord> birdsOf(const std::shared_ptr<Buffer>& buffer, std::uint32_t count) {
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) { back = passes.readBack(*buffer); }));
    std::vector<BirdRecord> birds(count);
    if (!back || !back->ready || back->bytes.size() < count * sizeof(BirdRecord)) {
      ADD_FAILURE() << "no birds came back";
      return {};
    }
    std::memcpy(birds.data(), back->bytes.data(), count * sizeof(BirdRecord));
    return birds;
  }

  PassDescription screenPass_;
  MurmurEffect* drawing_ = nullptr;
  bool drawn_ = false;
  std::shared_ptr<RenderTarget> screen_;
  std::shared_ptr<DepthState> depthOff_;
  EffectContext context_;
  std::array<float, 192> bands_{};
  std::vector<float> wave_;
};

TEST_F(MurmurGpuTest, TheSortKeepsEveryBirdAndOrdersThemByCell) {
  std::unique_ptr<MurmurEffect> effect = opened();
  ASSERT_TRUE(effect);
  // Paused on the first frame: the birds are seeded and sorted, and the rules, with no time, move none.
  frame(*effect, 0, false, true);
  const MurmurPasses& passes = *effect->passes();
  ASSERT_TRUE(passes.seeded());
  ASSERT_EQ(passes.current(), 1u) << "the sorted birds are current";
  const std::vector<BirdRecord> seeded = birdsOf(passes.birds(0), kBirds);
  const std::vector<BirdRecord> sorted = birdsOf(passes.birds(1), kBirds);
  ASSERT_EQ(sorted.size(), kBirds);
  const MurmurParams& params = effect->params();
  ASSERT_GT(params.columns * params.rows, 1024u) << "two scan blocks";
  const auto cellOf = [&](const BirdRecord& bird) {
    const auto along = [&](float at, float half, std::uint32_t count) {
      const int cell = int(std::floor((at + half) / params.cell));
      return std::uint32_t(std::clamp(cell, 0, int(count) - 1));
    };
    return along(bird.y, params.halfHeight, params.rows) * params.columns +
           along(bird.x, params.halfWidth, params.columns);
  };
  std::uint32_t cellsUsed = 1;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    ASSERT_LE(cellOf(sorted[i - 1]), cellOf(sorted[i])) << "bird " << i;
    cellsUsed += cellOf(sorted[i - 1]) != cellOf(sorted[i]);
  }
  EXPECT_GT(cellsUsed, 10u) << "the seeded flock spreads over many cells";
  const auto byPlace = [](const BirdRecord& a, const BirdRecord& b) {
    return std::tie(a.x, a.y, a.phase) < std::tie(b.x, b.y, b.phase);
  };
  std::vector<BirdRecord> before = seeded, after = sorted;
  std::sort(before.begin(), before.end(), byPlace);
  std::sort(after.begin(), after.end(), byPlace);
  for (std::size_t i = 0; i < before.size(); ++i) {
    ASSERT_EQ(std::memcmp(&before[i], &after[i], sizeof(BirdRecord)), 0) << "every bird sorted once, bird " << i;
  }
  EXPECT_GT(before.back().tone, 0.0f) << "the seed wrote every bird";
}

TEST_F(MurmurGpuTest, ADarkFlockFliesAgainstTheDuskAndAnswersTheMusic) {
  std::unique_ptr<MurmurEffect> loud = opened();
  std::unique_ptr<MurmurEffect> quiet = opened();
  ASSERT_TRUE(loud && quiet);
  testing::LinearPicture music, silence, earlier;
  for (int n = 0; n < 24; ++n) {
    music = frame(*loud, n, true);
    silence = frame(*quiet, n, false);
    if (n == 6) earlier = silence;
  }
  ASSERT_EQ(music.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_GT(testing::lumaSpread(silence), 0.2) << "not near uniform";
  EXPECT_GT(testing::meanDifference(music, silence), 1e-3) << "music and silence at the same frame";
  EXPECT_GT(testing::meanDifference(silence, earlier), 1e-3) << "the flock moves";

  // Where the flock picture is dark the screen is near black; the open sky about it stays lit.
  const std::vector<float> flock = readHalves(*quiet->flockTarget());
  const std::uint32_t flockWidth = quiet->flockTarget()->description().width;
  double birdLight = 0, skyLight = 0;
  std::size_t birdPixels = 0, skyPixels = 0;
  for (std::uint32_t y = 0; y < kHeight * 6 / 10; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const float hidden = flock[(std::size_t(y / 2) * flockWidth + x / 2) * 4 + 3];
      const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
      const double light = silence[at] + silence[at + 1] + silence[at + 2];
      if (hidden > 0.8f) {
        birdLight += light;
        ++birdPixels;
      } else if (hidden == 0.0f) {
        skyLight += light;
        ++skyPixels;
      }
    }
  }
  ASSERT_GT(birdPixels, 200u) << "a flock, not a scatter";
  ASSERT_GT(skyPixels, birdPixels) << "a shape in the sky, not a sky of birds";
  EXPECT_LT(birdLight / double(birdPixels), 0.25 * skyLight / double(skyPixels));
}

// The mean of red, green and blue over one row of the picture.
double rowLight(const testing::LinearPicture& picture, std::uint32_t row) {
  double sum = 0;
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    const std::size_t at = (std::size_t(row) * kWidth + x) * 4;
    sum += picture[at] + picture[at + 1] + picture[at + 2];
  }
  return sum / (3.0 * kWidth);
}

// The water at the foot of the dark far shore mirrors it: just under the waterline (row 126 of 180) the water is
// dark like the hills, and only a little further out does it take the bright glow of the sky; a bright water
// starting straight under the shore is a hard cut.
TEST_F(MurmurGpuTest, TheWaterMirrorsTheShoreAtTheWaterline) {
  std::unique_ptr<MurmurEffect> effect = opened();
  ASSERT_TRUE(effect);
  testing::LinearPicture picture;
  for (int n = 0; n < 2; ++n) picture = frame(*effect, n, false);
  ASSERT_EQ(picture.size(), std::size_t(kWidth) * kHeight * 4);
  const double waterline = rowLight(picture, 127);
  const double further = rowLight(picture, 136);
  EXPECT_LT(waterline, 0.6 * further) << "the hills' reflection under the shore";
  EXPECT_GT(further, 0.1) << "the open water beyond it holds the sky's glow";
}

// On a device that draws with the processor the place keeps the flock made for the processor instead of taking
// the rightsizer's lowest rung, several times larger, and the flock darkens the sky from the first frames.
TEST_F(MurmurGpuTest, AProcessorFliesTheFlockMadeForItFromTheFirstFrames) {
  struct LowestRungs {
    LowestRungs() { setLowestRungsOnly(true); }
    ~LowestRungs() { setLowestRungsOnly(false); }
  } lowestRungs;
  context_.tier = {MachineTier::modest, true};
  MurmurEffect effect{MurmurSettings{}};
  ::testing::internal::CaptureStderr();
  const bool made = effect.create(context_);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(made) << said;
  for (int n = 0; n < 4; ++n) frame(effect, n, false);
  EXPECT_EQ(effect.birds(), MurmurEffect::kProcessorBirds);
  const std::vector<float> flock = readHalves(*effect.flockTarget());
  std::size_t birdPixels = 0;
  for (std::size_t at = 3; at < flock.size(); at += 4) birdPixels += flock[at] > 0.8f ? 1 : 0;
  EXPECT_GT(birdPixels, 100u) << "a flock in the sky already";
}

TEST_F(MurmurGpuTest, APauseHoldsTheStoryAndTheRulesWhileTheFlockIsStillDrawn) {
  std::unique_ptr<MurmurEffect> effect = opened();
  ASSERT_TRUE(effect);
  for (int n = 0; n < 6; ++n) frame(*effect, n, true);
  const double clock = effect->clock();
  const testing::LinearPicture first = frame(*effect, 6, true, true);
  EXPECT_FALSE(effect->stepDue());
  EXPECT_EQ(effect->params().stepDt, 0.0f);
  const testing::LinearPicture second = frame(*effect, 7, true, true);
  EXPECT_EQ(effect->clock(), clock);
  EXPECT_EQ(testing::meanDifference(first, second), 0.0) << "nothing moves while paused";
  const std::vector<float> flock = readHalves(*effect->flockTarget());
  float darkest = 0;
  for (std::size_t i = 3; i < flock.size(); i += 4) darkest = std::max(darkest, flock[i]);
  EXPECT_GT(darkest, 0.9f) << "the birds are still splatted and resolved";
}

TEST_F(MurmurGpuTest, TheRulesStepAtTheirOwnRateWithAtMostAFifteenthOfASecond) {
  struct Case {
    double hz, dt;
    bool everyFrame;
    float stepDt;
  };
  for (const Case c : {Case{240, 1 / 60.0, true, 1 / 60.0f}, Case{30, 1 / 60.0, false, 1 / 30.0f},
                       Case{240, 0.5, true, 1 / 15.0f}}) {
    MurmurSettings settings = fewBirds();
    settings.stepHz = c.hz;
    std::unique_ptr<MurmurEffect> effect = opened(settings);
    ASSERT_TRUE(effect);
    frame(*effect, 0, false, false, c.dt);
    int steps = 0;
    for (int n = 1; n <= 4; ++n) {
      frame(*effect, n, false, false, c.dt);
      if (!effect->stepDue()) continue;
      ++steps;
      EXPECT_NEAR(effect->params().stepDt, c.stepDt, 1e-6) << c.hz << " Hz, frame " << n;
    }
    EXPECT_EQ(steps, c.everyFrame ? 4 : 2) << c.hz << " Hz at " << c.dt << " s a frame";
  }
}

TEST_F(MurmurGpuTest, TheRoomIsClampedAndTheCountFliesWithinIt) {
  struct Case {
    std::uint32_t asked, room;
  };
  for (const Case c : {Case{0, 1}, Case{2000000, 1048576}}) {
    std::unique_ptr<MurmurPasses> passes = MurmurPasses::create(*device_, c.asked);
    ASSERT_TRUE(passes) << said();
    EXPECT_EQ(passes->room(), c.room);
    EXPECT_EQ(passes->flown(), c.room);
  }
  std::unique_ptr<MurmurPasses> passes = MurmurPasses::create(*device_, 500);
  ASSERT_TRUE(passes);
  struct Count {
    std::uint32_t asked, flown;
  };
  for (const Count c : {Count{0, 500}, Count{501, 500}, Count{120, 120}, Count{500, 500}}) {
    EXPECT_EQ(passes->setCount(c.asked), 500u);
    EXPECT_EQ(passes->flown(), c.flown) << c.asked;
  }
}

}  // namespace
}  // namespace lum
