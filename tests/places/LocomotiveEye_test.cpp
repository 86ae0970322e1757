// The steam train's eye: cuts only on a new phrase while the eye is still, the side flipped at the second passing
// place before the eye leaves it, coaches stepped within the train, the return ahead of the train once the music
// has stopped, and the frames the director's state and the fixed views give.
#include "places/vol5/LocomotiveEye.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;

// An eye swung down and settled at `place` with music heard, as it stands after a long run of music.
LocomotiveEye settledAt(std::uint32_t place, std::int32_t coach = 0) {
  LocomotiveEye eye;
  eye.place = place;
  eye.coach = coach;
  const LocomotivePlace aims = LocomotiveEye::aims(place, coach);
  eye.lead = aims.lead;
  eye.view = aims.view;
  eye.lens = aims.lens;
  eye.swing = 1;
  eye.presence = 1;
  eye.music = true;
  eye.fresh = false;
  eye.passed = true;
  eye.hasRun = true;
  return eye;
}

TEST(LocomotiveEye, APhraseCutNeedsANewSlotOrSectionWhileTheEyeIsStill) {
  struct Case {
    const char* what;
    double beats;
    std::int32_t section;
    double leadOff;
    std::int32_t cuts;
  };
  const Case cases[] = {
      {"the same slot and section", 40, 0, 0, 0},
      {"a new 32-beat slot", 70, 0, 0, 1},
      {"a new section", 40, 4, 0, 1},
      {"a new slot while the eye still runs to its place", 70, 0, 3, 0},
      {"a beat position that is not finite keeps the last slot", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocomotiveEye eye = settledAt(3);
    eye.lastSlot = 1;
    eye.overFlipped = true;
    eye.lead += c.leadOff;
    double metres = 100;
    eye.update(metres, 1, kFrame, c.section, c.beats);
    EXPECT_EQ(eye.cuts, c.cuts);
    eye.update(metres, 1, kFrame, c.section, c.beats);
    EXPECT_EQ(eye.cuts, c.cuts) << "a second frame in the same slot and section never cuts again";
  }
}

TEST(LocomotiveEye, AtTheSecondPassingPlaceTheSideFlipsBeforeTheEyeLeaves) {
  struct Case {
    std::uint32_t first, second;
    double side;
    std::uint32_t placeAfterFirst, placeAfterSecond;
  };
  // g >> 14 divisible by 3 sends the eye on to place 3, otherwise to place 0; bit 18 set leaves at once.
  const Case cases[] = {
      {0x00000000u, 0x0000C000u, -1, 2, 3},
      {0x00000000u, 0x00004000u, -1, 2, 0},
      {0x000C0000u, 0x00000000u, 1, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    LocomotiveEye eye = settledAt(2);
    eye.cut(c.first);
    EXPECT_EQ(eye.place, c.placeAfterFirst);
    if (eye.place == 2) {
      eye.cut(c.second);
      EXPECT_EQ(eye.place, c.placeAfterSecond);
    }
    EXPECT_EQ(eye.sideAim, c.side);
  }
}

TEST(LocomotiveEye, ArrivingAtAPassingPlaceCutsAtOnce) {
  LocomotiveEye eye = settledAt(1);
  eye.lead += 5;
  double metres = 100;
  eye.update(metres, 1, kFrame, 0, 40);
  EXPECT_EQ(eye.cuts, 1);
  EXPECT_NE(eye.place, 1u);
}

TEST(LocomotiveEye, CoachSteppingTurnsBackAtTheTrainsEnds) {
  // g = a << 16: no move to another place (g & 0x3000 clear); a divisible by 3 stays; bit 0 of a / 3 steps back.
  struct Case {
    std::int32_t coach;
    std::uint32_t a;
    std::int32_t after;
  };
  const Case cases[] = {{0, 4, 1}, {4, 1, 3}, {2, 1, 3}, {2, 4, 1}, {2, 3, 2}, {1, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coach << " with " << c.a);
    LocomotiveEye eye = settledAt(0, c.coach);
    eye.overFlipped = true;
    eye.cut(c.a << 16);
    EXPECT_EQ(eye.coach, c.after);
    EXPECT_EQ(eye.place, 0u);
    EXPECT_FALSE(eye.overFlipped);
  }
}

TEST(LocomotiveEye, WithoutMusicTheTrainLeavesTheEyeBehindUntilItComesBackAhead) {
  LocomotiveEye eye = settledAt(0, 2);
  eye.presence = 0;
  eye.music = false;
  double metres = 50;
  // Across the return the eye keeps its place in the landscape: metres gone moves back as far as the eye jumps.
  double landscape = 0;
  int frames = 0;
  while (!eye.fresh && frames < 60 * 60) {
    landscape = metres + eye.lead;
    eye.update(metres, 0, kFrame, 0, 0);
    ++frames;
  }
  ASSERT_TRUE(eye.fresh);
  EXPECT_GT(frames, 60 * 10) << "up to 18 metres a second over some 300 metres";
  EXPECT_EQ(eye.lead, LocomotiveEye::kStartLead);
  EXPECT_EQ(eye.place, 0u);
  EXPECT_EQ(eye.coach, 0);
  EXPECT_NEAR(std::remainder(metres + eye.lead - landscape, 7200), 0, 0.5) << "on the line of 7,200 metres";
  EXPECT_NEAR(eye.swing, 0, 1e-3) << "swung up while the music was gone";
  const double lead = eye.lead;
  eye.update(metres, 0, kFrame, 0, 0);
  EXPECT_EQ(eye.lead, lead) << "the fresh eye waits for music";
}

TEST(LocomotiveEye, MusicHeardBringsTheEyeDownBesideTheTrain) {
  LocomotiveEye eye;
  double metres = 0;
  for (int frame = 0; frame < 60 * 30; ++frame) eye.update(metres, 0.5, kFrame, 0, frame * 2.0 / 60);
  EXPECT_TRUE(eye.music);
  EXPECT_FALSE(eye.fresh);
  EXPECT_TRUE(eye.passed);
  EXPECT_GT(eye.swing, 0.9);
}

TEST(LocomotiveEye, TheFramesOfTheDirectorAndOfTheFixedViews) {
  LocomotiveEye above;
  const LocomotiveView high = above.frame(std::nullopt);
  EXPECT_NEAR(high.position[1], 2.6 + 37.42278 * std::sin(1.5359), 1e-3) << "about 40 metres over the line";
  EXPECT_NEAR(high.aim[0], LocomotiveEye::kStartLead + 4, 1e-4);
  EXPECT_NEAR(high.up[0], 1, 1e-6) << "the track runs up the picture";
  EXPECT_NEAR(high.lens, 0.36f, 1e-6);

  const LocomotiveEye beside = settledAt(0);
  const LocomotiveView low = beside.frame(std::nullopt);
  EXPECT_NEAR(low.position[0], -27, 1e-4);
  EXPECT_NEAR(low.position[1], 2.6 + 32 * std::sin(0.0611), 1e-3);
  EXPECT_NEAR(low.position[2], 32 * std::cos(0.0611), 1e-3);
  EXPECT_NEAR(low.aim[1], 2.6, 1e-5);
  EXPECT_NEAR(low.lens, 0.3f, 1e-6);

  LocomotiveEye over = settledAt(0);
  over.over = -1;
  EXPECT_NEAR(over.frame(std::nullopt).position[2], -low.position[2], 1e-3) << "over the top to the far side";

  struct Case {
    std::uint32_t view;
    float x, lens;
  };
  const Case fixed[] = {{0, 29, 0.3f}, {1, 8.4f, 0.3f}, {2, -6, 0.36f}, {3, -27, 0.3f}, {9, -27, 0.3f}};
  for (const Case& c : fixed) {
    const LocomotiveView seen = beside.frame(c.view);
    EXPECT_EQ(seen.position[0], c.x) << c.view;
    EXPECT_EQ(seen.lens, c.lens) << c.view;
    EXPECT_EQ(seen.up[1], 1) << c.view;
  }
}

}  // namespace
}  // namespace lum
