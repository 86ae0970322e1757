// The formation's framing for an aspect, its smoke trails sampled every 14 metres flown and never shifted more
// than their length, and the turn lean of a jet whose nose swings while it is rolled.
#include "places/vol5/FormationTrails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationJets.h"

namespace lum {
namespace {

TEST(FormationFraming, TheEchelonFillsThePictureWidth) {
  struct Case {
    double aspect;
    double s, h, d, z0, x0;
  };
  // In both the 16:9 and 0.5 cases, z0 = d + 66.5, h = d - 66.5 and x0 = -126·z0/(2d). A NaN
  // aspect gets fixed values, and aspect 9 keeps 16:9's h, d and z0 with a larger s.
  const Case cases[] = {
      {16.0 / 9, 0.336, 130, 196.5, 263, -126.0 * 263 / 393},
      {0.5, 0.0945, 600.1666667, 666.6666667, 733.1666667, -126.0 * 733.1666667 / 1333.3333333},
      {std::numeric_limits<double>::quiet_NaN(), 0.189, 266.8333333, 333.3333333, 399.8333333, -75.5685},
      {9, 0.756, 130, 196.5, 263, -126.0 * 263 / 393},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const FormationFraming framing = formationFraming(c.aspect);
    EXPECT_NEAR(framing.s, c.s, 1e-9);
    EXPECT_NEAR(framing.h, c.h, 1e-6);
    EXPECT_NEAR(framing.d, c.d, 1e-6);
    EXPECT_NEAR(framing.z0, c.z0, 1e-6);
    EXPECT_NEAR(framing.x0, c.x0, 1e-6);
    // In every case x1 sits 63 metres to the right of x0.
    EXPECT_NEAR(framing.x1, framing.x0 + 63, 1e-12);
  }
  const FormationFraming wide = formationFraming(0.5);
  // At aspect 0.5, 126/1333.33 = 0.0945 = s, so jet 0 stands on the picture's left edge.
  EXPECT_NEAR(-wide.x0 / wide.z0, wide.s, 1e-9) << "jet 0's station at the picture's left edge";
}

TEST(FormationTrails, EachTrailTakesAHeightEveryFourteenMetres) {
  FormationBands bands;
  FormationJets jets;
  FormationTrails trails;
  bands.height[2] = 10;
  jets.above[2] = 5;
  // The first step primes: 30 metres rounds down to the sample mark at 28, and every sample takes
  // 100 - 34 + 10 + 5 = 81.
  trails.step(bands, 30, 100, jets);
  ASSERT_TRUE(trails.primed);
  EXPECT_EQ(trails.lastSampleDistance, 28);
  for (float sample : trails.samples[2]) EXPECT_EQ(sample, 100 - 34 + 10 + 5) << "primed with the new height";
  struct Case {
    double distance;
    double figureHeight;
    double last;
    int fresh;  // how many samples now hold this frame's height
  };
  // 41 stays short of 42, 42 takes one sample, and going back to 20 takes none. 64 takes 56, and
  // 84 takes 70 and 84. 484 would pass 28 marks, but only the 24 samples refresh, ending at 476.
  const Case cases[] = {{41, 200, 28, 0}, {42, 200, 42, 1}, {20, 300, 42, 0}, {64, 300, 56, 1},
                        {84, 400, 84, 2}, {484, 500, 476, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    trails.step(bands, c.distance, c.figureHeight, jets);
    EXPECT_EQ(trails.lastSampleDistance, c.last);
    int fresh = 0;
    // Counts the samples equal to this frame's height: 34 below the figure height plus the 15 from
    // band and jet.
    for (float sample : trails.samples[2]) fresh += sample == float(c.figureHeight - 34 + 15);
    EXPECT_EQ(fresh, c.fresh);
  }
  // Jet 0, with no band height or lift, shifts too: 500 - 34.
  EXPECT_EQ(trails.samples[0][0], 500 - 34) << "every jet shifts";
}

TEST(FormationLean, AJetLeansWhileItsNoseSwingsAsItRolls) {
  struct Case {
    const char* what;
    float roll;
    float swing;  // radians a frame
    float lean;
  };
  // One frame at sixty frames a second, as a float.
  const float frame = 1.0f / 60;
  // A swing of 0.01 rad per frame leans a level jet 0.18 and a jet on its side not at all. A swing
  // of 0.2 rad per frame is held at 0.44.
  const Case cases[] = {
      {"level: the swing leans it", 0, 0.01f, 0.18f},
      {"on its side: no lean", float(std::numbers::pi / 2), 0.01f, 0},
      {"a fast swing leans it at most 0.44", 0, 0.2f, 0.44f},
      {"across the wrap of a whole turn", 0, -0.01f, -0.18f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormationLean lean;
    std::array<float, 8> pitch{}, roll{};
    roll.fill(c.roll);
    // The case whose description starts with "ac" begins its pitch just under π; the other cases
    // begin level.
    pitch.fill(c.what[0] == 'a' && c.what[1] == 'c' ? float(std::numbers::pi) - 0.001f : 0.0f);
    lean.step(pitch, roll, frame);
    EXPECT_EQ(lean.leanAngle[3], 0) << "the first frame primes";
    for (int i = 0; i < 60; ++i) {
      // remainder keeps the pitch within ±π each frame.
      for (float& p : pitch) p = float(std::remainder(p + c.swing, 2 * std::numbers::pi));
      lean.step(pitch, roll, frame);
    }
    EXPECT_NEAR(lean.leanAngle[3], c.lean, 0.01);
  }
  FormationLean still;
  std::array<float, 8> pitch{}, roll{};
  // A step with dt 0 still primes, and a second such step leaves lastPitch at 0 even though the
  // pitch is now 1.
  still.step(pitch, roll, 0);
  pitch.fill(1);
  still.step(pitch, roll, 0);
  EXPECT_EQ(still.lastPitch[0], 0) << "a frame that does not move changes nothing once primed";
}

}  // namespace
}  // namespace lum
