// What the terrace hears before anything is drawn: the music time and row 0, the urns' sway, the bar and the
// melody note it forgets, and that a paused frame steps nothing. The place is never created here, so it has no
// bake target and throws no plates; the donkey and the cat still step.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol3/calderine/TavernaEffect.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TerraceHearing : public ::testing::Test {
 protected:
  // One frame of `samples` of constant value, at `beats` and `rate`.
  void frame(double beats, double rate, float sample, bool paused = false) {
    wave_.assign(256, sample);
    Hearing h;
    h.wave = wave_;
    h.dt = kFrame;
    h.beats = beats;
    h.rate = rate;
    h.width = 640;
    h.height = 360;
    h.paused = paused;
    h.heard = &heard_;
    h.melodyVoiced = voiced_;
    h.melodyNote = note_;
    place_.hear(h);
  }

  TavernaEffect place_;
  Heard heard_{};
  std::vector<float> wave_;
  bool voiced_ = false;
  float note_ = 0;
};

TEST_F(TerraceHearing, MusicTimeAndRowZeroPauseAndPictureOfNoHeight) {
  for (int i = 0; i < 60; ++i) frame(0, 0, 0.2f);
  EXPECT_NEAR(place_.musicTime(), 1.0, 1e-9);
  for (int i = 0; i < 300; ++i) frame(0, 0, 0.0f, true);
  EXPECT_NEAR(place_.musicTime(), 1.0, 1e-9) << "paused frames add no music time";
  EXPECT_FALSE(place_.donkey().crossing) << "five paused seconds of silence do not send the donkey out";
  EXPECT_NEAR(place_.block().rows[0][0], 640.0f / 360.0f, 1e-6);
  EXPECT_NEAR(place_.block().rows[0][1], 1.0f, 1e-6);
  EXPECT_EQ(place_.block().rows[0][2], 640.0f);

  Hearing flat;
  flat.width = 640;
  flat.height = 0;
  flat.paused = true;
  place_.hear(flat);
  EXPECT_EQ(place_.block().rows[0][0], 1.0f);
}

TEST_F(TerraceHearing, SilenceSendsTheDonkeyOutAndItsRowsFollow) {
  for (int i = 0; i < 60; ++i) frame(0, 0, 0.3f);
  for (int i = 0; i < 120 && !place_.donkey().crossing; ++i) frame(0, 0, 0.0f);
  ASSERT_TRUE(place_.donkey().crossing);
  for (int i = 0; i < 60; ++i) frame(0, 0, 0.0f);
  const auto& rows = place_.block().rows;
  EXPECT_LT(rows[84][0], 9.5f);
  EXPECT_NEAR(rows[84][0], 9.5f - place_.donkey().walked, 1e-6);
  EXPECT_EQ(rows[84][3], std::numbers::pi_v<float>);
  EXPECT_EQ(rows[85][3], 1.0f);
  EXPECT_NEAR(rows[85][2], float(place_.musicTime()), 1e-5);
}

// A dare is looked up every frame: while the music plays the donkey waits until it is dared, then sets out.
TEST_F(TerraceHearing, ADareSendsTheDonkeyOutWhileTheMusicPlays) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_TAV_DONKEY_DARE", std::nullopt);
  for (int i = 0; i < 180; ++i) frame(0, 0, 0.3f);
  EXPECT_FALSE(place_.donkey().crossing);
  environment.set("LUM_TAV_DONKEY_DARE", "1");
  frame(0, 0, 0.3f);
  EXPECT_TRUE(place_.donkey().crossing);
  EXPECT_TRUE(place_.donkey().byTheDie);
}

// The urns swing to the beat's half sine, one way on even beats and the other on odd ones, the first with the
// kick's glow and the amphora against it with the hats'; without a beat only the glows move them.
TEST_F(TerraceHearing, UrnsSwayWithTheBeatAndTheGlows) {
  heard_.kickStrength = 1.0f;
  frame(0.5, 2, 0.1f);
  const auto& rows = place_.block().rows;
  EXPECT_NEAR(rows[89][2], 0.6f * 0.14f, 1e-6);
  EXPECT_NEAR(rows[89][0], (0.25f + 0.75f * 0.6f) * 0.07f, 1e-6);
  EXPECT_NEAR(rows[89][1], 0.3f * rows[89][0], 1e-7);
  EXPECT_NEAR(rows[90][0], -0.25f * 0.11f, 1e-6);
  EXPECT_EQ(rows[89][3], -100.0f);
  heard_.kickStrength = 0;
  frame(1.5, 2, 0.1f);
  EXPECT_LT(rows[89][0], 0.0f) << "an odd beat swings the other way";
  EXPECT_LT(rows[89][2], 0.6f * 0.14f) << "the glow fades";
  frame(2.5, 0, 0.1f);
  EXPECT_NEAR(rows[90][0], 0.0f, 1e-7) << "no beat and no hats: the amphora is still";
  EXPECT_GT(rows[89][0], 0.0f) << "the kick's fading glow still moves the first urn";
}

// Bars are new only with a beat; on the first new bar whose draw falls below a quarter, a note not heard on that
// very frame is forgotten.
TEST_F(TerraceHearing, BarsCountOnlyWithABeatAndForgetAStaleNote) {
  voiced_ = true;
  note_ = 69;
  frame(0, 2, 0.1f);
  voiced_ = false;
  for (double beats = 0; beats < 400; beats += 0.1) frame(beats, 0, 0.1f);
  EXPECT_EQ(place_.bar(), 0u);
  EXPECT_EQ(place_.pitch(), 69.0f) << "without a beat the note is never forgotten";

  std::uint32_t forgetting = 1;
  while (terraceDraw(forgetting, 0x30D2F9) >= 0.25f) ++forgetting;
  double beats = 400;
  while (place_.bar() < forgetting) {
    EXPECT_EQ(place_.pitch(), 69.0f) << "bar " << place_.bar();
    beats += 0.1;
    frame(beats, 2, 0.1f);
  }
  EXPECT_EQ(place_.pitch(), -1.0f);
  EXPECT_NEAR(beats, 400 + 4.0 * (forgetting - 1), 0.2) << "the bar the beat came back in counts at once";
}

TEST_F(TerraceHearing, ANoteHeardInTheBarIsKept) {
  std::uint32_t forgetting = 1;
  while (terraceDraw(forgetting, 0x30D2F9) >= 0.25f) ++forgetting;
  frame(0, 2, 0.1f);
  note_ = 60;
  for (double beats = 0.1; place_.bar() < forgetting; beats += 0.1) {
    voiced_ = std::floor(beats / 4) >= forgetting;
    frame(beats, 2, 0.1f);
  }
  EXPECT_EQ(place_.pitch(), 60.0f);
}

}  // namespace
}  // namespace lum
