// What the traced journeys share: the pace's learning and budget, the traced picture size, the plate folder, the
// settle threshold, readiness and bake progress, and the download hint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "rays/RayPlaceHint.h"
#include "rays/RaysBake.h"
#include "rays/RaysPlaceKeeper.h"
#include "rays/SettleThreshold.h"
#include "rays/TracePace.h"
#include "rays/TracedSize.h"

namespace lum::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// One step of a 60 Hz frame, the step every learn() below is given unless a row supplies its own.
constexpr double kFrame = 1.0 / 60.0;

// Sets flatOut to false so learn() adapts the budget; the flat-out test sets it back to true.
TracePace learnedPace() {
  TracePace pace;
  pace.flatOut = false;
  return pace;
}

TEST(TracePaceTest, WithoutReadingsTheBudgetJumpsToTheMostOnTheEighthFrame) {
  TracePace pace = learnedPace();
  // Readings of 0, NaN and -1 all count as no reading: seven leave the 60'000 budget, the eighth
  // raises it to the 4'000'000 most, and the count of frames without a reading then stays at 8
  // through 600 more.
  for (int frame = 1; frame <= 7; ++frame) {
    pace.learn(0, kFrame);
    EXPECT_EQ(pace.pixelBudget, 60'000) << frame;
  }
  pace.learn(kNaN, kFrame);
  EXPECT_EQ(pace.pixelBudget, 4'000'000);
  for (int frame = 0; frame < 600; ++frame) pace.learn(-1, kFrame);
  EXPECT_EQ(pace.pixelBudget, 4'000'000) << "stays there for the first minute";
  EXPECT_EQ(pace.framesWithoutReading, 8u);
  // At 30 seconds, inside the first minute, the whole 4'000'000 is given to a 1920 by 1080 trace.
  EXPECT_EQ(pace.pixelsThisFrame(30, {1920, 1080, 2}), 4'000'000u);
}

TEST(TracePaceTest, ReadingsSteerTheBudgetTowardAGpuBusyFor85PercentOfAFrame) {
  // The aim is a GPU busy for 0.85 of the step: 0.1 growth stops at 60'000 * 1.06 = 63'600, 2.0
  // stops at 60'000 * 0.85 = 51'000, 3'900'000 * 1.06 would pass the 4'000'000 most, and 17'000 *
  // 0.85 = 14'450 falls under the 16'000 floor.
  struct Case {
    double busySeconds, budget, expected;
  } cases[] = {
      {0.85 / 60, 60'000, 60'000},        // on aim: unchanged
      {0.1 / 60, 60'000, 63'600},         // idle: grows by 6 % at most
      {2.0 / 60, 60'000, 51'000},         // busy: shrinks by 15 % at most
      {0.1 / 60, 3'900'000, 4'000'000},   // never above the most
      {2.0 / 60, 17'000, 16'000},         // never below the floor
  };
  for (const Case& c : cases) {
    TracePace pace = learnedPace();
    pace.pixelBudget = c.budget;
    pace.learn(c.busySeconds, kFrame);
    EXPECT_NEAR(pace.pixelBudget, c.expected, 1e-6) << c.busySeconds << " " << c.budget;
    EXPECT_TRUE(pace.hasReading);
  }
  TracePace pace = learnedPace();
  pace.learn(0.6 / 60, kFrame);
  pace.learn(1.6 / 60, kFrame);
  // The first reading, 0.6, is taken whole; the second moves the share a fifth of the way toward
  // 1.6, giving 0.8.
  EXPECT_NEAR(pace.busyShare, 0.6 + 0.2 * (1.6 - 0.6), 1e-9) << "the share is smoothed after its first reading";
}

TEST(TracePaceTest, ALateFrameCutsTheBudgetTo70PercentNeverBelowTheFloor) {
  struct Case {
    double budget, step, expected;
    std::uint64_t late;
  } cases[] = {
      {100'000, 0.05, 70'000, 1},   // late: cut, and nothing learned from the reading
      {20'000, 0.05, 16'000, 1},    // late, but held at the floor
      {100'000, 0.024, 100'000, 0},  // within 1.45 steps: learned as on aim
      {100'000, 2.0, 100'000, 0},   // a step of a second or more is no frame step
  };
  for (const Case& c : cases) {
    TracePace pace = learnedPace();
    // This learn() gives a first reading, since before one no frame is late; a later step of 0.05
    // is three 1/60 steps, past 1.45, so 100'000 is cut to 70'000 and 20'000 to 14'000, then held
    // at 16'000, while 0.024 is 1.44 steps and on time.
    pace.learn(0.85 / 60, kFrame);
    pace.pixelBudget = c.budget;
    pace.learn(0.85 / 60, c.step);
    EXPECT_NEAR(pace.pixelBudget, c.expected, 1e-6) << c.step;
    EXPECT_EQ(pace.framesLate, c.late) << c.step;
  }
  TracePace first = learnedPace();
  first.learn(0.85 / 60, 0.2);
  EXPECT_EQ(first.framesLate, 0u) << "before any reading no frame counts as late";
}

TEST(TracePaceTest, FlatOutTracesTheMostWithoutLearning) {
  TracePace pace = learnedPace();
  pace.flatOut = true;
  // With flatOut set, learn() leaves the budget at the most and records no reading, even for a GPU
  // busy five frames long.
  pace.learn(5.0 / 60, kFrame);
  EXPECT_EQ(pace.pixelBudget, 4'000'000);
  EXPECT_FALSE(pace.hasReading);
  EXPECT_EQ(pace.shownBudget(), 4'000'000u);
  // At 100 seconds the share is an eighth, so 4'000'000 / 8 = 500'000.
  EXPECT_EQ(pace.pixelsThisFrame(100, {3840, 2160, 1}), 500'000u) << "an eighth of the most after 90 s";
}

TEST(TracePaceTest, TheBudgetOfAFrameFallsByStepsAfterTheFirstMinute) {
  struct Case {
    double seconds, budget;
    RaysSize traced;
    std::uint32_t expected;
  } cases[] = {
      {30, 60'000, {1920, 1080, 2}, 60'000},     {kNaN, 70'000, {1920, 1080, 2}, 70'000},
      {30, 9'000'000, {1920, 1080, 2}, 4'000'000}, {65, 3'000'000, {1920, 1080, 2}, 1'036'800},
      {65, 600'000, {1920, 1080, 2}, 300'000},   {80, 60'000, {100, 100, 1}, 16'000},
      {95, 800'000, {0, 0, 1}, 100'000},         {120, 4'000'000, {1920, 1080, 2}, 16'000},
  };
  // At 30 s a 9'000'000 budget is held only to the 4'000'000 most; at 65 s the share is 0.5, yet
  // 3'000'000 gives 1'036'800, half of the 2'073'600 pixels of 1920 by 1080, while 600'000 gives
  // 300'000; at 95 s an empty 0 by 0 trace holds nothing back, 800'000 / 8 = 100'000; at 80 and
  // 120 s the result is raised to the 16'000 floor.
  for (const Case& c : cases) {
    TracePace pace = learnedPace();
    pace.pixelBudget = c.budget;
    EXPECT_EQ(pace.pixelsThisFrame(c.seconds, c.traced), c.expected) << c.seconds << " " << c.budget;
  }
  // paceShare halves at 60, 75 and 90 seconds, is 0 at 120, and reads NaN seconds as the start,
  // giving 1.
  const struct {
    double seconds, share;
  } shares[] = {{0, 1}, {59.9, 1}, {60, 0.5}, {75, 0.25}, {89.9, 0.25}, {90, 0.125}, {120, 0}, {kNaN, 1}};
  for (const auto& s : shares) EXPECT_EQ(paceShare(s.seconds), s.share) << s.seconds;
}

TEST(TracedSizeTest, CommonShapesBakeAtOneLargeSizeAndOthersAtTheirOwn) {
  // 16:9 shapes, 1366 by 768 among them at about 1.779, bake at 3840 by 2160 and 16:10 at 3840 by
  // 2400, while 5:4, 4:3 and a zero-height picture keep their own size; the super-wide flag
  // changes none of these rows.
  struct Case {
    PixelSize picture, baked;
  } cases[] = {{{2560, 1440}, {3840, 2160}}, {{1920, 1080}, {3840, 2160}}, {{1366, 768}, {3840, 2160}},
               {{1920, 1200}, {3840, 2400}}, {{1280, 800}, {3840, 2400}},  {{1280, 1024}, {1280, 1024}},
               {{400, 300}, {400, 300}},     {{640, 0}, {640, 0}}};
  for (const Case& c : cases) {
    for (bool superWide : {false, true}) {
      const PixelSize baked = tracedPictureSize(c.picture, superWide);
      EXPECT_EQ(baked, c.baked) << c.picture.width << "x" << c.picture.height << " super-wide " << superWide;
    }
  }
  // Each side is divided by the third member, 3840 / 2 by 2160 / 2, and the 2 is carried along.
  const RaysSize film = filmSizeFor(3840, 2160, 2);
  EXPECT_EQ(film, (RaysSize{1920, 1080, 2})) << "every 16:9 screen traces 1920 by 1080";
}

TEST(TracedSizeTest, SuperWideScreensBakeAtOneSizeOnlyWhenAsked) {
  // Asked, a shape within 0.02 of 32:9, 3.5556, bakes at 7680 by 2160; 3600 by 1000 is 0.044 away,
  // so it keeps its size, as every row does unasked except the 16:9 one.
  struct Case {
    PixelSize picture, asked, unasked;
  } cases[] = {{{5120, 1440}, {7680, 2160}, {5120, 1440}},
               {{3840, 1080}, {7680, 2160}, {3840, 1080}},
               {{3440, 970}, {7680, 2160}, {3440, 970}},  // 3.5464, just inside 0.02 of 32:9
               {{3440, 1440}, {3440, 1440}, {3440, 1440}},  // 21:9 keeps its own size
               {{3600, 1000}, {3600, 1000}, {3600, 1000}},  // 3.6, outside
               {{1920, 1080}, {3840, 2160}, {3840, 2160}}};
  for (const Case& c : cases) {
    EXPECT_EQ(tracedPictureSize(c.picture, true), c.asked) << c.picture.width << "x" << c.picture.height;
    EXPECT_EQ(tracedPictureSize(c.picture, false), c.unasked) << c.picture.width << "x" << c.picture.height;
  }
}

TEST(TracedSizeTest, ASmallerWindowOfTheSameShapeKeepsTheLargerTrace) {
  // The rows keep the old trace when the picture is neither wider nor taller and its ratio is
  // within 1 % of the trace's: against 1200 / 600 = 2, 1009 / 500 = 2.018 keeps it, 1011 / 500 =
  // 2.022 does not, 990 / 500 = 1.98 is exactly 1 % and keeps it, and 989 / 500 = 1.978 does not.
  struct Case {
    PixelSize picture, traced, kept;
    const char* why;
  } cases[] = {
      {{1280, 720}, {3840, 2160}, {3840, 2160}, "smaller, same shape"},
      {{3840, 2160}, {3840, 2160}, {3840, 2160}, "the same size"},
      {{1000, 500}, {1200, 600}, {1200, 600}, "smaller, same shape, no common size"},
      {{1009, 500}, {1200, 600}, {1200, 600}, "0.9 % wider in shape"},
      {{1011, 500}, {1200, 600}, {1011, 500}, "1.1 % wider in shape"},
      {{990, 500}, {1200, 600}, {1200, 600}, "exactly 1 % narrower in shape"},
      {{989, 500}, {1200, 600}, {989, 500}, "just over 1 % narrower in shape"},
      {{1300, 650}, {1200, 600}, {1300, 650}, "larger"},
      {{1201, 600}, {1200, 600}, {1201, 600}, "one pixel wider"},
      {{1200, 601}, {1200, 600}, {1200, 601}, "one pixel taller"},
      {{800, 600}, {1200, 600}, {800, 600}, "another shape"},
      {{1280, 720}, {0, 0}, {1280, 720}, "nothing traced yet"},
      {{0, 720}, {3840, 2160}, {0, 720}, "an empty picture"},
  };
  for (const Case& c : cases) EXPECT_EQ(keptTracedSize(c.picture, c.traced), c.kept) << c.why;
}

TEST(TracedSizeTest, ThePlateFolderFollowsLumRaysPlate) {
  // An unset or empty LUM_RAYS_PLATE gives no folder; otherwise the value is joined with the two
  // names and the trace's width by height, with a trailing slash left in place, so '/tmp/plates/'
  // gives a double slash.
  struct Case {
    const char* value;
    std::string folder;
  } cases[] = {{nullptr, ""},
               {"", ""},
               {"/tmp/plates", "/tmp/plates/journeys/coach/1920x1080"},
               {"/tmp/plates/", "/tmp/plates//journeys/coach/1920x1080"}};
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      unsetenv("LUM_RAYS_PLATE");
    } else {
      setenv("LUM_RAYS_PLATE", c.value, 1);
    }
    EXPECT_EQ(plateFolder("journeys", "coach", {1920, 1080, 2}), c.folder) << (c.value ? c.value : "unset");
  }
  // Unset again so that no later test sees the last value.
  unsetenv("LUM_RAYS_PLATE");
}

TEST(SettleThresholdTest, EveryPlaceOfTheTableRestsAfter120SecondsAndOthersFollowTheirFallback) {
  for (const char* name : {"coach", "flightdeck", "keeper", "station", "terminal", "wheel"}) {
    EXPECT_EQ(placeSettleThreshold(name, 0.8), 120) << name;
  }
  // Other names, 'Coach' among them since the capital keeps it out of the table, take their
  // fallback: 0.5 gives 37.5, 0.8 gives 60, 0.9 gives 75, 0.95 gives 90, and 1.0, 2.0 and NaN all
  // give 120.
  struct Case {
    const char* name;
    double fallback, seconds;
  } cases[] = {{nullptr, 1.0, 120}, {"skating", 0.8, 60}, {nullptr, 0.9, 75},  {"Coach", 0.95, 90},
               {nullptr, 2.0, 120}, {nullptr, kNaN, 120}, {nullptr, 0.5, 37.5}};
  for (const Case& c : cases) {
    EXPECT_NEAR(placeSettleThreshold(c.name, c.fallback), c.seconds, 1e-9) << (c.name ? c.name : "none") << c.fallback;
  }
  // 75 matches the paceShare steps summed over 120 s: 60 * 1 + 15 * 0.5 + 15 * 0.25 + 30 * 0.125;
  // NaN seconds give 0.
  EXPECT_EQ(settleEffort(120), 75);
  EXPECT_EQ(settleEffort(kNaN), 0);
}

// Sets the progress seconds and band and the copied settle flag and wanted seconds, leaving the
// rest of the bake as constructed.
RaysBake bakeAt(double seconds, bool settles, double settleSeconds, std::int32_t band) {
  RaysBake bake;
  bake.progress.seconds = seconds;
  bake.limitByRaysCopy = settles;
  bake.secondsWantedCopy = settleSeconds;
  bake.progress.band = band;
  return bake;
}

TEST(SettleThresholdTest, ReadinessClimbsOver90SecondsAndIsWholeOnceThePictureRests) {
  // Readiness is seconds / 90, so 30 gives 0.3333 and 45 gives 0.5, capped at 1; with 0 wanted
  // seconds a settling bake rests at 120 when its band is 0, band 5 at 130 keeps it from resting,
  // a bake that does not settle rests at 60, and NaN seconds give 0 and no rest.
  struct Case {
    double seconds;
    bool settles;
    std::int32_t band;
    float readiness;
    bool rests;
  } cases[] = {{30, true, 0, 0.3333f, false}, {90, true, 0, 1.0f, false}, {119, true, 0, 1.0f, false},
               {120, true, 0, 1.0f, true},    {130, true, 5, 1.0f, false}, {60, false, 0, 1.0f, true},
               {45, false, 0, 0.5f, false},   {kNaN, true, 0, 0.0f, false}};
  for (const Case& c : cases) {
    const RaysBake bake = bakeAt(c.seconds, c.settles, 0, c.band);
    EXPECT_NEAR(bakeReadiness(bake), c.readiness, 1e-4) << c.seconds;
    EXPECT_EQ(bakeRests(bake), c.rests) << c.seconds;
  }
}

TEST(SettleThresholdTest, BakeProgressCountsSecondsLeftAndEffortToTheRest) {
  // State 1 is baking and 0 is at rest, where percent is -1; unsettled, 59.5 of 60 s leaves 1
  // second, rounded up, at 99 %, and band 1 at 70 s keeps it baking at 0 left and 99 %; settling,
  // 30 s of 150 gives 40, matching 30 against 75, and 60 s with 0 wanted seconds leaves 60 of 120
  // and gives 80, matching 60 against 75.
  struct Case {
    double seconds;
    bool settles;
    double settleSeconds;
    std::int32_t band;
    std::uint8_t state;
    std::int32_t left, percent;
  } cases[] = {
      {0, false, 0, 0, 1, 60, 0},     {59.5, false, 0, 0, 1, 1, 99},   {60, false, 0, 0, 0, 0, -1},
      {150, true, 150, 0, 0, 0, -1},  {30, true, 150, 0, 1, 120, 40},  {70, false, 0, 1, 1, 0, 99},
      {60, true, 0, 0, 1, 60, 80},    {kNaN, true, 120, 0, 1, 120, 0},
  };
  for (const Case& c : cases) {
    const BakeProgress progress = bakeProgressOf(bakeAt(c.seconds, c.settles, c.settleSeconds, c.band));
    EXPECT_EQ(progress.state, c.state) << c.seconds;
    EXPECT_EQ(progress.secondsLeft, c.left) << c.seconds;
    EXPECT_EQ(progress.percent, c.percent) << c.seconds;
    EXPECT_FALSE(progress.steady);
  }
}

TEST(RayPlaceHintTest, DownloadLineInWholeMegabytes) {
  const std::string start = "Downloading film-quality ray-traced lighting, ";
  // Megabytes are 1'000'000 bytes: a 250'000 total shows as 1 and 1'499'999 done as 1, 3'600'000
  // shows as 4, done past the total shows as the total, and a total of 0 or below gives no line.
  struct Case {
    std::int64_t done, all;
    std::string hint;
  } cases[] = {{0, 250'000, start + "0 of 1 MB"}, {1'499'999, 3'600'000, start + "1 of 4 MB"},
               {5'000'000, 3'600'000, start + "4 of 4 MB"}, {-1, -1, ""}, {10, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(downloadNotice(c.done, c.all), c.hint) << c.done << " " << c.all;
}

TEST(RayPlaceHintTest, AFailedDownloadIsToldFor20SecondsOfTheKeepersClock) {
  RaysPlaceKeeper keeper;
  EXPECT_EQ(rayPlaceHint(keeper), "");
  keeper.fetchFailed = true;
  EXPECT_EQ(rayPlaceHint(keeper), "") << "a failure time still unset never shows";
  keeper.failureSeenAt = 100;
  // The notice shows while the keeper's clock is under 20 seconds past failureSeenAt, so 119.9
  // shows it and 120 does not.
  const struct {
    double clock;
    const char* hint;
  } cases[] = {{100, "Cannot download assets. Tracing locally."},
               {119.9, "Cannot download assets. Tracing locally."},
               {120, ""}};
  for (const auto& c : cases) {
    keeper.clockNow = c.clock;
    EXPECT_EQ(rayPlaceHint(keeper), c.hint) << c.clock;
  }
}

}  // namespace
}  // namespace lum::testing
