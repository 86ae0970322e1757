// The night shore on the software graphics, opened once at 320×180: refused settings keep their defaults, music
// brings the turtles in and their tracks are stamped, silence fades them and wipes the beach, and the picture
// is a dark sky over moonlit sand that music and silence part. Then the passes themselves: what they refuse,
// and that a sheet slides only when the viewpoint moved and a mark stamps only the sheets it falls on; and the
// picture they trace.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/MeasuredDeadlines.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol2/SandriftEffect.h"
#include "render/FramePasses.h"
#include "testing/FreshProcess.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;
constexpr double kStep = 0.25;

// The mean brightness of rows [first, end) from column `left` to the right edge.
double brightnessOfRows(const std::vector<float>& picture, std::uint32_t first, std::uint32_t end, std::uint32_t left) {
  double sum = 0;
  for (std::uint32_t y = first; y < end; ++y) {
    for (std::uint32_t x = left; x < kWidth; ++x) {
      const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
      sum += p[0] + p[1] + p[2];
    }
  }
  return sum / (double(end - first) * (kWidth - left));
}

class SandriftGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  SandriftGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    context_.deadlines = &deadlines_;
    context_.launch = 5;
  }

  void TearDown() override {
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  // A quarter of a second of music (a loud wave, a beat every other frame) or of silence, drawn and read back.
  std::vector<float> frame(bool music) {
    ++frames_;
    for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = music ? 0.3f * std::sin(0.05f * float(i + frames_)) : 0.0f;
    Hearing hearing;
    hearing.wave = wave_;
    hearing.trackerPulsed = music && frames_ % 2 == 0;
    hearing.tempo = 120;
    hearing.dt = kStep;
    hearing.seconds = frames_ * kStep;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = float(kWidth) / kHeight;
    effect_->hear(hearing);
    return drawAndRead(*effect_, [&]() -> const RenderTarget* {
      const RayFrameDoor* door = effect_->frame();
      return door ? door->stretchedPictures[door->lastWritten].get() : nullptr;
    });
  }

  std::string statistic(const char* name) {
    std::vector<StatLine> lines;
    effect_->statistics(lines);
    for (const StatLine& line : lines) {
      if (line.name == name) return line.isCount ? std::to_string(line.count) : std::to_string(line.real);
    }
    return "missing";
  }

  // The night opened with its refused settings, music for 3.5 s and silence for 4 s.
  void turtlesComeAndGo();

  MeasuredDeadlines deadlines_;
  std::unique_ptr<SandriftEffect> effect_;
  std::vector<float> wave_ = std::vector<float>(512, 0.0f);
  int frames_ = 0;
};

// Repeatable runs are asked for as the program starts: the switch is read once, when the first place draws a
// seed, and in a run of this test program that may have been any case before this one. So the night is told in a
// fresh run, started with the switch set.
TEST_F(SandriftGpuTest, MusicBringsTurtlesThatStampTracksAndSilenceFadesThemAndWipesTheBeach) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_FIXED_SEEDS", "1");
  environment.set("LUM_SANDRIFT_SCALE", "0.05");
  environment.set("LUM_SANDRIFT_UPSCALED", "many");
  environment.set("LUM_SANDRIFT_FLIGHT", "-1");
  testing::tellInFreshProcess([this] { turtlesComeAndGo(); });
}

void SandriftGpuTest::turtlesComeAndGo() {
  effect_ = std::make_unique<SandriftEffect>();
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(effect_->create(context_)) << said();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  for (const char* refusal :
       {"SandriftEffect 1.0: LUM_SANDRIFT_SCALE=0.05 is ignored; it must lie between 0.10 and 1.\n",
        "SandriftEffect 1.0: LUM_SANDRIFT_UPSCALED=many is ignored; it must be a pixel count.\n",
        "SandriftEffect 1.0: LUM_SANDRIFT_FLIGHT=-1 is ignored; it must be seconds, 0 or more.\n"}) {
    EXPECT_NE(errors.find(refusal), std::string::npos) << errors;
  }
  EXPECT_DOUBLE_EQ(effect_->clock(), 7.2) << "repeatable runs start the night at 7.2 s";
  EXPECT_EQ(effect_->passes()->bytes(), 306883088u) << "no sky before the first frame";

  std::vector<float> loud;
  std::uint32_t stamps = 0;
  for (int i = 0; i < 14; ++i) {
    loud = frame(true);
    stamps += effect_->passes()->markStamps();
  }
  ASSERT_EQ(loud.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_EQ(effect_->frame()->fullSize[0], kWidth);
  EXPECT_EQ(statistic("presence"), "1.000000") << "risen within 1.5 s of music";
  const std::string turtles = statistic("turtles");
  EXPECT_TRUE(turtles == "37" || turtles == "38") << turtles;
  EXPECT_GT(stamps, 0u) << "the turtles' steps are stamped into the sand";
  const double sky = brightnessOfRows(loud, 0, 12, kWidth * 3 / 4);
  const double sand = brightnessOfRows(loud, kHeight - 40, kHeight, 0);
  EXPECT_GT(sand, 2 * sky) << "moonlit sand under a dark sky";
  EXPECT_GT(testing::lumaSpread(loud), 0.02) << "not a near-uniform picture";
  const float* top = &loud[(std::size_t{2} * kWidth + kWidth - 4) * 4];
  EXPECT_GT(top[2], top[0]) << "a blue night sky";

  std::vector<float> quiet;
  stamps = 0;
  for (int i = 0; i < 16; ++i) {
    quiet = frame(false);
    if (i >= 14) stamps += effect_->passes()->markStamps();
  }
  EXPECT_EQ(statistic("presence"), "0.000000") << "gone 1 s + 2.5 s into the silence";
  EXPECT_EQ(stamps, 0u) << "no track is stamped in silence";
  EXPECT_GT(testing::meanDifference(loud, quiet), 0.002) << "the turtles are gone from the picture";
}

TEST_F(SandriftGpuTest, ThePassesRefuseBadTurtlesSlideOnlyWhenTheViewMovesAndStampOnlyWhereAMarkFalls) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_FIXED_SEEDS", "1");
  const SandriftSettings settings;
  const SandriftScene scene = SandriftScene::from(settings, 7.2f);
  std::vector<SandriftTurtle> turtles(65);
  const std::vector<float> poses(65 * 4, 0.0f);
  std::unique_ptr<SandriftDoorPasses> passes =
      SandriftDoorPasses::create(device(), scene, {turtles.data(), 38, 0});
  ASSERT_TRUE(passes) << said();
  std::string why;
  std::unique_ptr<RayFrameDoor> door = RayFrameDoor::make(device(), 64, 36, 1.0f, 2.0f, false, why);
  ASSERT_TRUE(door) << why;
  const SandriftFrameView view{door->tracedColour.get(), door->tracedDepth.get(), door->tracedPair.get(), 64, 36};
  SandriftFrameUniforms uniforms{};
  uniforms.sample = {0.5f, 0.5f};
  uniforms.one = 1.0f;
  const auto encode = [&](const SandriftScene& now, std::uint64_t count, std::size_t poseFloats,
                          std::span<const SandriftMark> marks) {
    bool answer = false;
    EXPECT_TRUE(device().runNow([&](FramePasses& frame) {
      answer = passes->encodeFrame(frame, view, now, now, uniforms, {turtles.data(), count, 0},
                                   std::span<const float>(poses.data(), poseFloats), false, marks);
    }));
    return answer;
  };
  EXPECT_FALSE(encode(scene, 1, 4, {})) << "no sky baked yet";
  ASSERT_TRUE(passes->bakeSky(scene, 64, 36));
  EXPECT_FALSE(encode(scene, 65, 65 * 4, {})) << "more than 64 turtles";
  EXPECT_FALSE(encode(scene, 3, 11, {})) << "poses that are not four floats a turtle";

  const float laneX = -1.8f;  // inside the two finest sheets at the start
  const SandriftMark inside{laneX - 0.2f, laneX + 0.2f, 0.0f, 0.3f};
  const SandriftMark beyond{laneX + 500.0f, laneX + 501.0f, 0.0f, 0.3f};
  struct Case {
    const char* what;
    float later;  // seconds the view travelled
    std::vector<SandriftMark> marks;
    std::uint32_t sandRegions;
    std::uint32_t stamps;
  };
  const Case cases[] = {
      {"a still view bakes no sand", 0.0f, {}, 0, 0},
      {"a mark on the finest sheets stamps both", 0.0f, {inside}, 0, 2},
      {"a mark beyond every window stamps nothing", 0.0f, {beyond}, 0, 0},
      {"a fifth of a second of travel slides every sheet but the widest", 0.2f, {}, 3, 0},
  };
  for (const Case& c : cases) {
    SandriftScene now = SandriftScene::from(settings, 7.2f + c.later);
    now.tracedWidth = 64;
    now.tracedHeight = 36;
    EXPECT_TRUE(encode(now, 0, 0, c.marks)) << c.what;
    EXPECT_EQ(passes->sandRegionsBaked(), c.sandRegions) << c.what;
    EXPECT_EQ(passes->markStamps(), c.stamps) << c.what;
  }
  const std::vector<float> traced = readHalves(*door->tracedColour);
  ASSERT_EQ(traced.size(), std::size_t{64} * 36 * 4);
  // Away from the moon, on the left: the top row's sky and the bottom row's sand.
  double sky[3] = {0, 0, 0}, sand[3] = {0, 0, 0};
  for (std::size_t x = 40; x < 64; ++x) {
    for (std::size_t c = 0; c < 3; ++c) {
      sky[c] += traced[(1 * 64 + x) * 4 + c];
      sand[c] += traced[(34 * 64 + x) * 4 + c];
    }
  }
  EXPECT_GT(sky[2], sky[0]) << "the sky at the top is blue";
  EXPECT_GT(sand[0] + sand[1] + sand[2], sky[0] + sky[1] + sky[2]) << "the sand below is brighter under the moon";
}

}  // namespace
}  // namespace lum
