// The Sea drawn on the software graphics at 320×180: it bakes its five shapes and says so, draws sky over sea,
// launches fish to music and none in silence (the ship, the flock and the buoy go on either way), stands still
// while paused, follows a change of the picture's size, and moves its water by its waves and by its camera alike.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "places/PlaceScreenTest.h"
#include "places/vol2/OceanEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
constexpr double kStep = 0.1;       // seconds a frame
constexpr double kBeatsAFrame = 0.4;  // 240 beats a minute

class SeaGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  SeaGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    context_.launch = 3;
  }

  std::unique_ptr<OceanEffect> open(std::string& said) { return openPlace<OceanEffect>(said); }

  // Frame `n` heard (with music: a loud wave and a kick every fifth frame) and drawn; the screen read back.
  testing::LinearPicture frame(OceanEffect& effect, int n, bool music, bool paused = false,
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
    hearing.paused = paused;
    hearing.width = size.width;
    hearing.height = size.height;
    hearing.aspect = float(size.width) / float(size.height);
    effect.hear(hearing);
    return drawAndRead(effect, [&] { return effect.picture().get(); });
  }

  // The mean of blue less red over a band of rows.
  static double blueOverRed(const testing::LinearPicture& picture, std::uint32_t first, std::uint32_t end) {
    double sum = 0;
    for (std::uint32_t y = first; y < end; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
        sum += picture[at + 2] - picture[at];
      }
    }
    return sum / (double(end - first) * kWidth);
  }

  std::vector<float> wave_;
};

TEST_F(SeaGpuTest, TheSeaBakesItsAnimalsAndLetsThemLeapToMusicAlone) {
  std::string said;
  std::unique_ptr<OceanEffect> music = open(said);
  ASSERT_TRUE(music);
  const std::regex baked(
      "OceanPasses 1\\.0: the animals baked in [0-9]+\\.[0-9]{2} s: fish ([0-9]+), dolphin ([0-9]+), orca ([0-9]+), "
      "cormorant ([0-9]+), buoy ([0-9]+), triangles\\.\n");
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(said, counts, baked)) << said;
  for (std::size_t shape = 1; shape <= 5; ++shape) EXPECT_GT(std::stoul(counts[shape].str()), 100u) << shape;
  std::unique_ptr<OceanEffect> silence = open(said);
  ASSERT_TRUE(silence);

  // The fish launched on beat 4 (frame 10) are in the air a frame later.
  testing::LinearPicture withMusic, inSilence;
  for (int n = 1; n <= 11; ++n) {
    withMusic = frame(*music, n, true);
    inSilence = frame(*silence, n, false);
  }
  EXPECT_GE(statistic(*music, "fish"), 1.0);
  EXPECT_GT(statistic(*music, "in_air"), 7.0) << "fish in the air besides the seven birds";
  EXPECT_GE(statistic(*music, "splashes"), 1.0);
  EXPECT_EQ(statistic(*silence, "fish") + statistic(*silence, "dolphins") + statistic(*silence, "orcas"), 0.0);
  EXPECT_EQ(statistic(*silence, "dives"), 0.0);
  EXPECT_EQ(statistic(*silence, "in_air"), 7.0) << "the flock flies on in silence";
  EXPECT_EQ(statistic(*silence, "ships"), 1.0);

  EXPECT_GT(testing::greenSpread(inSilence), 0.2);
  EXPECT_GT(blueOverRed(inSilence, 0, kHeight / 4), 0.1) << "a blue sky above";
  EXPECT_GT(blueOverRed(inSilence, kHeight * 3 / 4, kHeight), 0.05) << "blue water below";
  std::size_t changed = 0;
  for (std::size_t i = 0; i < withMusic.size(); i += 4) changed += std::fabs(withMusic[i] - inSilence[i]) > 0.03f;
  EXPECT_GT(changed, 10u) << "the leaping fish and their splashes";
  if (HasFailure()) {
    testing::writeLinearPng("sea-music.png", kWidth, kHeight, withMusic);
    testing::writeLinearPng("sea-silence.png", kWidth, kHeight, inSilence);
  }

  const testing::LinearPicture paused = frame(*silence, 12, false, true);
  EXPECT_EQ(testing::meanDifference(paused, inSilence), 0.0) << "paused, the clocks stand still";
  const testing::LinearPicture resumed = frame(*silence, 12, false);
  // The camera glides on over the water below the horizon and its waves run on: there the picture moves by about
  // 0.12 a frame, where a sea whose clocks stand still moves not at all.
  const testing::ClipBox water{-1, -1, 1, 0};
  EXPECT_GT(testing::meanDifferenceAtClip(resumed, inSilence, kWidth, kHeight, water), 0.03) << "the swell moves on";

  frame(*silence, 13, false, false, {200, 100});
  EXPECT_EQ(silence->drawWidth(), 200u);
  EXPECT_EQ(silence->drawHeight(), 100u);
  ASSERT_TRUE(silence->picture());
  EXPECT_EQ(silence->picture()->description().width, 200u);
}

// The water below the horizon moves for two reasons, each enough alone: the waves run on under a camera held
// still, and the camera glides on over waves held still. The passes draw the place's own blocks of two frames
// apart, once with the later frame's wave clock alone and once with the later frame's camera alone.
TEST_F(SeaGpuTest, TheWavesRunOnUnderAStillCameraAndTheCameraGlidesOverStillWaves) {
  std::string said;
  std::unique_ptr<OceanEffect> effect = open(said);
  ASSERT_TRUE(effect);
  frame(*effect, 1, false);
  const OceanUniforms before = effect->uniforms();
  frame(*effect, 2, false);
  const OceanUniforms after = effect->uniforms();
  OceanPasses& passes = *effect->passes();
  const auto drawn = [&](const OceanUniforms& uniforms) {
    EXPECT_TRUE(passes.upload({}, {}));
    EXPECT_TRUE(device().runNow([&](FramePasses& frame) { EXPECT_TRUE(passes.draw(frame, uniforms)); }));
    for (const auto& buffer : passes.updatedBuffers()) buffer->frameCompleted();
    return readHalves(*passes.colourTarget());
  };
  OceanUniforms wavesOn = before;
  wavesOn.time = after.time;
  OceanUniforms glidedOn = after;
  glidedOn.time = before.time;
  const testing::LinearPicture still = drawn(before);
  const testing::ClipBox water{-1, -1, 1, 0};
  EXPECT_EQ(testing::meanDifferenceAtClip(drawn(before), still, kWidth, kHeight, water), 0.0)
      << "the same blocks draw the same sea";
  EXPECT_GT(testing::meanDifferenceAtClip(drawn(wavesOn), still, kWidth, kHeight, water), 0.03)
      << "the waves run on under a still camera";
  EXPECT_GT(testing::meanDifferenceAtClip(drawn(glidedOn), still, kWidth, kHeight, water), 0.03)
      << "the camera glides on over still waves";
}

// The passes alone, on the silent place's baked shapes: an empty frame uploads one zeroed record of each kind and
// draws no animal and no splash, one upload is drawn once, a refused splash upload loses no instance copy, and
// only a new size remakes the targets.
TEST_F(SeaGpuTest, ThePassesDrawEachUploadOnceAndKeepTheirTargetsForTheSameSize) {
  std::string said;
  std::unique_ptr<OceanEffect> effect = open(said);
  ASSERT_TRUE(effect);
  frame(*effect, 1, false);
  OceanPasses& passes = *effect->passes();
  const std::shared_ptr<RenderTarget> target = passes.colourTarget();
  ASSERT_TRUE(target);
  EXPECT_TRUE(passes.ensureTargets(kWidth, kHeight));
  EXPECT_EQ(passes.colourTarget(), target) << "the same size keeps the targets";

  ASSERT_TRUE(passes.upload({}, {}));
  EXPECT_EQ(passes.runs().count, (std::array<std::uint32_t, 5>{}));
  EXPECT_EQ(passes.splashCount(), 0u);
  const OceanUniforms uniforms = effect->uniforms();
  std::vector<bool> drawn;
  ASSERT_TRUE(device().runNow([&](FramePasses& frame) {
    drawn.push_back(passes.draw(frame, uniforms));
    drawn.push_back(passes.draw(frame, uniforms));
  }));
  for (const auto& buffer : {passes.instanceBuffer(), passes.splashBuffer()}) buffer->frameCompleted();
  EXPECT_EQ(drawn, (std::vector<bool>{true, false}));
  const testing::LinearPicture calm = readHalves(*target);
  EXPECT_GT(testing::greenSpread(calm), 0.2) << "sky, sea, ship and buoy without animals";

  // A splash buffer with every copy in flight refuses: the upload answers false, and the instance copy it took
  // goes to the frame's watchers, so that every copy comes back in turn.
  const std::shared_ptr<DynamicBuffer>& splashes = passes.splashBuffer();
  const OceanSplashRecord splash{};
  for (int copy = 0; copy < 3; ++copy) ASSERT_TRUE(splashes->update(&splash, sizeof splash));
  EXPECT_FALSE(passes.upload({}, {}));
  ASSERT_EQ(passes.updatedBuffers().size(), 1u);
  EXPECT_EQ(passes.updatedBuffers()[0], passes.instanceBuffer());
  for (int copy = 0; copy < 3; ++copy) splashes->frameCompleted();
  passes.instanceBuffer()->frameCompleted();
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(passes.upload({}, {})) << "every copy free again: " << frame;
  EXPECT_EQ(passes.updatedBuffers().size(), 2u);
  for (int frame = 0; frame < 3; ++frame) {
    for (const auto& buffer : passes.updatedBuffers()) buffer->frameCompleted();
  }

  EXPECT_TRUE(passes.ensureTargets(kWidth / 2, kHeight / 2));
  EXPECT_NE(passes.colourTarget(), target);
  EXPECT_EQ(passes.colourTarget()->description().width, kWidth / 2);
  EXPECT_GT(passes.memoryBytes(), std::uint64_t{kWidth / 2} * (kHeight / 2) * 8);
}

}  // namespace
}  // namespace lum
