// The melody follower: where a note sits against the tune's running centre, how the melody's presence rises and
// fades, which pitch class a note number falls in, and how the colour vector grows or shrinks with the keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol4/MelodyFollower.h"

namespace lum {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float colourLength(const MelodyFollower& follower) { return std::hypot(follower.colourX, follower.colourY); }

TEST(MelodyFollower, TheFirstVoicedNoteIsTheCentre) {
  for (const float note : {30.0f, 60.0f, 83.7f}) {
    MelodyFollower follower;
    follower.update(true, note, 0.05);
    EXPECT_TRUE(follower.started);
    EXPECT_EQ(follower.centre, note);
    EXPECT_EQ(follower.height, 0.5f) << note;
    EXPECT_FLOAT_EQ(follower.level, 0.2f);
  }
}

TEST(MelodyFollower, HeightMeasuresTheNoteAgainstTheEasedCentre) {
  struct Case {
    float note;
    float height;
  };
  // From a centre of 60 with no time passing, so that the centre stays where it was.
  const Case cases[] = {{60, 0.5f}, {66, 0.75f}, {54, 0.25f}, {72, 1.0f}, {90, 1.0f}, {48, 0.0f}, {20, 0.0f}};
  for (const Case& c : cases) {
    MelodyFollower follower;
    follower.update(true, 60, 0);
    follower.update(true, c.note, 0);
    EXPECT_EQ(follower.centre, 60.0f);
    EXPECT_FLOAT_EQ(follower.height, c.height) << c.note;
  }
  // Eight seconds on one note move the centre 1 - 1/e of the way to it.
  MelodyFollower follower;
  follower.update(true, 60, 0);
  follower.update(true, 72, 8);
  EXPECT_NEAR(follower.centre, 72 - 12 * std::exp(-1.0), 1e-4);
  EXPECT_NEAR(follower.height, (72 - follower.centre) / 24 + 0.5, 1e-6);
}

TEST(MelodyFollower, UnvoicedAndNotFiniteNotesOnlyFadeTheLevel) {
  struct Case {
    bool voiced;
    float note;
  };
  const Case cases[] = {{false, 67}, {true, kNaN}, {true, kInfinity}, {true, -kInfinity}};
  for (const Case& c : cases) {
    MelodyFollower follower;
    follower.update(true, 62, 1);
    follower.update(true, 62, 1);
    const MelodyFollower before = follower;
    ASSERT_EQ(before.level, 1.0f);
    follower.update(c.voiced, c.note, 1.2);
    EXPECT_NEAR(follower.level, std::exp(-1.0), 1e-6) << c.voiced << " " << c.note;
    EXPECT_EQ(follower.centre, before.centre);
    EXPECT_EQ(follower.height, before.height);
    EXPECT_EQ(follower.colourX, before.colourX);
    EXPECT_EQ(follower.colourY, before.colourY);
  }
}

TEST(MelodyFollower, StepsThatAreNotPositiveChangeNoEasing) {
  for (const double dt : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    MelodyFollower follower;
    follower.update(true, 60, 0.1);
    const MelodyFollower before = follower;
    follower.update(true, 64, dt);
    EXPECT_EQ(follower.centre, before.centre) << dt;
    EXPECT_EQ(follower.level, before.level) << dt;
    EXPECT_EQ(follower.colourX, before.colourX) << dt;
    EXPECT_FLOAT_EQ(follower.height, (64 - before.centre) / 24 + 0.5f) << dt;
  }
}

TEST(MelodyFollower, PitchClassesOfNoteNumbers) {
  struct Case {
    float note;
    int pitchClass;
  };
  const Case cases[] = {{60, 0},  {61.4f, 1},  {61.5f, 2}, {71, 11},    {72, 0},
                        {-1, 11}, {-0.5f, 11}, {-12, 0},   {-13.2f, 11}};
  for (const Case& c : cases) EXPECT_EQ(pitchClassOf(c.note), c.pitchClass) << c.note;
}

TEST(MelodyFollower, ColourFollowsTheCircleOfFifths) {
  struct Case {
    float note;
    double degrees;
  };
  // C at 0, G one step on, D two; F one step short of a full turn; B (and note -1) five steps.
  const Case cases[] = {{60, 0}, {67, 30}, {62, 60}, {65, 330}, {71, 150}, {-1, 150}};
  for (const Case& c : cases) {
    MelodyFollower follower;
    for (int i = 0; i < 400; ++i) follower.update(true, c.note, 0.1);
    EXPECT_NEAR(colourLength(follower), 1.0, 1e-4) << c.note;
    double degrees = std::atan2(follower.colourY, follower.colourX) * 180 / 3.14159265358979;
    if (degrees < -1e-3) degrees += 360;
    EXPECT_NEAR(degrees, c.degrees, 0.01) << c.note;
  }
}

TEST(MelodyFollower, ATritoneBackAndForthShrinksTheColour) {
  MelodyFollower follower;
  for (int i = 0; i < 400; ++i) follower.update(true, 60, 0.1);
  ASSERT_NEAR(colourLength(follower), 1.0, 1e-3);
  for (int i = 0; i < 400; ++i) follower.update(true, i % 2 == 0 ? 66.0f : 60.0f, 0.1);
  EXPECT_LT(colourLength(follower), 0.05);
}

}  // namespace
}  // namespace lum
