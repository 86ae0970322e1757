// The station hall's three eyes: which one bakes in turn (the shown eye every other frame while it needs rays,
// the others in a turning order), when an eye is finished, when its grain is looked at again, the size all three
// bake at, and the pixels the working eye may trace.
#include <gtest/gtest.h>

#include <vector>

#include "places/vol5/DepartureEyes.h"

namespace lum {
namespace {

using namespace DepartureEyes;

TEST(DepartureEyesTest, TheShownEyeBakesEveryOtherFrameAndTheOthersTakeTurns) {
  const std::array<EyeNeed, 3> allUnready{EyeNeed::Unready, EyeNeed::Unready, EyeNeed::Unready};
  std::vector<int> baked;
  for (std::uint64_t turn = 0; turn < 6; ++turn) baked.push_back(toBake(allUnready, 1, turn).eye + 1);
  EXPECT_EQ(baked, (std::vector<int>{2, 3, 2, 1, 2, 3}));

  struct Case {
    std::array<EyeNeed, 3> needs;
    int shown;
    std::uint64_t turn;
    int eye;
    bool unready;
  };
  const Case cases[] = {
      {{EyeNeed::Finished, EyeNeed::Refining, EyeNeed::Unready}, 1, 0, 2, true},  // an unready eye comes first
      {{EyeNeed::Refining, EyeNeed::Refining, EyeNeed::Finished}, 1, 0, 1, false},
      {{EyeNeed::Refining, EyeNeed::Refining, EyeNeed::Finished}, 1, 1, 0, false},
      {{EyeNeed::Finished, EyeNeed::Finished, EyeNeed::Finished}, 0, 0, -1, false},
  };
  for (const Case& test : cases) {
    const EyeChoice choice = toBake(test.needs, test.shown, test.turn);
    EXPECT_EQ(choice.eye, test.eye) << test.turn;
    EXPECT_EQ(choice.unready, test.unready) << test.turn;
  }
}

TEST(DepartureEyesTest, SmoothingStaysOnOneEyeThroughItsRoundsThenTurnsAsTheBakesDo) {
  std::vector<int> smoothed;
  for (std::uint64_t turn = 0; turn < 6; ++turn) smoothed.push_back(toSmooth(-1, {true, true, true}, 1, turn) + 1);
  EXPECT_EQ(smoothed, (std::vector<int>{2, 3, 2, 1, 2, 3})) << "the shown eye every other time, the others in turn";
  struct Case {
    int underWay;
    std::array<bool, 3> hasRays;
    int shown;
    std::uint64_t turn;
    int eye;
  };
  const Case cases[] = {
      {2, {true, true, true}, 0, 0, 2},      // rounds under way go on, whatever the turn
      {-1, {false, true, true}, 0, 0, 1},    // the shown eye has no rays yet: the next in the rotation
      {-1, {true, false, false}, 1, 0, 0},   // only one eye has rays
      {-1, {false, false, true}, 0, 3, 2},
      {-1, {false, false, false}, 2, 0, -1}, // nothing to smooth
  };
  for (const Case& test : cases) {
    EXPECT_EQ(toSmooth(test.underWay, test.hasRays, test.shown, test.turn), test.eye)
        << test.underWay << " " << test.turn;
  }
}

TEST(DepartureEyesTest, AnEyeIsPresentableThenFinishedByRaysOrByItsTimeLimit) {
  struct Case {
    EyeProgress eye;
    EyeNeed need;
  };
  const Case cases[] = {
      {{false, 500, 5000, false, 60}, EyeNeed::Unready},  // not at this size
      {{true, 59, 100, false, 60}, EyeNeed::Unready},
      {{true, 1, 4096, true, 120}, EyeNeed::Finished},
      {{true, 90, 300, false, 120}, EyeNeed::Refining},
      {{true, 130, 300, true, 120}, EyeNeed::Refining},  // a sweep under way
      {{true, 130, 300, false, 120}, EyeNeed::Finished},
  };
  for (const Case& test : cases) EXPECT_EQ(need(test.eye), test.need) << test.eye.seconds << " " << test.eye.rays;
  EXPECT_EQ(eyeTimeLimit(false, 200), 60);
  EXPECT_EQ(eyeTimeLimit(true, 200), 200);
  EXPECT_EQ(eyeTimeLimit(true, 0), 120);

  struct Look {
    EyeLookMark last;
    std::uint64_t rays, carries;
    bool again;
  };
  const Look looks[] = {{{600, 1}, 608, 1, false}, {{600, 1}, 609, 1, true}, {{100, 1}, 107, 1, false},
                        {{100, 1}, 108, 1, true},  {{0, 0}, 1, 0, true},     {{100, 1}, 50, 1, true},
                        {{100, 1}, 101, 2, true}};
  for (const Look& look : looks) EXPECT_EQ(needsLook(look.last, look.rays, look.carries), look.again) << look.rays;
}

TEST(DepartureEyesTest, BakesAreSizedByShapeAndPacedByTheirSeconds) {
  struct Size {
    PixelSize frame;
    RaysSize bake;
  };
  for (const Size& size : {Size{{1920, 1080}, {1280, 720, 3}}, Size{{3840, 2160}, {1280, 720, 3}},
                           Size{{1920, 1200}, {1280, 800, 3}}, Size{{2560, 1080}, {1280, 540, 2}},
                           Size{{640, 480}, {640, 480, 1}}}) {
    EXPECT_EQ(bakeSize(size.frame), size.bake) << size.frame.width << "x" << size.frame.height;
  }
  TracePace pace;
  pace.flatOut = false;
  pace.pixelBudget = 90'000;
  const RaysSize film{1280, 720, 3};
  EXPECT_EQ(pixelsThisFrame(pace, {0, true}, 10, film), 90'000u);
  EXPECT_EQ(pixelsThisFrame(pace, {0, false}, 10, film), 90'000u) << "the base is capped by the budget";
  pace.pixelBudget = 3'000'000;
  EXPECT_EQ(pixelsThisFrame(pace, {0, false}, 10, film), 921'600u);
  EXPECT_EQ(pixelsThisFrame(pace, {0, false}, 80, film), 230'400u);
  EXPECT_EQ(pixelsThisFrame(pace, {-1, false}, 130, film), 16'000u);
  pace.flatOut = true;
  EXPECT_EQ(pixelsThisFrame(pace, {1, true}, 10, film), 4'000'000u);
}

}  // namespace
}  // namespace lum
