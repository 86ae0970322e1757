// The steam train on the processor: its speed set by the beat, the longest step of a frame, the engine's work
// and puffs, a paused hearing, the haze pictures' sizes and the block's lens on narrow screens.
#include "places/vol5/LocomotiveEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Hearing.h"

namespace lum {
namespace {

// Frames of a hearing at `beatsASecond` (0: the beat position stands), with `level` in every band.
class Listener {
 public:
  // Frames step t by dt while t < seconds. Beats advance by beatsASecond × dt after each frame.
  void run(LocomotiveEffect& train, double seconds, double beatsASecond, float level, double dt = 1.0 / 60) {
    std::fill(bands_.begin(), bands_.end(), level);
    for (double t = 0; t < seconds; t += dt) {
      Hearing hearing;
      hearing.dt = dt;
      hearing.beats = beats_;
      hearing.bands = bands_.data();
      hearing.bandCount = bands_.size();
      hearing.wave = wave_;
      // The paused flag is passed through, so the same listener can stand the train.
      hearing.paused = paused;
      train.hear(hearing);
      beats_ += beatsASecond * dt;
    }
  }

  bool paused = false;

 private:
  // The beat position persists across calls to run, so successive runs continue the clock without
  // a jump.
  double beats_ = 0;
  std::vector<float> bands_ = std::vector<float>(192, 0.0f);
  std::vector<float> wave_ = std::vector<float>(1024, 0.0f);
};

TEST(LocomotiveEffect, TheBeatSetsTheTrainsSpeed) {
  struct Case {
    const char* what;
    double beatsASecond;
    double speed;
  };
  // The speed is 17 metres a beat, clamped to between 24 and 45 metres a second. At 200 a minute,
  // 3.33 × 17 ≈ 56.7 is cut to 45.
  const Case cases[] = {
      {"120 a minute: 17 metres a beat", 2, 34},
      {"60 a minute is held up to the slowest", 1, 24},
      {"200 a minute is held down to the fastest", 200.0 / 60, 45},
      {"beats that stand still bring it back to the slowest", 0, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocomotiveEffect train;
    Listener listener;
    // Twenty seconds at 3 beats a second warms the train up before the case's own beat is
    // measured.
    listener.run(train, 20, 3, 0.1f);
    listener.run(train, 60, c.beatsASecond, 0.1f);
    EXPECT_NEAR(train.run().metresASecond, c.speed, 0.1);
    EXPECT_NEAR(train.run().metresThisFrame, c.speed / 60, 0.01);
    EXPECT_GE(train.run().metresGone, 0);
    // Distance gone wraps, so it stays in [0, kLine).
    EXPECT_LT(train.run().metresGone, LocomotiveEffect::kLine);
  }
}

TEST(LocomotiveEffect, ALongFrameMovesTheTrainTwoMetresAtMost) {
  LocomotiveEffect train;
  Listener listener;
  // With dt 0.5, frames run at t = 0 and 0.5, and each is capped at 2 metres, so 4 metres in all.
  listener.run(train, 1, 2, 0.1f, 0.5);
  EXPECT_EQ(train.run().metresThisFrame, 2);
  // The wheel angle is the distance over 1.016, wrapped to one turn.
  EXPECT_NEAR(train.run().wheelAngle, std::fmod(4 / 1.016, 2 * M_PI), 1e-9) << "the wheels roll with the train";
}

TEST(LocomotiveEffect, ThePausedHearingStandsTheTrainAndItsSteam) {
  LocomotiveEffect train;
  Listener listener;
  listener.run(train, 2, 2, 0.1f);
  const LocomotiveRun before = train.run();
  const LocomotiveSteam steam = train.steam();
  const double lead = train.eye().lead;
  listener.paused = true;
  // Beats keep advancing while paused, yet nothing may move.
  listener.run(train, 1, 2, 0.1f);
  EXPECT_EQ(train.run().metresThisFrame, 0);
  EXPECT_EQ(train.run().metresGone, before.metresGone);
  EXPECT_EQ(train.steam().puff, steam.puff);
  EXPECT_EQ(train.eye().lead, lead);
}

TEST(LocomotiveEffect, TheEngineWorksWithTheMusicAndPuffsWithItsBeat) {
  LocomotiveEffect train;
  Listener listener;
  listener.run(train, 0.5, 2, 0.2f);
  // Half a second of 0.2 level lifts the work above 0.8.
  EXPECT_GT(train.steam().work, 0.8) << "the work rises within a quarter of a second";
  const double puff = train.steam().puff;
  listener.run(train, 1, 2, 0.2f);
  // One second at 2 beats a second adds two puffs.
  EXPECT_NEAR(train.steam().puff - puff, 2, 0.05) << "the puffs count the beats";
  EXPECT_NEAR(train.steam().beatRate, 2, 0.15);
  listener.run(train, 0.5, 2, 0.0f);
  EXPECT_GT(train.steam().work, 0.5) << "and die away over almost two seconds";
  // Six seconds of silence with the beat standing brings both the work and the beat rate near
  // zero.
  listener.run(train, 6, 0, 0.0f);
  EXPECT_LT(train.steam().work, 0.05);
  EXPECT_LT(train.steam().beatRate, 0.05);
}

TEST(LocomotiveEffect, TheHazePicturesAreTheFrameDividedAndRoundedUp) {
  struct Case {
    PixelSize frame;
    std::int32_t divisor;
    PixelSize haze;
  };
  // Each side is divided and rounded up: 1366 / 4 = 341.5 becomes 342, and 1 / 8 becomes 1. A zero
  // side stays zero, and a divisor of 0 gives {0, 0}.
  const Case cases[] = {{{1920, 1080}, 4, {480, 270}}, {{1366, 768}, 4, {342, 192}}, {{1280, 720}, 2, {640, 360}},
                        {{1, 1}, 8, {1, 1}},           {{0, 720}, 4, {0, 180}},     {{1280, 720}, 0, {0, 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(LocomotiveEffect::hazeSize(c.frame, c.divisor), c.haze) << c.frame.width << "x" << c.frame.height;
  }
}

TEST(LocomotiveEffect, TheBlockWidensTheLensOnScreensNarrowerThanSixteenByNine) {
  LocomotiveView view;
  // The eye sits at height 10, 20 units along z, looking at the origin's height, so forward is -z.
  view.position = {0, 10, 20};
  view.aim = {0, 10, 0};
  view.up = {0, 1, 0};
  view.lens = 0.3f;
  struct Case {
    float aspect;
    float lens;
    float keptAspect;
  };
  // Screens narrower than 16:9 widen the lens: 4:3 gives 0.3 × (16/9) / (4/3) = 0.4. Wider screens
  // keep 0.3. An aspect of 0 is kept as 0.1, giving 0.3 × 16/9 / 0.1.
  const Case cases[] = {{16.0f / 9, 0.3f, 16.0f / 9}, {4.0f / 3, 0.4f, 4.0f / 3}, {2.4f, 0.3f, 2.4f},
                        {0.0f, 0.3f * 16 / 9 / 0.1f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const LocomotiveBlock block =
        LocomotiveEffect::block(c.aspect, view, {}, {}, {}, 4, PixelSize{1280, 720});
    // Row 0 holds the aspect that was kept and the lens.
    EXPECT_NEAR(block.rows[0][0], c.keptAspect, 1e-6);
    EXPECT_NEAR(block.rows[0][1], c.lens, 1e-5);
  }
  const LocomotiveBlock block = LocomotiveEffect::block(1.5f, view, {}, {}, {}, 4, PixelSize{1280, 720});
  const float expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};  // right, up, forward
  // Rows 2 to 4 hold the right, up and forward directions.
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(block.rows[2 + row][i], expected[row][i], 1e-6) << row << " " << i;
  }
  EXPECT_EQ(block.rows[9][0], LocomotiveHems::kRest);
  // Row 11 carries the haze divisor and the frame width.
  EXPECT_EQ(block.rows[11][0], 4);
  EXPECT_EQ(block.rows[11][1], 1280);

  // Up is set along the line of sight, leaving no usable cross product.
  view.up = {0, 0, -1};
  const LocomotiveBlock along = LocomotiveEffect::block(1.5f, view, {}, {}, {}, 0, PixelSize{1280, 720});
  EXPECT_EQ(along.rows[2][2], 1) << "an up direction along the sight leaves right as (0, 0, 1)";
}

}  // namespace
}  // namespace lum
