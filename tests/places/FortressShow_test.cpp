// Fortress Fromage's story on the processor: targets placed on the face clear of the holes and aims that reach
// them, the cannon loading, firing on every other beat only when it has turned onto its target, balls landing as
// holes (the cheddar's bouncing off), the bouts of the seven cheeses, the American's shouts, the Stilton's lobs,
// the words' places and the banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol3/cheese/FortressAim.h"
#include "places/vol3/cheese/FortressBanner.h"
#include "places/vol3/cheese/FortressEffect.h"
#include "places/vol3/cheese/FortressShow.h"
#include "places/vol3/cheese/FortressWords.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

// One frame at sixty a second. `run` and the loop tests add 2 * kFrame to the beat clock each
// frame, so the clock moves two beats a second.
constexpr double kFrame = 1.0 / 60;

// Where a ball fired with `aim` crosses the face (x, y on the face), by its flight under gravity.
std::array<float, 2> faceHit(FortressAngles aim) {
  const FortressVec d = fortressDirection(aim), m = fortressMuzzle(aim);
  // t is the flight time from the muzzle's depth to the face at the ball's forward speed,
  // kFortressBallSpeed * d.z. The check redoes the flight itself, so it does not depend on how
  // placeFortressTarget solved for the aim.
  const float t = (kFortressFace - m.z) / (kFortressBallSpeed * d.z);
  // x moves on at a steady rate. y also drops by 4.905 t² and is lowered by a fixed 26 before it
  // is compared with the target's y.
  return {m.x + kFortressBallSpeed * d.x * t, m.y + kFortressBallSpeed * d.y * t - 4.905f * t * t - 26};
}

// Runs `show` for `seconds` at 2 beats a second from beat clock `beats`, baked; answers the beat clock reached.
double run(FortressShow& show, double seconds, double beats = 0, bool paused = false) {
  // Rounding rather than truncating gives whole frames even when seconds / kFrame comes out just
  // under an integer; 2.7 seconds gives 162 frames.
  const int frames = int(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) {
    // While paused the beat clock stands still, but dt still passes to the show each frame.
    if (!paused) beats += 2 * kFrame;
    // The trailing true marks the scenery as baked; the unbaked test passes false in that place.
    show.step({kFrame, paused, beats, 1280, 720, true});
  }
  // Answering the clock lets the next call go on from the same beat instead of starting again at
  // zero.
  return beats;
}

TEST(FortressAim, TargetsLieOnTheirCheesesFaceAndTheAimReachesThem) {
  // Every cheese is tried with 40 seeds, so each rule below is checked against many drawn spots.
  for (std::uint32_t cheese = 0; cheese < kFortressCheeses; ++cheese) {
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
      const FortressTarget target = placeFortressTarget(cheese, seed, {});
      EXPECT_GE(target.radius, 1.8f);
      EXPECT_LE(target.radius, 3.2f);
      // The American's target is pinned to the centre of the face.
      if (cheese == kAmerican) {
        EXPECT_EQ(target.x, 0.0f);
        EXPECT_EQ(target.y, 0.0f);
      } else if (cheese == kOaxaca) {
        // Oaxaca's targets stay inside a circle of radius 13; all other cheeses use a rectangle of
        // ±29 by ±20.
        EXPECT_LE(std::hypot(target.x, target.y), 13.0f);
      } else {
        EXPECT_LE(std::fabs(target.x), 29.0f);
        EXPECT_LE(std::fabs(target.y), 20.0f);
      }
      // The yaw stays within about ±0.21 and the pitch never goes below -0.017. These are radians,
      // since the show test compares them with atan2 and asin.
      EXPECT_LE(std::fabs(target.aim.yaw), 0.21f);
      EXPECT_GE(target.aim.pitch, -0.017f);
      // Where the recomputed flight lands must lie within 0.05 of the target, so the aim and the
      // ballistics agree.
      const std::array<float, 2> hit = faceHit(target.aim);
      EXPECT_NEAR(hit[0], target.x, 0.05) << cheese << " " << seed;
      EXPECT_NEAR(hit[1], target.y, 0.05) << cheese << " " << seed;
    }
  }
}

TEST(FortressAim, ATargetKeepsClearOfHolesUntilNoSpotIsFree) {
  std::vector<FortressHole> holes;
  for (std::uint32_t seed = 0; seed < 12; ++seed) {
    // Each target is placed on cheese 2 against every earlier target, which is kept as a hole, so
    // the face fills up over the twelve seeds.
    const FortressTarget target = placeFortressTarget(2, seed, holes);
    for (const FortressHole& hole : holes) {
      // The clearance is the sum of both radii plus a 0.5 margin, measured between centres.
      EXPECT_GT(std::hypot(target.x - hole.x, target.y - hole.y), target.radius + hole.radius + 0.5f);
    }
    holes.push_back({target.x, target.y, target.radius, 0});
  }
  // A face covered by one huge hole: the 24th try is taken whatever it is.
  const std::vector<FortressHole> covered = {{0, 0, 100, 0}};
  const FortressTarget last = placeFortressTarget(2, 3, covered);
  // The expected fallback spot is rebuilt from seed 3's base. Draws 1 and 2 are mapped through 2d
  // − 1 onto the ±29 and ±20 rectangle checked in the first test.
  const std::uint32_t base = (3 * 97 + 23) * 0x9E3779B1u;
  EXPECT_FLOAT_EQ(last.x, (2 * fortressDraw(base, 1) - 1) * 29);
  EXPECT_FLOAT_EQ(last.y, (2 * fortressDraw(base, 2) - 1) * 20);
}

TEST(FortressShow, LoadsTheRackInOrderAndFiresOnEveryOtherBeatOnceAimed) {
  FortressShow show(2, 1, 1, 1);
  std::vector<float> numbers;
  std::vector<double> shotTimes, shotSteps;
  double beats = 0;
  // 1200 frames give twenty seconds of the show at two beats a second.
  for (int i = 0; i < 60 * 20; ++i) {
    beats += 2 * kFrame;
    // The shot count and the aim are read before stepping. A shot in this step is then seen by the
    // count changing, and it is checked against the aim the cannon was turning toward, not a
    // target picked after it fired.
    const std::uint32_t before = show.shotsFired();
    const FortressAngles aimedAt = show.target().aim;
    show.step({kFrame, false, beats, 1280, 720, true});
    if (show.shotsFired() != before) {
      shotTimes.push_back(show.time());
      // floor(beats / 2) numbers the two-beat step, so steps that strictly increase mean no step
      // fires twice.
      shotSteps.push_back(std::floor(beats * 0.5));
      const auto& launches = show.block().ballLaunch;
      // The ball whose fourth launch component is largest is taken as the newest one.
      const auto newest = std::max_element(launches.begin(), launches.end(),
                                           [](const auto& a, const auto& b) { return a[3] < b[3]; });
      // ballNumber runs parallel to ballLaunch, so the same index gives the newest ball's number
      // and direction.
      const auto& ball = show.block().ballNumber[std::size_t(newest - launches.begin())];
      numbers.push_back(ball[0]);
      // Fired only once the cannon had turned onto its target.
      EXPECT_NEAR(std::atan2(ball[1], ball[3]), aimedAt.yaw, 0.0041);
      EXPECT_NEAR(std::asin(ball[2]), aimedAt.pitch, 0.0041);
    }
  }
  ASSERT_GE(shotTimes.size(), 3u);
  EXPECT_GE(shotTimes.front(), 2.6) << "not before the cheese has arrived";
  for (std::size_t i = 1; i < shotSteps.size(); ++i) {
    EXPECT_GT(shotSteps[i], shotSteps[i - 1]) << "one shot a two-beat step at most";
  }
  EXPECT_EQ(numbers[0], 12.0f) << "the first ball of a run is the 12";
  EXPECT_EQ(numbers[1], 11.0f);
  EXPECT_EQ(numbers[2], 10.0f);
  // Adding 0u makes both sides of the comparison unsigned.
  EXPECT_LE(show.holesMade() + 0u, fortressCheese(2).holes);
}

TEST(FortressShow, ASteadyBoutSizesNothing) {
  FortressShow show(0, 1, 1, 1);
  // Seven counts, one for each cheese's words.
  show.setWordCounts({5, 4, 4, 3, 5, 5, 5});
  // The first three seconds run outside the counter, so anything allocated when the cheese arrives
  // is not counted.
  const double beats = run(show, 3.0);
  testing::CountingNew counting;
  // Eight more seconds of firing, landing and words must not allocate at all while `counting` is
  // alive.
  run(show, 8.0, beats);
  EXPECT_EQ(counting.count(), 0u);
  EXPECT_GT(show.holesMade(), 0u) << "balls landed and words were put up meanwhile";
}

TEST(FortressShow, NoBallLeavesWhilePausedOrUnbaked) {
  FortressShow paused(0, 1, 1, 1);
  run(paused, 10, 0, true);
  EXPECT_EQ(paused.shotsFired(), 0u);
  FortressShow unbaked(0, 1, 1, 1);
  double beats = 0;
  // The beats advance but the last field is false, so the scenery is never baked; the show must
  // neither fire nor arm.
  for (int i = 0; i < 600; ++i) unbaked.step({kFrame, false, beats += 2 * kFrame, 1280, 720, false});
  EXPECT_EQ(unbaked.shotsFired(), 0u);
  EXPECT_FALSE(unbaked.armed());
}

TEST(FortressShow, BoutsFinishLeaveAndBringTheNextCheese) {
  FortressShow show(0, 1, 1, 1);
  std::vector<std::uint32_t> cheeses = {show.cheese()};
  double beats = 0;
  // This runs at most 120 seconds and stops once two changes of cheese have been seen.
  for (int i = 0; i < 60 * 120 && cheeses.size() < 3; ++i) {
    beats += 2 * kFrame;
    show.step({kFrame, false, beats, 1280, 720, true});
    if (show.cheese() != cheeses.back()) {
      cheeses.push_back(show.cheese());
      // At the frame a new cheese appears, its bout has just begun and its face is whole.
      EXPECT_EQ(show.bout(), FortressBout::arriving);
      EXPECT_EQ(show.holesMade(), 0u);
      EXPECT_NEAR(show.block().cheese[1], 80, 1e-3) << "the next slice drops in from above";
    }
    // At no frame may the holes exceed what the current cheese allows.
    EXPECT_LE(show.holesMade(), fortressCheese(show.cheese()).holes);
  }
  EXPECT_EQ(cheeses, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(FortressShow, TheAmericanNeverFiresShoutsEveryFourBeatsAndEndsAfterThirtyTwo) {
  FortressShow show(kAmerican, 1, 1, 1);
  show.setWordCounts({5, 4, 4, 3, 5, 5, 5});
  // 2.7 seconds is past the arrival; in the loading test the first shot comes no sooner than 2.6
  // seconds.
  double beats = run(show, 2.7);
  ASSERT_EQ(show.bout(), FortressBout::playing);
  std::vector<std::int32_t> said;
  double last = -100;
  int frames = 0;
  while (show.bout() == FortressBout::playing && frames++ < 60 * 30) {
    beats = run(show, kFrame, beats);
    for (const FortressWordSlot& slot : show.words().slots()) {
      // `shown` is the time a word went up, so a stamp later than the last one seen marks a new
      // shout and records it once.
      if (slot.shown > last) {
        said.push_back(slot.word);
        last = slot.shown;
        EXPECT_EQ(slot.position == 0 || slot.position == 2, slot.word % 2 == 0) << "even words from the left";
      }
    }
  }
  EXPECT_EQ(show.shotsFired(), 0u);
  // Sixteen two-beat steps make the thirty-two beats of the American's bout.
  EXPECT_EQ(show.steps(), 16u);
  EXPECT_NEAR(frames * kFrame, 15.5, 0.55) << "sixteen two-beat steps at two beats a second";
  // Eight shouts, one every four beats over thirty-two, go through five words and wrap back to the
  // first.
  EXPECT_EQ(said, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 0, 1, 2}));
  EXPECT_GT(show.story()[0], 0.5f) << "the banner slackened";
}

TEST(FortressShow, TheCheddarsBallsBounceOffLeavingDentsOnly) {
  FortressShow show(kCheddar, 3, 1, 1);
  run(show, 8);
  ASSERT_GT(show.shotsFired(), 1u);
  EXPECT_LE(show.holesMade(), show.shotsFired());
  // Every hole the cheddar records has a fourth component of 1, which marks it as a dent.
  for (std::uint32_t i = 0; i < show.holesMade(); ++i) EXPECT_EQ(show.block().holes[i][3], 1.0f);
  // A bounced ball flies back toward the cannon (its velocity along z turned) and lands again without a hole.
  bool bounced = false;
  // A negative z velocity on any ball shows that one bounced back toward the cannon.
  for (const auto& velocity : show.block().ballVelocity) bounced = bounced || velocity[2] < 0;
  EXPECT_TRUE(bounced);
}

TEST(FortressShow, TheStiltonHitsTheCannonAtMostOnceABout) {
  int hits = 0;
  for (std::uint32_t seed = 0; seed < 6; ++seed) {
    FortressShow show(kStilton, seed, seed * 31, 1);
    double beats = 0;
    double hitAt = -1;
    // Each seed runs for up to twelve seconds and stops early once the Stilton's bout gives way to
    // the next cheese.
    for (int i = 0; i < 60 * 12 && show.cheese() == kStilton; ++i) {
      beats = run(show, kFrame, beats);
      // cannonHit stays negative until the cannon is hit, then holds the time of that hit.
      if (show.cannonHit() >= 0 && hitAt < 0) hitAt = show.cannonHit();
      if (hitAt >= 0) {
        // The stamp never changes after the first hit, so a second lob cannot hit within the bout.
        EXPECT_EQ(show.cannonHit(), hitAt);
        if (show.time() - hitAt >= 0.35) {
          // From 0.35 seconds after the hit, beat[2] must stay at 1.
          EXPECT_EQ(show.block().beat[2], 1.0f) << "knocked fully back";
        }
      }
    }
    hits += hitAt >= 0 ? 1 : 0;
  }
  // At least one of the six seeds must see the cannon hit.
  EXPECT_GT(hits, 0);
}

TEST(FortressWords, AWordTakesTheHitsSideAndNothingWhenEveryPlaceIsBusy) {
  FortressWords words(5);
  struct Case {
    float x;
    std::uint32_t position;
  };
  // Right hits try 1, 3, 2, 0; while all four stay busy the next hit shouts nothing.
  const Case cases[] = {{2, 1}, {3, 3}, {4, 2}, {5, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(words.putUp(0, 5, c.x, 1.0));
    const auto& slots = words.slots();
    const auto newest = std::max_element(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
      // Ties in `shown` are broken by address, so the later slot counts as the newest.
      return a.shown < b.shown || (a.shown == b.shown && &a < &b);
    });
    EXPECT_TRUE(words.busy(c.position, 1.0)) << c.x;
    // A negative tilt goes with places 0 and 2, the left-hand ones.
    EXPECT_EQ(newest->tilt < 0, c.position == 0 || c.position == 2);
  }
  // At 2.0 seconds all four places are still busy, so a hit from the left finds none free.
  EXPECT_FALSE(words.putUp(0, 5, -1, 2.0));
  EXPECT_TRUE(words.putUp(0, 5, -1, 3.3)) << "free again after 2.2 seconds";
  EXPECT_FALSE(FortressWords().putUp(0, 0, 1, 1.0)) << "a cheese without words shouts nothing";
}

TEST(FortressWords, TheAmericansStoryRisesAndFallsWithItsBeats) {
  // At beat zero no part of the story has begun.
  EXPECT_EQ(fortressStory(0), (std::array<float, 5>{}));
  const std::array<float, 5> early = fortressStory(2);
  EXPECT_FLOAT_EQ(early[0], 0.5f);
  EXPECT_EQ(early[1], 0.0f);
  const std::array<float, 5> late = fortressStory(30);
  EXPECT_EQ(late[0], 1.0f);
  EXPECT_EQ(late[1], 1.0f);
  EXPECT_EQ(late[3], 0.0f);
  EXPECT_EQ(late[4], 1.0f);
  // Each part reaches 1 at its own beat: part 2 by 4.5 and part 3 by 12.5.
  EXPECT_FLOAT_EQ(fortressStory(4.5)[2], 1.0f);
  EXPECT_FLOAT_EQ(fortressStory(12.5)[3], 1.0f);
}

TEST(FortressBanner, HangsFromItsRopeAndMovesOnlyWithTime) {
  FortressBanner banner;
  banner.hang({0, 0, 0}, 0);
  // With a zero time step the banner reports no movement.
  EXPECT_FALSE(banner.step(1.0, 0, {0, 0, 0}, 0));
  // Right after hanging, row 5 sits 5 × 1.6 below the rope's height of 66.
  EXPECT_FLOAT_EQ(banner.point(5, 0).y, 66 - 5 * 1.6f);
  // 240 frames give four seconds of wind and settling.
  for (int i = 0; i < 240; ++i) banner.step(i * kFrame, kFrame, {0, 0, 0}, 0);
  for (int column = 0; column < FortressBanner::kColumns; ++column) {
    EXPECT_FLOAT_EQ(banner.point(0, column).y, 66.0f) << "the rope holds the top row";
    const FortressVec top = banner.point(0, column), below = banner.point(1, column);
    // Neighbouring rows stay about 1.6 apart, within 0.2, however the cloth has moved.
    EXPECT_NEAR(std::hypot(top.x - below.x, top.y - below.y, top.z - below.z), 1.6f, 0.2f);
  }
  EXPECT_NE(banner.point(5, 12).z, 168.0f) << "the wind blows the cloth";
  FortressCloth cloth;
  banner.fill(cloth, 1.5f, 3.0f);
  // points is filled row by row, 24 columns to a row: row 5, column 23 is index 5 × 24 + 23 = 143.
  EXPECT_EQ(cloth.points[143][1], banner.point(5, 23).y);
  EXPECT_EQ(cloth.labelAspect, 3.0f);
}

TEST(FortressCheese, TheFirstCheeseIsChosenSeededOrFixed) {
  struct Case {
    const char* chosen;
    bool fixed;
    std::uint32_t seed, cheese;
  };
  // An in-range number is taken, even with a word after it. A number that is too large, or one
  // that overflows, gives the last cheese, 6. With seed 5, -3 and a name both give 0. With nothing
  // chosen, fixed gives 0 and seed 12 gives 5.
  const Case cases[] = {
      {"-3", false, 5, 0}, {"9", false, 5, 6}, {"cheddar", false, 5, 0}, {"4", true, 5, 4},
      {"2 please", false, 0, 2}, {"99999999999999999999", false, 0, 6}, {nullptr, true, 12, 0}, {nullptr, false, 12, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseFortressCheese(c.chosen, c.fixed, c.seed), c.cheese) << (c.chosen ? c.chosen : "unset");
  }
}

}  // namespace
}  // namespace lum
