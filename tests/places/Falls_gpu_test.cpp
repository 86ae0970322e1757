// The Falls on the software graphics at 320×180 with a narrow sheet of 16 columns: its reflections are traced,
// its picture is not uniform and differs with music from silence; spray rises over its foot once the water has
// landed; the rock's end is a rock's, not a slab's straight edge; the stone is not smeared into lines; the run-out
// has no dark specks with music and is lit in silence; a frame grab reaches its file of tight rows,
// asked once for each advanced-frame count even while paused frames keep the count still; and graphics without
// ray queries refuse it with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol3/falls/CascadeEffect.h"
#include "render/ComputeFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "render/vulkan/TracedScene.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class FallsGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    environment_.set("LUM_CASCADE_COLUMNS", "16");
    environment_.set("LUM_SKETCH_DIR", sketches_.path());
    context_.device = device_;
    context_.size = {kWidth, kHeight};
    context_.launch = 3;
  }

  void TearDown() override {
    if (device_) device().attachStructures(nullptr);
    screen_.reset();
    maker_.reset();
    ComputeDeviceTest::TearDown();
  }

  void traceRays() {
    maker_ = vulkan::makeStructureMaker(device());
    device().attachStructures(maker_.get());
  }

  testing::LinearPicture frame(CascadeEffect& effect, double dt, bool loud, bool paused = false) {
    wave_.assign(128, 0.0f);
    for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = loud ? (i % 8 < 4 ? 0.6f : -0.6f) : 0.0f;
    bands_.assign(FrameUniforms::bandCount, 0.0f);
    for (std::size_t i = 0; i < bands_.size(); ++i) bands_[i] = loud ? 0.2f + 0.6f * float(i % 7) / 7.0f : 0.0f;
    Hearing hearing;
    hearing.wave = wave_;
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.dt = dt;
    hearing.paused = paused;
    hearing.beats = loud ? seconds_ * 2.0 : 0.0;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = float(kWidth) / kHeight;
    hearing.heard = &heard_;
    seconds_ += dt;
    effect.hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, effect, *screen_, {kWidth, kHeight},
                                        [&] { return effect.surface().get(); }));
    return readHalves(*screen_);
  }

  // Where a point of the Falls lands on the picture, from -1 to 1 across.
  static std::array<float, 2> clipOf(const CascadeUniforms& block, const std::array<float, 3>& at) {
    const std::array<float, 4> point = {at[0], at[1], at[2], 1.0f};
    std::array<float, 4> clip{};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) clip[row] += block.viewProjection[column * 4 + row] * point[column];
    }
    EXPECT_GT(clip[3], 0.0f);
    return {clip[0] / clip[3], clip[1] / clip[3]};
  }

  // The pixel square of 2 × `half` + 1 a side around where `at` lands, as brightness, row after row.
  static std::vector<float> squareAround(const testing::LinearPicture& shown, const CascadeUniforms& block,
                                         const std::array<float, 3>& at, int half) {
    const std::array<float, 2> clip = clipOf(block, at);
    const int middleX = int((clip[0] * 0.5f + 0.5f) * float(kWidth));
    const int middleY = int((0.5f - clip[1] * 0.5f) * float(kHeight));
    std::vector<float> square;
    for (int y = middleY - half; y <= middleY + half; ++y) {
      for (int x = middleX - half; x <= middleX + half; ++x) {
        const std::size_t i = (std::size_t(std::clamp(y, 0, int(kHeight) - 1)) * kWidth +
                               std::size_t(std::clamp(x, 0, int(kWidth) - 1))) * 4;
        square.push_back(shown[i] + shown[i + 1] + shown[i + 2]);
      }
    }
    return square;
  }

  std::unique_ptr<vulkan::StructureMaker> maker_;
  std::shared_ptr<RenderTarget> screen_;
  testing::TempFolder sketches_;
  testing::ScopedEnvironment environment_;
  EffectContext context_;
  Heard heard_{};
  std::vector<float> wave_;
  std::vector<float> bands_;
  double seconds_ = 0;
};

TEST_F(FallsGpuTest, TheWaterFallsTracedAndTheMusicShapesIt) {
  traceRays();
  CascadeEffect loud, quiet;
  ASSERT_TRUE(loud.create(context_)) << said();
  ASSERT_TRUE(quiet.create(context_)) << said();
  EXPECT_TRUE(loud.traced());
  testing::LinearPicture withMusic, inSilence;
  for (int n = 0; n < 10; ++n) {
    withMusic = frame(loud, 1 / 8.0, true);
    inSilence = frame(quiet, 1 / 8.0, false);
  }
  EXPECT_TRUE(loud.passes()->tracedLastFrame());
  EXPECT_GT(testing::lumaSpread(inSilence), 0.05) << "sky, rock and water are not one colour";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 1e-3);
  EXPECT_GT(loud.uniforms().lipZ, quiet.uniforms().lipZ) << "beats push the lip forward";
}

// Spray hangs over the foot of the falls once the first water has come down: seen past the sheet's far edge, a
// man's height over the bend, the picture is hazed lighter than it was before the water landed.
TEST_F(FallsGpuTest, SprayRisesOverTheFootOnceTheWaterLands) {
  traceRays();
  CascadeEffect falls;
  ASSERT_TRUE(falls.create(context_)) << said();
  testing::LinearPicture picture;
  for (int n = 0; n < 3; ++n) picture = frame(falls, 1 / 8.0, false);
  const CascadeUniforms& block = falls.uniforms();
  const std::array<float, 2> clip = clipOf(block, {-(block.halfWidth + 0.9f), 1.5f, block.bendEndZ});
  const auto lightAt = [&](const testing::LinearPicture& shown) {
    return testing::brightness(testing::pixelAtClip(shown, kWidth, kHeight, clip[0], clip[1]));
  };
  const float dry = lightAt(picture);
  for (int n = 0; n < 24; ++n) picture = frame(falls, 1 / 8.0, false);
  EXPECT_GT(lightAt(picture), dry + 0.05f) << "before the water landed " << dry;
}

// The rock's left end seen against the sky: the same falls drawn in clay and in stone differs only where the rock
// and the floor are, so each row's first differing pixel is where the rock begins. A slab cut square ends in a
// straight edge down the rows; a rock's end does not.
TEST_F(FallsGpuTest, TheRocksEndIsNotAStraightEdge) {
  traceRays();
  CascadeEffect stone;
  ASSERT_TRUE(stone.create(context_)) << said();
  environment_.set("LUM_CASCADE_CLAY", "1");
  CascadeEffect clay;
  ASSERT_TRUE(clay.create(context_)) << said();
  testing::LinearPicture inStone, inClay;
  for (int n = 0; n < 3; ++n) {
    inStone = frame(stone, 1 / 8.0, false);
    inClay = frame(clay, 1 / 8.0, false);
  }
  std::vector<double> rows, starts;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth / 2; ++x) {
      const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
      const float apart = std::fabs(inStone[at] - inClay[at]) + std::fabs(inStone[at + 1] - inClay[at + 1]) +
                          std::fabs(inStone[at + 2] - inClay[at + 2]);
      if (apart <= 0.01f) continue;
      // Rows where the floor reaches the picture's edge show no end against the sky.
      if (x > 0) {
        rows.push_back(double(y));
        starts.push_back(double(x));
      }
      break;
    }
  }
  ASSERT_GE(rows.size(), 10u) << "the rock's end is seen against the sky over some rows";
  // The most rows running on, one under another, whose ends stay within 4 pixels of each other: a slab's cut end
  // stands straight over a third of the picture.
  std::size_t straight = 0;
  for (std::size_t first = 0; first < rows.size(); ++first) {
    double least = starts[first], most = starts[first];
    std::size_t last = first;
    while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1 &&
           std::max(most, starts[last + 1]) - std::min(least, starts[last + 1]) <= 4) {
      ++last;
      least = std::min(least, starts[last]);
      most = std::max(most, starts[last]);
    }
    straight = std::max(straight, last - first + 1);
  }
  EXPECT_LT(straight, std::size_t(kHeight / 8)) << "the rock's end stands straight over " << straight << " rows";
}

// The stone's tile repeats, with its levels, over the whole rock and floor. Clamped at its edges and sampled
// without its levels, it smears into lines of one colour along the rock left of the water and across the floor,
// and glitters from grain to grain over the floor. So, sampled on a grid of points a hand apart, the stone changes
// across the lines' way less than twice as much as along it, and by no more than the beds and cracks account for.
TEST_F(FallsGpuTest, TheStoneIsNotDrawnOutIntoLines) {
  traceRays();
  CascadeEffect falls;
  ASSERT_TRUE(falls.create(context_)) << said();
  testing::LinearPicture shown;
  for (int n = 0; n < 3; ++n) shown = frame(falls, 1 / 8.0, false);
  const CascadeUniforms& block = falls.uniforms();
  const struct {
    const char* where;
    std::array<float, 3> middle, across;
  } cases[] = {{"the floor left of the run-out", {-block.halfWidth - 4.0f, 0.0f, block.bendEndZ}, {0, 0, 1}},
               {"the rock's face left of the water", {-block.halfWidth - 2.0f, 0.5f * block.height, 0.5f}, {0, 1, 0}}};
  constexpr int kSteps = 12;
  constexpr float kStep = 0.2f;
  for (const auto& c : cases) {
    const auto lightAt = [&](int i, int j) {
      const float u = float(i - kSteps / 2) * kStep, v = float(j - kSteps / 2) * kStep;
      const std::array<float, 2> clip = clipOf(block, {c.middle[0] + u + v * c.across[0], c.middle[1] + v * c.across[1],
                                                       c.middle[2] + v * c.across[2]});
      return testing::brightness(testing::pixelAtClip(shown, kWidth, kHeight, clip[0], clip[1]));
    };
    double along = 0, across = 0;
    for (int i = 0; i < kSteps; ++i) {
      for (int j = 0; j < kSteps; ++j) {
        along += std::fabs(lightAt(i + 1, j) - lightAt(i, j));
        across += std::fabs(lightAt(i, j + 1) - lightAt(i, j));
      }
    }
    EXPECT_LT(across, 2.0 * along) << c.where << ": " << across << " across the lines' way, " << along
                                   << " along it";
    EXPECT_LT(across, 3.5) << c.where;
  }
}

// With music the water swells out on the floor and folds here and there; the run-out shows no specks much darker
// than the water round them.
TEST_F(FallsGpuTest, TheRunOutHasNoDarkSpecks) {
  traceRays();
  environment_.set("LUM_CASCADE_COLUMNS", "128");
  CascadeEffect falls;
  ASSERT_TRUE(falls.create(context_)) << said();
  testing::LinearPicture shown;
  for (int n = 0; n < 32; ++n) shown = frame(falls, 1 / 8.0, true);
  const CascadeUniforms& block = falls.uniforms();
  constexpr int kHalf = 12;
  const int side = 2 * kHalf + 1;
  int specks = 0;
  for (const float along : {3.0f, 6.0f}) {
    const std::vector<float> square = squareAround(shown, block, {0.0f, 0.3f, block.bendEndZ + along}, kHalf);
    for (int y = 1; y + 1 < side; ++y) {
      for (int x = 1; x + 1 < side; ++x) {
        std::vector<float> round;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) round.push_back(square[(y + dy) * side + x + dx]);
          }
        }
        std::nth_element(round.begin(), round.begin() + 4, round.end());
        if (square[y * side + x] < 0.5f * round[4]) ++specks;
      }
    }
  }
  EXPECT_EQ(specks, 0);
}

// In silence the water still pours and runs out across the floor, and reads as water there: lit and clear over
// the stone, not a dark road.
TEST_F(FallsGpuTest, TheRunOutIsLitInSilence) {
  traceRays();
  CascadeEffect falls;
  ASSERT_TRUE(falls.create(context_)) << said();
  testing::LinearPicture shown;
  for (int n = 0; n < 32; ++n) shown = frame(falls, 1 / 8.0, false);
  const CascadeUniforms& block = falls.uniforms();
  for (const float along : {4.0f, 7.0f}) {
    const std::vector<float> square = squareAround(shown, block, {0.0f, 0.3f, block.bendEndZ + along}, 6);
    double sum = 0;
    for (const float light : square) sum += light;
    EXPECT_GT(sum / double(square.size()), 0.1) << along << " metres out from the bend";
  }
}

TEST_F(FallsGpuTest, AGrabIsWrittenInTightRowsOnceForEachCountReached) {
  traceRays();
  environment_.set("LUM_CASCADE_GRAB_AT", "2");
  CascadeEffect falls;
  ASSERT_TRUE(falls.create(context_)) << said();
  const std::string capture = sketches_.file("capture.rgbaf");
  // Two frames advance the count to 2; paused frames then keep it there while the grab is asked and written.
  for (int n = 0; n < 2; ++n) frame(falls, 1 / 8.0, true);
  for (int n = 0; n < 3; ++n) frame(falls, 1 / 8.0, true, true);
  const std::string written = testing::readFile(capture);
  ASSERT_EQ(written.size(), 8u + kWidth * kHeight * 8u);
  EXPECT_EQ(written.substr(0, 8), std::string("\x40\x01\0\0\xb4\0\0\0", 8)) << "320 by 180";
  // Further paused frames must not ask for the same count's grab again.
  std::remove(capture.c_str());
  for (int n = 0; n < 4; ++n) frame(falls, 1 / 8.0, true, true);
  EXPECT_FALSE(testing::exists(capture));
  // The grab command asks for one at once, paused or not.
  EXPECT_TRUE(falls.command(9, 0).handled);
  for (int n = 0; n < 3; ++n) frame(falls, 0.0, false, true);
  EXPECT_TRUE(testing::exists(capture));
}

TEST_F(FallsGpuTest, PassesClampTheirSizesAndTheLastDropIsTheLastRecord) {
  traceRays();
  struct Case {
    std::uint32_t columns, ranks, madeColumns, madeRanks;
  };
  for (const Case& c : std::vector<Case>{{1, 600, 2, 512}, {1000, 3, 384, 3}}) {
    SCOPED_TRACE(c.columns);
    std::unique_ptr<CascadePasses> passes = CascadePasses::create(*device_, nullptr, c.columns, c.ranks);
    ASSERT_TRUE(passes) << said();
    EXPECT_EQ(passes->columns(), c.madeColumns);
    EXPECT_EQ(passes->ranks(), c.madeRanks);
    // The last rank born, read back: its last column left from the lip's right end at its birth time.
    CascadeUniforms rank;
    rank.columns = passes->columns();
    rank.ranks = passes->ranks();
    rank.newestRank = rank.ranks - 1;
    rank.time = 12.5f;
    rank.bandLift = 0;
    const std::vector<float> levels(rank.columns, 0.5f);
    ASSERT_TRUE(device_->runNow([&](FramePasses& frame) {
      passes->emitRank(frame, rank, levels.data());
      passes->readBackDrops(frame);
    }));
    std::array<float, 8> drop{};
    ASSERT_TRUE(passes->dropAt(rank.ranks - 1, rank.columns - 1, drop));
    EXPECT_FLOAT_EQ(drop[0], rank.halfWidth);
    EXPECT_FLOAT_EQ(drop[1], rank.lipY);
    EXPECT_FLOAT_EQ(drop[3], rank.speed);
    EXPECT_FLOAT_EQ(drop[4], 12.5f);
    EXPECT_FALSE(passes->dropAt(rank.ranks, 0, drop));
    EXPECT_FALSE(passes->dropAt(0, rank.columns, drop));
  }
}

TEST_F(FallsGpuTest, TheDepthFollowsThePicturesSize) {
  traceRays();
  CascadeEffect falls;
  ASSERT_TRUE(falls.create(context_)) << said();
  frame(falls, 1 / 8.0, true);
  const RenderTarget* first = falls.passes()->depthAttachment().get();
  ASSERT_NE(first, nullptr);
  frame(falls, 1 / 8.0, true);
  EXPECT_EQ(falls.passes()->depthAttachment().get(), first) << "an unchanged size keeps it";
  Hearing smaller;
  smaller.dt = 1 / 8.0;
  smaller.width = 160;
  smaller.height = 90;
  smaller.aspect = 16.0f / 9.0f;
  falls.hear(smaller);
  EXPECT_TRUE(testing::drawPlaceFrame(*device_, falls, *screen_, {kWidth, kHeight},
                                      [&] { return falls.surface().get(); }));
  ASSERT_TRUE(falls.passes()->depthAttachment());
  EXPECT_EQ(falls.passes()->depthAttachment()->description().width, 160u);
  EXPECT_EQ(falls.passes()->depthAttachment()->description().height, 90u);
}

// On the processor the falls is drawn at no more than 544 by 306's pixels, its depth with it, and the compose
// stretches that picture over the screen.
TEST_F(FallsGpuTest, OnTheProcessorThePictureIsDrawnAt544By306AndStretched) {
  traceRays();
  context_.tier.processor = true;
  CascadeEffect falls;
  ASSERT_TRUE(falls.create(context_)) << said();
  const struct {
    PixelSize heard, drawn;
  } cases[] = {{{1280, 720}, {544, 306}}, {{160, 90}, {160, 90}}};
  for (const auto& c : cases) {
    Hearing hearing;
    hearing.dt = 1 / 8.0;
    hearing.width = c.heard.width;
    hearing.height = c.heard.height;
    hearing.aspect = 16.0f / 9.0f;
    falls.hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, falls, *screen_, {kWidth, kHeight},
                                        [&] { return falls.surface().get(); }));
    ASSERT_TRUE(falls.surface() && falls.passes()->depthAttachment());
    EXPECT_EQ(falls.surface()->description().width, c.drawn.width) << c.heard.width;
    EXPECT_EQ(falls.surface()->description().height, c.drawn.height) << c.heard.width;
    EXPECT_EQ(falls.passes()->depthAttachment()->description().width, c.drawn.width) << c.heard.width;
    EXPECT_GT(testing::lumaSpread(readHalves(*screen_)), 0.05) << "sky, rock and water over the whole screen";
  }
}

TEST_F(FallsGpuTest, GraphicsWithoutRayQueriesRefuseTheFallsSayingWhy) {
  CascadeEffect falls;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(falls.create(context_));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("could not make one (they have no ray queries), so the falls cannot be drawn here."),
            std::string::npos)
      << log;
  EXPECT_EQ(falls.passes(), nullptr);
}

}  // namespace
}  // namespace lum
