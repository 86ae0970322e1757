// Dancing drawn on the software graphics at 320×180: it bakes its eight shoes and says so, brings a band onto the
// floor to music while silence leaves it to a stroller, stands still while paused, follows a change of the
// picture's size; its passes draw each upload once, ink only inside the rectangles they are given, and shade the
// floor where a boot stands between it and the light.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "places/PlaceScreenTest.h"
#include "places/vol2/FeetEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
constexpr double kStep = 0.1;         // seconds a frame
constexpr double kBeatsAFrame = 0.2;  // 120 beats a minute

class DancingGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  DancingGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    context_.launch = 5;
  }

  std::unique_ptr<FeetEffect> open(std::string& said) { return openPlace<FeetEffect>(said); }

  // Frame `n` heard (with music: a loud wave and a kick on every beat) and drawn; the screen read back.
  testing::LinearPicture frame(FeetEffect& effect, int n, bool music, bool paused = false,
                               PixelSize size = {kWidth, kHeight}) {
    wave_.assign(256, 0.0f);
    if (music) {
      for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = 0.4f * std::sin(0.05f * float(i));
    }
    Hearing hearing;
    hearing.wave = wave_;
    hearing.beats = n * kBeatsAFrame;
    hearing.kick = music && n % 5 == 0;
    hearing.dt = kStep;
    hearing.seconds = n * kStep;
    hearing.paused = paused;
    hearing.width = size.width;
    hearing.height = size.height;
    hearing.aspect = float(size.width) / float(size.height);
    effect.hear(hearing);
    return drawAndRead(effect, [&] { return effect.picture().get(); });
  }

  std::vector<float> wave_;
};

TEST_F(DancingGpuTest, TheShoesAreBakedAndABandGathersToMusicAlone) {
  std::string said;
  std::unique_ptr<FeetEffect> music = open(said);
  ASSERT_TRUE(music);
  const std::regex baked(
      "FeetPasses 1\\.0: the shoes baked in [0-9]+\\.[0-9]{2} s: military boot ([0-9]+), cowboy boot ([0-9]+), "
      "character shoe ([0-9]+), western dress boot ([0-9]+), oxford ([0-9]+), clown shoes ([0-9]+), sneaker "
      "([0-9]+), spats ([0-9]+), triangles\\.\n");
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(said, counts, baked)) << said;
  for (std::size_t kind = 1; kind <= 8; ++kind) EXPECT_GT(std::stoul(counts[kind].str()), 1000u) << kind;
  std::unique_ptr<FeetEffect> silence = open(said);
  ASSERT_TRUE(silence);

  testing::LinearPicture withMusic, inSilence;
  for (int n = 1; n <= 14; ++n) {
    withMusic = frame(*music, n, true);
    inSilence = frame(*silence, n, false);
  }
  EXPECT_GE(statistic(*music, "shoes"), 6.0) << "the band's members walking on";
  EXPECT_LE(statistic(*silence, "shoes"), 4.0) << "a stroller or two, no band";
  EXPECT_GE(statistic(*music, "ink_rects"), 1.0);
  EXPECT_DOUBLE_EQ(statistic(*silence, "level_db"), -120.0) << "silence is clamped, not minus infinity";
  EXPECT_EQ(statistic(*music, "spats_visits"), 0.0) << "the spats come only when the setting lets them";

  EXPECT_GT(testing::greenSpread(inSilence), 0.1) << "boards and curtain, not a flat picture";
  // The band stands in a row across the middle of the far floor, in front of the curtain (0.12 apart there; 0
  // when the dancers do not step); the near boards, where no shoe stands in either, are the same floor in both.
  const testing::ClipBox bandRow{-0.3f, 0.15f, 0.5f, 0.6f}, nearBoards{-1.0f, -1.0f, 1.0f, -0.1f};
  EXPECT_GT(testing::meanDifferenceAtClip(withMusic, inSilence, kWidth, kHeight, bandRow), 0.05)
      << "the band on the floor";
  EXPECT_LT(testing::meanDifferenceAtClip(withMusic, inSilence, kWidth, kHeight, nearBoards), 1e-4);
  if (HasFailure()) {
    testing::writeLinearPng("dancing-music.png", kWidth, kHeight, withMusic);
    testing::writeLinearPng("dancing-silence.png", kWidth, kHeight, inSilence);
  }

  const double clock = music->clock();
  const testing::LinearPicture paused = frame(*music, 15, true, true);
  EXPECT_EQ(music->clock(), clock) << "paused, the clock stands";
  EXPECT_EQ(testing::meanDifference(paused, withMusic), 0.0) << "paused, the frame is drawn again unchanged";
  const testing::LinearPicture resumed = frame(*music, 15, true);
  EXPECT_GT(testing::meanDifferenceAtClip(resumed, withMusic, kWidth, kHeight, bandRow), 0.01)
      << "the shoes step on where they stand (0.058 measured)";
  EXPECT_LT(testing::meanDifferenceAtClip(resumed, withMusic, kWidth, kHeight, nearBoards), 1e-4);

  frame(*silence, 15, false, false, {200, 100});
  EXPECT_EQ(silence->drawSize().width, 200u);
  EXPECT_EQ(silence->drawSize().height, 100u);
  ASSERT_TRUE(silence->picture());
  EXPECT_EQ(silence->picture()->description().width, 200u);
}

// The passes alone, with one cowboy boot standing side-on in the middle of the floor: an upload is drawn once;
// the ink darkens the boot's outline inside its rectangle and nothing outside it; the floor to the boot's left
// lies in its shadow; an empty upload draws the floor alone.
TEST_F(DancingGpuTest, ThePassesInkInsideTheirRectanglesAndShadeTheFloorBesideABoot) {
  std::string said;
  std::unique_ptr<FeetEffect> effect = open(said);
  ASSERT_TRUE(effect);
  frame(*effect, 1, false);
  FeetPasses& passes = *effect->passes();
  const std::shared_ptr<RenderTarget> target = passes.colourTarget();
  ASSERT_TRUE(target);

  FeetShoePose boot;
  boot.x = 0.1f;
  boot.depth = 1.2f;
  boot.kind = 1;
  boot.scale = 1;
  boot.colourA = boot.colourB = boot.colourC = {0.6f, 0.6f, 0.6f};
  FeetFrame prepared;
  prepared.prepare({}, std::span<const FeetShoePose>(&boot, 1), FeetStrand{}, 0, kWidth, kHeight);
  ASSERT_EQ(prepared.inkRects().size(), 1u);
  const FeetInkRect rect = prepared.inkRects()[0];
  const auto draw = [&](std::span<const FeetInstance> instances, std::span<const FeetInkRect> ink) {
    EXPECT_TRUE(passes.upload(instances));
    std::vector<bool> drawn;
    EXPECT_TRUE(device().runNow([&](FramePasses& framePasses) {
      drawn.push_back(passes.encode(framePasses, prepared.uniforms(), ink));
      drawn.push_back(passes.encode(framePasses, prepared.uniforms(), ink));
    }));
    passes.instanceBuffer()->frameCompleted();
    EXPECT_EQ(drawn, (std::vector<bool>{true, false})) << "each upload is drawn once";
    return readHalves(*target);
  };
  const testing::LinearPicture inked = draw(prepared.instances(), prepared.inkRects());
  const testing::LinearPicture plain = draw(prepared.instances(), {});
  const testing::LinearPicture floor = draw({}, {});

  std::size_t darkened = 0, outside = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
      const bool changed = std::fabs(inked[at] - plain[at]) + std::fabs(inked[at + 1] - plain[at + 1]) > 1e-4f;
      const bool inside = x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1;
      if (changed && !inside) ++outside;
      if (changed && inside && inked[at] < plain[at]) ++darkened;
    }
  }
  EXPECT_GT(darkened, 20u) << "the boot's outline";
  EXPECT_EQ(outside, 0u) << "no ink outside the rectangle";

  // The key light comes from the right, so the boot's shadow falls on the floor to its left and behind it.
  std::size_t shaded = 0;
  for (std::uint32_t y = rect.y1 > 30 ? rect.y1 - 30 : 0; y < rect.y1; ++y) {
    for (std::uint32_t x = rect.x0 > 30 ? rect.x0 - 30 : 0; x < rect.x0; ++x) {
      const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
      if (plain[at + 1] < 0.6f * floor[at + 1]) ++shaded;
    }
  }
  EXPECT_GT(shaded, 15u) << "the boot's shadow beside it";
  if (HasFailure()) {
    testing::writeLinearPng("dancing-inked.png", kWidth, kHeight, inked);
    testing::writeLinearPng("dancing-floor.png", kWidth, kHeight, floor);
  }
  EXPECT_EQ(passes.runs().count, (std::array<std::uint32_t, 8>{})) << "an empty upload draws no shoe";
}

}  // namespace
}  // namespace lum
