// The bead maze's ear and sway: the seeded start, frames that are skipped or capped, silence, each wire's
// slice of the bands, strikes that must re-arm, the lead that moves on at a single frame's section change, the
// moods a section change leaves, and a camera swing that no broken number can poison.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/vol7/BeadMazeEar.h"

namespace lum {
namespace {

// Each frame lasts a sixtieth of a second; the silence has 192 bands at 0.
constexpr double kFrame = 1.0 / 60.0;
const std::vector<float> kSilence(192, 0.0f);

std::vector<float> flat(float level) { return std::vector<float>(192, level); }

// Runs `seconds` of frames with the same bands and no events.
void hearFor(BeadMazeEar& ear, const std::vector<float>& bands, double seconds) {
  // Frames step until `seconds` is reached, with no kick and section code 0.
  for (double t = 0; t < seconds; t += kFrame) ear.step(bands, false, 0, kFrame);
}

// `reset` takes the five direction flags and the lead from the seed; only the lead wire starts
// with weight 1.
TEST(BeadMazeEar, ResetTakesTheLeadAndDirectionsFromTheSeed) {
  struct Case {
    std::uint32_t seed;
    std::array<bool, 5> reversed;
    std::uint32_t lead;
  };
  const Case cases[] = {
      {0xBEAD3A2Eu, {true, false, false, false, true}, 2},
      {0, {false, true, true, true, true}, 3},
      {12345, {false, true, true, true, false}, 4},
  };
  for (const Case& c : cases) {
    BeadMazeEar ear;
    ear.reset(c.seed);
    EXPECT_EQ(ear.reversed, c.reversed) << c.seed;
    EXPECT_EQ(ear.lead, c.lead) << c.seed;
    for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(ear.weight[k], k == c.lead ? 1.0 : 0.0);
  }
}

TEST(BeadMazeEar, AFrameWithoutAUsableTimeStepOnlyClearsItsFlags) {
  // The steps cover zero, negative, not a number and infinity, and each must be refused.
  const double steps[] = {0, -0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (const double dt : steps) {
    BeadMazeEar ear;
    ear.reset(1);
    // Two seconds of level and then a kick frame with section 3 set the flags that the refused
    // frame must clear.
    hearFor(ear, flat(0.3f), 2);
    ear.step(flat(0.9f), true, 3, kFrame);
    ASSERT_TRUE(ear.kickHeard);
    ASSERT_EQ(ear.section, 3);
    const BeadMazeEar before = ear;
    // The refused frame repeats the kick and the section, yet it only clears the flags; level,
    // lead time and glow stay as copied.
    ear.step(flat(0.9f), true, 3, dt);
    EXPECT_FALSE(ear.kickHeard) << dt;
    EXPECT_EQ(ear.section, 0) << dt;
    EXPECT_FALSE(ear.leadChanged) << dt;
    EXPECT_EQ(ear.level, before.level) << dt;
    EXPECT_EQ(ear.leadTime, before.leadTime) << dt;
    EXPECT_EQ(ear.glow, before.glow) << dt;
  }
}

TEST(BeadMazeEar, ALongFrameIsSteppedAsATenthOfASecond) {
  BeadMazeEar slow;
  BeadMazeEar capped;
  // Both ears start fresh, so a capped half second leaves the lead time at exactly 0.1.
  slow.step(flat(0.4f), false, 0, 0.5);
  capped.step(flat(0.4f), false, 0, 0.1);
  EXPECT_EQ(slow.level, capped.level);
  EXPECT_EQ(slow.leadTime, capped.leadTime);
  EXPECT_DOUBLE_EQ(slow.leadTime, 0.1);
}

TEST(BeadMazeEar, SilenceDimsEveryWireStopsTheLeadClockAndHidesSections) {
  BeadMazeEar ear;
  ear.reset(1);
  // Five seconds at 0.5 build up glow and drive, so the silence has something to dim.
  hearFor(ear, flat(0.5f), 5);
  const double heard = ear.leadTime;
  ASSERT_GT(ear.glow[0], 0.1);
  ASSERT_GT(ear.drive[0], 0.3);
  std::vector<float> quiet(192, 0.01f);  // at most 0.01 counts as nothing heard
  // One infinite band must not make the quiet count as heard.
  quiet[5] = std::numeric_limits<float>::infinity();
  // Ten seconds of quiet with a kick on every frame, and section 3 at frame 300, must hide both
  // the kicks and the section.
  for (int frame = 0; frame < 600; ++frame) ear.step(quiet, true, frame == 300 ? 3 : 0, kFrame);
  EXPECT_FALSE(ear.present);
  EXPECT_FALSE(ear.kickHeard);
  EXPECT_EQ(ear.section, 0);
  EXPECT_EQ(ear.leadTime, heard);
  EXPECT_LT(ear.glow[0], 0.01);
  EXPECT_LT(ear.drive[0], 0.01);
  EXPECT_LT(ear.hearingGlow, 0.01);
}

TEST(BeadMazeEar, EachWireHearsItsOwnSliceAndNoneHearsTheTopTenth) {
  struct Case {
    std::size_t from;
    std::size_t to;  // one past the last band
    int wire;        // -1: no wire
  };
  // The wires take bands 0 to 29, 30 to 64, 65 to 98, 99 to 133 and 134 to 171; bands 173 to 191
  // reach no wire.
  const Case cases[] = {{0, 30, 0}, {30, 65, 1}, {65, 99, 2}, {99, 134, 3}, {134, 172, 4}, {173, 192, -1}};
  for (const Case& c : cases) {
    std::vector<float> bands(192, 0.0f);
    for (std::size_t k = c.from; k < c.to; ++k) bands[k] = 0.6f;
    BeadMazeEar ear;
    hearFor(ear, bands, 1);
    EXPECT_TRUE(ear.present);
    for (int i = 0; i < 5; ++i) {
      if (i == c.wire) {
        // After one second the sliced level has almost reached the 0.6 of its bands.
        EXPECT_NEAR(ear.level[i], 0.6, 0.01) << c.from;
      } else {
        EXPECT_EQ(ear.level[i], 0.0) << "band " << c.from << " reached wire " << i;
      }
    }
  }
}

TEST(BeadMazeEar, ASliceStrikesOnlyAfterItHasBeenArmedByAQuietSpell) {
  BeadMazeEar ear;
  int strikes = 0;
  auto hear = [&](float level, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      ear.step(flat(level), false, 0, kFrame);
      strikes += ear.struck[0] ? 1 : 0;
    }
  };
  // The first half second strikes nothing; 16 steady seconds re-arm the slice; a jump to 1.0 then
  // strikes once and not again while held.
  hear(0.5f, 0.5);
  EXPECT_EQ(strikes, 0) << "the first burst of sound finds every slice unarmed";
  hear(0.5f, 16);
  EXPECT_EQ(strikes, 0);
  EXPECT_TRUE(ear.armed[0]) << "a steady level sinks to its floor and re-arms the slice";
  hear(1.0f, 1);
  EXPECT_EQ(strikes, 1);
  hear(1.0f, 1);
  EXPECT_EQ(strikes, 1) << "a slice held loud cannot strike again";
  // The strike's trace stays above 0.3 one second after it.
  EXPECT_GT(ear.strikes[0], 0.3);
}

// The section code lasts one frame: each case is a run of music with single-frame section events.
TEST(BeadMazeEar, TheLeadMovesOnAtTheFrameOfASectionChangeOnceItHasLedForTwentySeconds) {
  struct Event {
    double at;  // seconds into the music
    std::int32_t code;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
    double seconds;
    std::vector<double> movesAt;
  };
  // The lead moves only on codes 3 and 4 after 20 s as lead: a move at 21 s, then 30 s is only 9 s
  // later, and 42 s is 21 s later.
  const Case cases[] = {
      {"no change of section: the lead waits", {}, 30, {}},
      {"music back after 25 s", {{25, 3}}, 26, {25}},
      {"a long stretch after 25 s", {{25, 4}}, 26, {25}},
      {"louder or quieter music never moves it", {{21, 1}, {23, 2}}, 26, {}},
      {"too early, then in time", {{10, 4}, {21, 4}}, 22, {21}},
      {"two changes in a row move it once", {{21, 3}, {21 + kFrame, 3}}, 22, {21}},
      {"the clock starts again after a move", {{21, 3}, {30, 4}, {42, 4}}, 43, {21, 42}},
  };
  for (const Case& c : cases) {
    BeadMazeEar ear;
    ear.reset(0);
    const std::uint32_t first = ear.lead;
    std::vector<double> moves;
    std::size_t next = 0;
    // The frame count is rounded, so adding up frame times cannot add or drop a frame.
    const int frames = static_cast<int>(std::lround(c.seconds / kFrame));
    for (int frame = 0; frame < frames; ++frame) {
      const double t = frame * kFrame;
      std::int32_t code = 0;
      // An event fires on the first frame whose time reaches it, with 1e-9 allowed for rounding in
      // frame × kFrame.
      if (next < c.events.size() && t >= c.events[next].at - 1e-9) code = c.events[next++].code;
      ear.step(flat(0.4f), false, code, kFrame);
      // The section equals the code on that frame alone, so it is back to 0 on the next.
      EXPECT_EQ(ear.section, code) << c.what;
      if (ear.leadChanged) moves.push_back(t);
    }
    ASSERT_EQ(moves.size(), c.movesAt.size()) << c.what;
    for (std::size_t m = 0; m < moves.size(); ++m) EXPECT_NEAR(moves[m], c.movesAt[m], 2 * kFrame) << c.what;
    // Each move advances the lead by one wire, wrapping after wire 4.
    EXPECT_EQ(ear.lead, (first + moves.size()) % 5) << c.what;
  }
}

TEST(BeadMazeEar, ASectionChangeLeavesAMoodThatFades) {
  struct Case {
    const char* what;
    std::int32_t code;
    bool heard;
    double lively;  // just after the change frame
    double calm;
  };
  // f is one frame of decay with a 2.5 s time constant, about 0.9934; g is exp(-kFrame × 0.5),
  // about 0.9917.
  const double f = std::exp(-kFrame / 2.5);
  const double g = std::exp(-kFrame * 0.5);
  // Codes 1 and 3 make the ear fully lively and code 4 half as lively; code 2 calms it whether
  // heard or not; code 1 in silence leaves no mood.
  const Case cases[] = {
      {"louder", 1, true, f, 0},
      {"music back", 3, true, f, 0},
      {"long stretch", 4, true, 0.5 * f, 0},
      {"quieter", 2, true, 0, g},
      {"quieter, heard in silence", 2, false, 0, g},
      {"louder, in silence", 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    BeadMazeEar ear;
    ear.step(c.heard ? flat(0.4f) : kSilence, false, c.code, kFrame);
    EXPECT_NEAR(ear.lively, c.lively, 1e-9) << c.what;
    EXPECT_NEAR(ear.calm, c.calm, 1e-9) << c.what;
    hearFor(ear, c.heard ? flat(0.4f) : kSilence, 10);
    // Ten seconds later the liveliness has fallen by e⁻⁴, about 0.018, so under 0.03.
    EXPECT_LT(ear.lively, 0.03) << c.what << ": the mood outlasted its change";
  }
}

TEST(BeadMazeSway, SwingsWithFullMusicAndShrugsOffBrokenNumbers) {
  BeadMazeEar ear;
  BeadMazeSway sway;
  // One second at 0.2, then 29 s at 0.6, so the music swells and the sway builds up bustle.
  for (double t = 0; t < 30; t += kFrame) {
    ear.step(t < 1 ? flat(0.2f) : flat(0.6f), false, 0, kFrame);
    sway.step(ear, kFrame);
  }
  EXPECT_GT(sway.bustle, 0.1);
  EXPECT_GT(sway.phase, 0.01);
  EXPECT_NEAR(sway.yaw, 0.62 * std::sin(sway.phase), 1e-12);

  // A copy with bustle of not a number and an infinite phase must come back to 0 for both after
  // one step, with a finite yaw.
  BeadMazeSway broken = sway;
  broken.bustle = std::numeric_limits<double>::quiet_NaN();
  broken.phase = std::numeric_limits<double>::infinity();
  broken.step(ear, kFrame);
  EXPECT_EQ(broken.phase, 0.0);
  EXPECT_TRUE(std::isfinite(broken.yaw));
  EXPECT_EQ(broken.bustle, 0.0);

  // A mean of not a number in the ear must not carry into the sway's own mean.
  ear.mean = std::numeric_limits<double>::quiet_NaN();
  const BeadMazeSway before = sway;
  sway.step(ear, 0);
  EXPECT_EQ(sway.phase, before.phase) << "a frame without time does not turn the camera";
  sway.step(ear, kFrame);
  EXPECT_TRUE(std::isfinite(sway.mean));
}

}  // namespace
}  // namespace lum
