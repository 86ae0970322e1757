// The 1906 arrival's crowd: the people drawn once from their own hash, and the listening step that raises and
// lowers their arms with their row's band group.
#include "places/vol5/ArrivalCrowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace lum {
namespace {

// Fills a fresh crowd and returns it by value, so a second call gives an independent drawing to
// compare with the first.
ArrivalCrowd filled() {
  ArrivalCrowd crowd;
  crowd.fill();
  return crowd;
}

// The row tallies 4, 7, 8, 11, 12, 14, 15 and 18 sum to the 89 people fill reports, and the same
// draws must come back on every fill.
TEST(ArrivalCrowd, EightRowsOfEightyNinePeopleDrawnTheSameEveryTime) {
  ArrivalCrowd crowd;
  EXPECT_EQ(crowd.fill(), 89);
  int perRow[8] = {};
  for (int k = 0; k < crowd.count; ++k) ++perRow[crowd.figures[std::size_t(k)].row];
  const int expected[8] = {4, 7, 8, 11, 12, 14, 15, 18};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(perRow[i], expected[i]) << "row " << i;
  // Only the first count slots are drawn; every later slot must still hold height 1.7, girth 1,
  // head shade 12 and eagerness 0.5.
  for (int k = 89; k < ArrivalCrowd::kSlots; ++k) {
    const ArrivalFigure& rest = crowd.figures[std::size_t(k)];
    EXPECT_EQ(rest.height, 1.7f);
    EXPECT_EQ(rest.girth, 1.0f);
    EXPECT_EQ(rest.headShade, 12);
    EXPECT_EQ(rest.eagerness, 0.5f);
  }
  const ArrivalFigure& first = crowd.figures[0];
  EXPECT_EQ(first.row, 0);
  // Person 0 stands in row 0 within 0.09 of x = -0.96 (that is -1.5 times 0.64) and of z = 0.95.
  EXPECT_NEAR(first.x, -1.5f * 0.64f, 0.09f);
  EXPECT_NEAR(first.z, 0.95f, 0.09f);
  // The woman draw is unit of these two codes compared with 0.36, so changing either code or the
  // threshold changes who is drawn as a woman.
  EXPECT_EQ(first.woman, ArrivalCrowd::unit(0x9e3779b1u, 0x91c35f41u) < 0.36f) << "the first code is the golden one";

  const ArrivalCrowd again = filled();
  // memcmp compares every byte of the array, padding included, so a repeat fill must reproduce the
  // whole block exactly.
  EXPECT_EQ(std::memcmp(&crowd.figures, &again.figures, sizeof crowd.figures), 0);
}

TEST(ArrivalCrowd, EveryPersonsDrawsStayInTheirRanges) {
  const ArrivalCrowd crowd = filled();
  int women = 0;
  for (int k = 0; k < crowd.count; ++k) {
    SCOPED_TRACE(k);
    const ArrivalFigure& f = crowd.figures[std::size_t(k)];
    EXPECT_GE(f.headShade, 12);
    EXPECT_LE(f.headShade, 15);
    // Women: height 1.5 to 1.6612, hat kind 2, 3 or 4, one body shade in 8 to 11 used for both
    // shades, head variant 1, no own sleeves, and a hat shade of at least 17 under hat kind 3.
    if (f.woman) {
      ++women;
      EXPECT_GE(f.height, 1.5f);
      EXPECT_LE(f.height, 1.6612f);
      EXPECT_TRUE(f.hatKind == 2 || f.hatKind == 3 || f.hatKind == 4);
      EXPECT_EQ(f.bodyShade, f.secondShade);
      EXPECT_GE(f.bodyShade, 8);
      EXPECT_LE(f.bodyShade, 11);
      EXPECT_EQ(f.headVariant, 1);
      EXPECT_FALSE(f.ownSleeves);
      if (f.hatKind == 3) {
        EXPECT_GE(f.hatShade, 17);
      }
    } else {
      // Men: height 1.54 to 1.76, never hat kind 3 or head variant 1, a body shade of at most 7
      // and a second shade other than 2.
      EXPECT_GE(f.height, 1.54f);
      EXPECT_LE(f.height, 1.76f);
      EXPECT_NE(f.hatKind, 3);
      EXPECT_NE(f.secondShade, 2);
      EXPECT_LE(f.bodyShade, 7);
      EXPECT_NE(f.headVariant, 1);
    }
    EXPECT_LE(std::abs(f.turn), 0.22f);
    EXPECT_GE(f.eagerness, 0.12f);
    EXPECT_LE(f.eagerness, 0.92f);
    // Nothing has listened yet, so every lift starts at 0.
    EXPECT_EQ(f.lift, 0.0f);
  }
  // A loose bound on the women among 89: any count from 11 to 59 passes.
  EXPECT_GT(women, 10);
  EXPECT_LT(women, 60);
}

// A crowd of one person in row 0 with eagerness 0.5, fed a steady row level.
struct OnePerson {
  ArrivalCrowd crowd;
  // 192 band levels, all 0; hear sets only the first 24, which this fixture feeds as row 0's
  // group.
  std::vector<float> bands = std::vector<float>(192, 0.0f);

  OnePerson() {
    // With count 1, listen reaches only figure 0.
    crowd.count = 1;
    crowd.figures[0].eagerness = 0.5f;
  }
  void hear(float groupLevel, double beats, double dt = 0.05) {
    std::fill(bands.begin(), bands.begin() + 24, groupLevel);
    crowd.listen(bands, beats, dt);
  }
  const ArrivalFigure& person() const { return crowd.figures[0]; }
};

// Each case presets the level to the expected drive, so it stays put only if the step computes
// that drive: a mean at the peak gives 1, 0.3 of the peak gives 0, 0.6 of it gives 0.5, and a peak
// of 0.015 gives 0 even at the peak.
TEST(ArrivalCrowd, ADriveFromTheRowsGroupFollowsItsPeak) {
  struct Case {
    float mean, peak;
    float drive;
  };
  for (const Case& c : {Case{0.5f, 0.5f, 1}, Case{0.15f, 0.5f, 0}, Case{0.3f, 0.5f, 0.5f}, Case{0.015f, 0.015f, 0}}) {
    SCOPED_TRACE(c.mean);
    OnePerson one;
    // With dt 0.1 the fall factor is exp(-0.0125), about 0.9876, so a preset of about 0.5063 falls
    // to the case's peak of 0.5.
    one.crowd.peak[0] = c.peak / float(std::exp(-0.1 / 8));  // the peak this step sees, after its fall
    one.crowd.level[0] = c.drive;                            // a steady drive stays where it is
    one.hear(c.mean, 0, 0.1);
    EXPECT_NEAR(one.crowd.level[0], c.drive, 1e-5f);
  }
}

TEST(ArrivalCrowd, ARaiseBeginsPastTheEagernessAndEndsInSilenceAfterABeat) {
  struct Case {
    float level;
    bool raises;
  };
  for (const Case& c : {Case{0.47f, false}, Case{0.49f, true}}) {
    SCOPED_TRACE(c.level);
    OnePerson one;
    one.crowd.level[0] = c.level;
    one.crowd.peak[0] = 1;
    one.crowd.listen(one.bands, 10, 1e-9);  // a level held still: silence over a vanishing step
    EXPECT_EQ(one.person().raised != 0, c.raises);
    EXPECT_EQ(one.crowd.raisesBegun, c.raises ? 1u : 0u);
  }

  // Forty steps of 0.1 beats with the mean at the peak push the lift past 0.9; silence is then fed
  // for at most 100 steps until the arm comes down, which must be at least one beat after raisedAt
  // and with the lift under 0.1.
  OnePerson one;
  one.crowd.peak[0] = 0.5f;
  double beats = 0;
  for (int i = 0; i < 40; ++i) one.hear(0.5f, beats += 0.1);
  EXPECT_TRUE(one.person().raised);
  EXPECT_GT(one.person().lift, 0.9f);
  const double began = one.person().raisedAt;
  for (int i = 0; i < 100 && one.person().raised; ++i) one.hear(0, beats += 0.1);
  EXPECT_FALSE(one.person().raised);
  EXPECT_GE(beats - began, 1.0);
  EXPECT_LT(one.person().lift, 0.1f);
}

// At beat 10, a raise at 8.5 is 1.5 beats back and blocks a new one, one at 8.0 is exactly 2 back
// and allows it, and one at 12 lies ahead of the beat count and allows it too; each new raise sets
// raisedAt to 10.
TEST(ArrivalCrowd, ANewRaiseWaitsTwoBeatsUnlessTheBeatCountWentBack) {
  struct Case {
    double lastRaise;
    bool raises;
    double raisedAt;
  };
  for (const Case& c : {Case{8.5, false, 8.5}, Case{8.0, true, 10.0}, Case{12.0, true, 10.0}}) {
    SCOPED_TRACE(c.lastRaise);
    OnePerson one;
    one.crowd.level[0] = 1;
    one.crowd.peak[0] = 0.5f;
    one.crowd.figures[0].raisedAt = c.lastRaise;
    one.hear(0.5f, 10);
    EXPECT_EQ(one.person().raised != 0, c.raises);
    EXPECT_EQ(one.person().raisedAt, c.raisedAt);
  }
}

// A zero, negative or NaN step must leave the level at 1 and raise nobody.
TEST(ArrivalCrowd, AStepThatCannotBeTimedMovesNobody) {
  for (double dt : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    OnePerson one;
    one.crowd.level[0] = 1;
    one.hear(0.5f, 4, dt);
    EXPECT_FALSE(one.person().raised) << dt;
    EXPECT_EQ(one.crowd.level[0], 1.0f) << dt;
  }
}

}  // namespace
}  // namespace lum
