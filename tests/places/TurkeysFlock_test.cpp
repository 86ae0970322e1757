// The turkeys' flock on the processor: which bird answers each kick, hat and onset, the frames the step refuses,
// the pace's beat rate, silence, the starting flock and the birds' boxes on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "places/vol8/TurkeysBlocks.h"
#include "places/vol8/TurkeysEffect.h"
#include "places/vol8/TurkeysFlock.h"

namespace lum {
namespace {

// One frame at 60 frames per second.
constexpr double kFrame = 1.0 / 60;

// A frame of steady sound at 2 beats per second on a 16:9 picture, with no kick, hat or onset.
// Each test marks the events it needs.
TurkeysHeard sounding() {
  TurkeysHeard heard;
  heard.dt = kFrame;
  heard.rate = 2;
  heard.low = 0.3f;
  heard.mid = 0.1f;
  heard.high = 0.05f;
  heard.peak = 0.5f;
  heard.aspect = 16.0 / 9;
  return heard;
}

// The reset is the same on every call, so a flock stepped later can be compared with a fresh one.
TurkeysFlock freshFlock() {
  TurkeysFlock flock;
  TurkeysEffect::resetFlock(flock, 1);
  return flock;
}

// The bird nearest a ground point.
int nearestBird(const TurkeysFlock& flock, double x, double z) {
  // Compares distances on the ground plane only. A tie keeps the lower-numbered bird.
  int best = 0;
  for (int i = 1; i < TurkeysFlock::kBirds; ++i) {
    const auto far = [&](int b) { return std::hypot(flock.birds[b].x - x, flock.birds[b].z - z); };
    if (far(i) < far(best)) best = i;
  }
  return best;
}

// mark adds one kind of event to a frame. answered finds the bird that reacted. order is the
// expected bird for each of the nine frames.
struct ReactionCase {
  const char* name;
  void (*mark)(TurkeysHeard&);
  // The bird that answered this frame, or -1.
  int (*answered)(const TurkeysFlock& before, const TurkeysFlock& after);
  std::vector<int> order;
};

// The expected orders walk the nine birds by fixed strides, counting round past 8 back to 0. Kicks
// go up by 5 (3, 8, 4, 0, ...). Hats go down by 2 (1, 8, 6, ...). Onsets go up by 5 from bird 2.
// Each of the three orders reaches every bird once.
TEST(TurkeysFlock, NineEventsInNineFramesReachEveryBirdInItsOrder) {
  const ReactionCase cases[] = {
      {"kicks", [](TurkeysHeard& h) { h.kick = true; },
       [](const TurkeysFlock& before, const TurkeysFlock& after) {
         for (int i = 0; i < TurkeysFlock::kBirds; ++i) {
           if (before.birds[i].peckTime < 0 && after.birds[i].peckTime >= 0) return i;
         }
         return -1;
       },
       {3, 8, 4, 0, 5, 1, 6, 2, 7}},
      {"hats", [](TurkeysHeard& h) {
         h.hat = true;
         h.hatStrength = 0.8f;
       },
       [](const TurkeysFlock& before, const TurkeysFlock& after) {
         for (int i = 0; i < TurkeysFlock::kBirds; ++i) {
           if (after.birds[i].alertTime > before.birds[i].alertTime) return i;
         }
         return -1;
       },
       {1, 8, 6, 4, 2, 0, 7, 5, 3}},
      {"onsets", [](TurkeysHeard& h) {
         h.onset = true;
         h.onsetStrength = 0.5f;
       },
       [](const TurkeysFlock& before, const TurkeysFlock& after) {
         // The new breath sits at the old breathCount. The answering bird is the one nearest where
         // the puff appears.
         const TurkeyBreath& puff = after.breaths[static_cast<std::size_t>(before.breathCount)];
         return after.breathCount == before.breathCount + 1 ? nearestBird(before, puff.x, puff.z) : -1;
       },
       {2, 7, 3, 8, 4, 0, 5, 1, 6}},
  };
  for (const ReactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TurkeysFlock flock = freshFlock();
    std::vector<int> seen;
    for (int frame = 0; frame < 9; ++frame) {
      TurkeysHeard heard = sounding();
      c.mark(heard);
      const TurkeysFlock before = flock;
      flock.step(heard);
      seen.push_back(c.answered(before, flock));
    }
    EXPECT_EQ(seen, c.order);
  }
}

// A peckTime of 0 or more marks a bird as already pecking. With all nine busy, no peck starts but
// the turn still advances, to 9 here.
TEST(TurkeysFlock, AKickWhenEveryBirdIsBusyStartsNothingAndMovesTheTurnOn) {
  TurkeysFlock flock = freshFlock();
  for (WildTurkey& bird : flock.birds) bird.peckTime = 0.1;
  flock.peck();
  EXPECT_EQ(flock.pecks, 0);
  EXPECT_EQ(flock.peckTurn, 9);
}

// A step of zero, a negative step, a step that is not a number or an infinite step is refused
// before anything moves. Even with a kick, the flock stays unplaced, unpecked and unseen.
TEST(TurkeysFlock, FramesWithoutAUsableTimeStepChangeNothing) {
  for (double dt : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(dt);
    TurkeysFlock flock = freshFlock();
    TurkeysHeard heard = sounding();
    heard.dt = dt;
    heard.kick = true;
    flock.step(heard);
    EXPECT_FALSE(flock.placed);
    EXPECT_EQ(flock.pecks, 0);
    EXPECT_EQ(flock.presence, 0);
    EXPECT_EQ(flock.flockX, freshFlock().flockX);
  }
}

// The flock's centre after a second of walking at this heard rate and time step.
double walked(double rate, double dt) {
  TurkeysFlock flock = freshFlock();
  TurkeysHeard heard = sounding();
  heard.rate = rate;
  heard.dt = dt;
  for (int i = 0; i < 10; ++i) flock.step(heard);
  return flock.flockX;
}

// Rates of 0, 0.2 and not a number all walk exactly like 1.8, and 10 walks like 4. The check that
// 1.8 and 4 differ keeps these equalities from passing trivially.
TEST(TurkeysFlock, BeatRatesOutsideTheirRangeWalkAtTheirStandIns) {
  const struct {
    double rate, same;
  } cases[] = {{0, 1.8}, {0.2, 1.8}, {std::numeric_limits<double>::quiet_NaN(), 1.8}, {10, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(walked(c.rate, 0.1), walked(c.same, 0.1));
  }
  EXPECT_NE(walked(1.8, 0.1), walked(4, 0.1));
  EXPECT_EQ(walked(2, 0.5), walked(2, 0.1)) << "a long frame is stepped as a tenth of a second";
}

// At 0.25 beats per second eight beats take 32 s, far past the 2 s of sound and 12 s of near
// silence. strutBeats reaching 0 therefore shows that silence ended the strut.
TEST(TurkeysFlock, SilenceStopsTheFlockAndEndsAStrut) {
  TurkeysFlock flock = freshFlock();
  // So slow a beat that the strut's eight beats outlast the fading of the sound.
  TurkeysHeard heard = sounding();
  heard.rate = 0.25;
  heard.section = 1;
  flock.step(heard);
  ASSERT_EQ(flock.struts, 1);
  heard.section = 0;
  for (int i = 0; i < 120; ++i) flock.step(heard);
  heard.peak = 0.001f;
  double lastX = 0;
  for (int i = 0; i < 60 * 12; ++i) {
    lastX = flock.flockX;
    flock.step(heard);
  }
  EXPECT_LT(flock.presence, 0.05);
  EXPECT_LT(flock.walking, 0.05);
  // The flock moved less than a millimetre on the last frame.
  EXPECT_LT(std::fabs(flock.flockX - lastX), 1e-3);
  for (const WildTurkey& bird : flock.birds) EXPECT_EQ(bird.strutBeats, 0);
}

// Birds 0 to 2 are toms of size 0.97 to 1.03, and the rest are 0.8 to 0.87. No two starting
// offsets are within 1.35 of each other, and every breath starts unused at an age of -1. After one
// sounding step the flock is placed, and every screen box stays within ±1.1.
TEST(TurkeysFlock, AStartingFlockStandsApartAndIsPlacedInView) {
  TurkeysFlock flock = freshFlock();
  for (int i = 0; i < TurkeysFlock::kBirds; ++i) {
    const WildTurkey& bird = flock.birds[i];
    EXPECT_EQ(bird.tom, i < 3);
    EXPECT_EQ(bird.peckTime, -1);
    if (bird.tom) {
      EXPECT_GE(bird.size, 0.97);
      EXPECT_LT(bird.size, 1.03);
    } else {
      EXPECT_GE(bird.size, 0.8);
      EXPECT_LT(bird.size, 0.87);
    }
  }
  for (int i = 0; i < TurkeysFlock::kBirds; ++i) {
    for (int j = 0; j < i; ++j) {
      const WildTurkey& a = flock.birds[i];
      const WildTurkey& b = flock.birds[j];
      EXPECT_GT(std::hypot(a.offsetX - b.offsetX, a.offsetZ - b.offsetZ), 1.35) << i << " and " << j;
    }
  }
  for (const TurkeyBreath& puff : flock.breaths) EXPECT_EQ(puff.age, -1);
  flock.step(sounding());
  ASSERT_TRUE(flock.placed);
  const TurkeysCamera camera = TurkeysCamera::forPicture({1280, 720});
  for (const WildTurkey& bird : flock.birds) {
    const auto box = turkeyScreenBox(bird, camera, {1280, 720});
    // The box reaches past the bird itself and three pixels further.
    EXPECT_GE(box[0], -1.1);
    EXPECT_LE(box[2], 1.1);
    EXPECT_GE(box[1], -1.1);
    EXPECT_LE(box[3], 1.1);
  }
}

TEST(TurkeysFlock, ABirdBehindTheCameraHasItsBoxOffThePicture) {
  WildTurkey bird;
  bird.size = 1;
  bird.z = -3;
  const auto box = turkeyScreenBox(bird, TurkeysCamera::forPicture({100, 50}), {100, 50});
  EXPECT_FLOAT_EQ(box[0], 2 - 0.06);
  EXPECT_FLOAT_EQ(box[1], 2 - 0.12);
  EXPECT_FLOAT_EQ(box[2], 2.1 + 0.06);
  EXPECT_FLOAT_EQ(box[3], 2.2) << "clamped";
}

// Sixteen bands over ten rows start at row floor(band × 10 / 16). Band 3 starts at 1.875, so row
// 1, and band 4 at 2.5, so row 2. Six rows are each drawn by two bands and four rows by one, 16
// draws in all.
TEST(TurkeysFlock, TheBandsOfATenRowPictureCoverEveryRow) {
  const std::uint32_t first[16] = {0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 9};
  std::vector<int> drawn(10, 0);
  for (int band = 0; band < 16; ++band) {
    const PixelRect r = TurkeysEffect::bandRows(band, 7, 10);
    EXPECT_EQ(r.y, first[band]) << band;
    EXPECT_EQ(r.height, 1u) << "a band over no row draws the row at its start";
    EXPECT_EQ(r.width, 7u);
    for (std::uint32_t y = r.y; y < r.y + r.height; ++y) ++drawn[y];
  }
  EXPECT_EQ(drawn, (std::vector<int>{2, 2, 1, 2, 1, 2, 2, 1, 2, 1}));
}

// The flock keeps its birds apart while it walks to the music: over ten seconds with a kick on every beat, no two
// birds come much nearer than the 1.05 m below which each pushes the other away (they pass at 0.78 m at the
// closest; pulled together instead of pushed apart they meet within a millimetre).
TEST(TurkeysFlock, WalkingBirdsKeepTheirSpacing) {
  // 600 frames make ten seconds. A kick every 30 frames is once every half second, one per beat at
  // 2 beats per second. Spacing is only measured after the first 60 frames.
  TurkeysFlock flock = freshFlock();
  TurkeysHeard heard = sounding();
  double nearest = std::numeric_limits<double>::infinity();
  for (int frame = 0; frame < 600; ++frame) {
    heard.kick = frame % 30 == 0;
    flock.step(heard);
    for (int i = 0; i < TurkeysFlock::kBirds; ++i) {
      for (int j = 0; j < i; ++j) {
        const double apart = std::hypot(flock.birds[i].x - flock.birds[j].x, flock.birds[i].z - flock.birds[j].z);
        if (frame >= 60) nearest = std::min(nearest, apart);
      }
    }
  }
  EXPECT_GT(flock.walking, 0.5) << "the flock walked";
  EXPECT_GT(nearest, 0.6);
}

}  // namespace
}  // namespace lum
