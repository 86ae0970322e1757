// The land's frame: animals turned back by their meadow's walls, nothing moving while paused or in silence's
// rest, dogs sitting only in calm music with no low plane near, dashing on kicks and turning on section changes,
// a third of the sheep looking up at each new sound, flocks breathing within their bounds, and every animal kept
// in its own meadow through a long run of music.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "places/vol4/ValleyFields.h"
#include "places/vol4/ValleyLand.h"

namespace lum {
namespace {

// One frame at thirty frames a second. It is passed as each step's time, and playMusic uses it to
// turn frame numbers into seconds.
constexpr double kFrame = 1.0 / 30;

std::unique_ptr<ValleyLand> builtLand() {
  auto land = std::make_unique<ValleyLand>();
  valley::buildLand(*land);
  return land;
}

// Gives the signed clearance from the wall: the wall distance fieldCell reports at (x, z) when
// that point lies in the given cell, and its negative when it lies in another. Zero or more
// therefore means inside the meadow. For a point 2.5 from the wall of cell (3, 4), asking about
// (3, 4) gives 2.5 and asking about (3, 5) gives -2.5.
float insideDistance(std::int32_t cellI, std::int32_t cellJ, float x, float z) {
  const FieldCell field = valley::fieldCell(x, z);
  return field.cellI == cellI && field.cellJ == cellJ ? field.wall : -field.wall;
}

// Steady music: the three bands at fixed levels, so each follower settles and no band swells.
void playSteady(ValleyLand& land, int frames, float level = 0.3f) {
  // After the three band levels come the new-sound, kick and section-change flags, then the frame
  // time and the pause; here no flag is set and nothing is paused.
  for (int frame = 0; frame < frames; ++frame) land.step(level, level, level, false, false, false, kFrame, false);
}

// Music that swells and fades in each band at its own rate, with kicks, new sounds and section changes.
void playMusic(ValleyLand& land, int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    // s is the time in seconds, so the bands swing at 1.3, 0.7 and 2.1 per second.
    const float s = static_cast<float>(frame) * static_cast<float>(kFrame);
    // The first two levels run between 0.05 and 0.55 and the third between 0.05 and 0.35, so the
    // music never falls silent. A new sound comes every 15 frames, a kick every 30 and a section
    // change on frame 599 of each 600: frame 0 brings a sound and a kick, and frame 599 only the
    // change.
    land.step(0.3f + 0.25f * std::sin(s * 1.3f), 0.3f + 0.25f * std::sin(s * 0.7f + 1), 0.2f + 0.15f * std::sin(s * 2.1f),
              frame % 15 == 0, frame % 30 == 0, frame % 600 == 599, kFrame, false);
  }
}

TEST(ValleyLandStep, AnAnimalPushedAtTheWallTurnsBackInsideItsMeadow) {
  const auto land = builtLand();
  const ValleySheep& sheep = land->sheep[0];
  const struct {
    float pushX, pushZ;
  } pushes[] = {{40, 0}, {-40, 0}, {0, 40}, {0, -40}, {30, -30}};
  for (const auto& push : pushes) {
    // Position and velocity are local copies that moveWithinField updates in place. The land's
    // sheep is left untouched, and each push starts again from the same spot at rest.
    float x = sheep.x, z = sheep.z, vx = 0, vz = 0;
    const float start = insideDistance(sheep.cellI, sheep.cellJ, x, z);
    float nearest = start;
    for (int frame = 0; frame < 900; ++frame) {
      ValleyLand::moveWithinField(sheep.cellI, sheep.cellJ, 2, x, z, vx, vz, push.pushX, push.pushZ, 0.1f);
      nearest = std::min(nearest, insideDistance(sheep.cellI, sheep.cellJ, x, z));
    }
    // The clearance may never sink below the smaller of its start and the 2 passed above. A sheep
    // starting 6 in keeps at least 2, and one starting 1.5 in loses no ground; 1e-4 allows for
    // float rounding.
    EXPECT_GE(nearest, std::min(start, 2.0f) - 1e-4f) << push.pushX << ", " << push.pushZ;
    EXPECT_LT(insideDistance(sheep.cellI, sheep.cellJ, x, z), start + 1e-3f) << "it did go towards the wall";
  }
}

TEST(ValleyLandStep, AFreeMoveFollowsThePushAndRestStaysStill) {
  const auto land = builtLand();
  const ValleySheep& sheep = land->sheep[0];
  // Six of clearance keeps one 0.1 step far from any wall, so the plain free-move rule shows
  // without any turning back.
  ASSERT_GE(insideDistance(sheep.cellI, sheep.cellJ, sheep.x, sheep.z), 6.0f);
  float x = sheep.x, z = sheep.z, vx = 1, vz = 0;
  // A push of (0, 2) over 0.1 adds 0.2 to vz and leaves vx at 1. The position then moves by the
  // new velocity times 0.1: x gains 0.1 and z gains 0.02, so velocity is updated before position.
  ValleyLand::moveWithinField(sheep.cellI, sheep.cellJ, 1, x, z, vx, vz, 0, 2, 0.1f);
  EXPECT_FLOAT_EQ(vx, 1);
  EXPECT_FLOAT_EQ(vz, 0.2f);
  EXPECT_FLOAT_EQ(x, sheep.x + 0.1f);
  EXPECT_FLOAT_EQ(z, sheep.z + 0.02f);

  // With no push, speeds this small come out exactly zero, and x stays where the first move left
  // it.
  vx = 0.0004f, vz = -0.0004f;
  ValleyLand::moveWithinField(sheep.cellI, sheep.cellJ, 1, x, z, vx, vz, 0, 0, 0.1f);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vz, 0);
  EXPECT_FLOAT_EQ(x, sheep.x + 0.1f);
}

// Compares exactly the parts a step changes: sheep, dog and flock motion, the kick and sound
// counts, the ring radius and the slow low-band follower. Counts are read from a alone, so both
// lands must come from the same build.
bool sameMotion(const ValleyLand& a, const ValleyLand& b) {
  for (std::int32_t s = 0; s < a.sheepCount; ++s) {
    const ValleySheep &p = a.sheep[s], &q = b.sheep[s];
    if (p.x != q.x || p.z != q.z || p.velocityX != q.velocityX || p.heading != q.heading || p.headUp != q.headUp ||
        p.walkPhase != q.walkPhase || p.bleat != q.bleat) {
      return false;
    }
  }
  for (std::int32_t d = 0; d < a.dogCount; ++d) {
    const ValleyDog &p = a.dogs[d], &q = b.dogs[d];
    if (p.x != q.x || p.z != q.z || p.angle != q.angle || p.side != q.side || p.dash != q.dash || p.sit != q.sit)
      return false;
  }
  for (std::int32_t f = 0; f < a.flockCount; ++f) {
    const ValleyFlock &p = a.flocks[f], &q = b.flocks[f];
    if (p.x != q.x || p.z != q.z || p.pulse != q.pulse || p.pulseSpeed != q.pulseSpeed) return false;
  }
  return a.kickCount == b.kickCount && a.onsetCount == b.onsetCount && a.ringRadius == b.ringRadius &&
         a.lowLevel.slow == b.lowLevel.slow;
}

TEST(ValleyLandStep, NothingMovesWhilePausedOrInAStepOfNoTime) {
  const auto land = builtLand();
  // Two seconds of music first set the animals moving, so a match afterwards shows the steps held
  // them still.
  playMusic(*land, 60);
  const auto before = std::make_unique<ValleyLand>(*land);
  // Every flag is set and the levels are loud, yet a paused step, a zero step and a NaN step must
  // each change nothing, the counts included.
  land->step(0.5f, 0.5f, 0.5f, true, true, true, 0.05, true);
  land->step(0.5f, 0.5f, 0.5f, true, true, true, 0, false);
  land->step(0.5f, 0.5f, 0.5f, true, true, true, std::nan(""), false);
  EXPECT_TRUE(sameMotion(*before, *land));
  land->step(0.5f, 0.5f, 0.5f, true, true, true, 0.05, false);
  EXPECT_FALSE(sameMotion(*before, *land));
}

TEST(ValleyLandStep, InSilenceFlocksComeToRestAndDogsNeverSit) {
  const auto land = builtLand();
  // Ten seconds of music, then sixty of silence.
  playMusic(*land, 300);
  for (int frame = 0; frame < 1800; ++frame) land->step(0, 0, 0, false, false, false, kFrame, false);
  for (std::int32_t f = 0; f < land->flockCount; ++f)
    EXPECT_LT(std::hypot(land->flocks[f].velocityX, land->flocks[f].velocityZ), 0.05f) << f;
  for (std::int32_t d = 0; d < land->dogCount; ++d) EXPECT_LT(land->dogs[d].sit, 0.01f);
  // The sheep have gathered back round their flocks and stand; the few whose place lies by a wall pace slowly
  // to and fro along it, turned back by the wall and drawn out again by their place.
  const auto before = std::make_unique<ValleyLand>(*land);
  for (int frame = 0; frame < 30; ++frame) land->step(0, 0, 0, false, false, false, kFrame, false);
  int standing = 0;
  for (std::int32_t s = 0; s < land->sheepCount; ++s) {
    const ValleySheep &now = land->sheep[s], &then = before->sheep[s];
    const float moved = std::hypot(now.x - then.x, now.z - then.z);
    standing += moved < 0.05f ? 1 : 0;
    EXPECT_LT(moved, 1.7f) << s;
  }
  // Integer arithmetic: with 200 sheep the bar is 190, so at least 191 must have moved less than
  // 0.05.
  EXPECT_GT(standing, land->sheepCount * 95 / 100);
}

TEST(ValleyLandStep, DogsSitInCalmMusicUnlessALowPlaneIsNear) {
  const struct {
    const char* what;
    float planeHeight, planeDistance;
    bool sits;
  } cases[] = {
      {"no plane", 0, 0, true},
      {"a low plane overhead", 60, 0, false},
      {"a low plane far off", 60, 300, true},
      {"a high plane overhead", 70, 0, true},
  };
  for (const auto& c : cases) {
    const auto land = builtLand();
    ASSERT_GE(land->dogCount, 1);
    if (c.planeHeight > 0) {
      land->lookPointCount = 2;
      // The range loop fills every slot of the array, not only the two counted. Each point sits
      // planeDistance along x from the first dog, at planeHeight.
      for (ValleyLookPoint& point : land->lookPoints)
        point = {land->dogs[0].x + c.planeDistance, land->dogs[0].z, c.planeHeight};
    }
    // Ten seconds of steady 0.3 is the calm music; sitting means more than half way down. A plane
    // at 60 overhead keeps the dog up, while 70 overhead or 300 away does not.
    playSteady(*land, 300);
    EXPECT_EQ(land->dogs[0].sit > 0.5f, c.sits) << c.what;
  }
}

TEST(ValleyLandStep, KicksSendTheDogsDashingInTurnAndASectionChangeTurnsThem) {
  const auto land = builtLand();
  ASSERT_EQ(land->dogCount, 2);
  playSteady(*land, 10);
  const float sides[] = {land->dogs[0].side, land->dogs[1].side};
  // One step with both a kick and a section change. The kick goes to dog 1, whose dash starts at
  // 0.9 while dog 0 stays at 0, and the change flips both dogs' sides.
  land->step(0.3f, 0.3f, 0.3f, false, true, true, kFrame, false);
  EXPECT_EQ(land->kickCount, 1);
  EXPECT_DOUBLE_EQ(land->dogs[1].dash, 0.9);
  EXPECT_EQ(land->dogs[0].dash, 0);
  EXPECT_EQ(land->dogs[0].side, -sides[0]);
  EXPECT_EQ(land->dogs[1].side, -sides[1]);
  land->step(0.3f, 0.3f, 0.3f, false, true, false, kFrame, false);
  EXPECT_GT(land->dogs[0].dash, 0.8);
  // The third kick comes round to dog 1 while its first dash is still winding down. It is counted,
  // but it does not set that dash back to 0.9.
  land->step(0.3f, 0.3f, 0.3f, false, true, false, kFrame, false);
  EXPECT_LT(land->dogs[1].dash, 0.9) << "a dog cooling down does not dash again";
  // Kicks in silence are not counted.
  land->step(0, 0, 0, false, true, false, kFrame, false);
  // Three, because the kick sent in silence is dropped.
  EXPECT_EQ(land->kickCount, 3);
}

TEST(ValleyLandStep, AboutAThirdOfTheSheepLookUpAtEachNewSound) {
  const auto land = builtLand();
  ASSERT_GT(land->sheepCount, 100);
  // Two seconds at 0.01: quiet, but not silent.
  playSteady(*land, 60, 0.01f);
  for (int sound = 0; sound < 3; ++sound) {
    land->step(0.01f, 0.01f, 0.01f, true, false, false, kFrame, false);
    int bleating = 0;
    for (std::int32_t s = 0; s < land->sheepCount; ++s) bleating += land->sheep[s].bleat > 0 ? 1 : 0;
    // Straight after each sound, more than a quarter and under 45% of the sheep must be bleating;
    // with 200 sheep that is 51 to 89.
    const double share = double(bleating) / land->sheepCount;
    EXPECT_GT(share, 0.25) << sound;
    EXPECT_LT(share, 0.45) << sound;
    playSteady(*land, 30, 0.01f);
  }
  EXPECT_EQ(land->onsetCount, 3);
  // A second after the last sound, every bleat is back to exactly zero.
  for (std::int32_t s = 0; s < land->sheepCount; ++s) EXPECT_EQ(land->sheep[s].bleat, 0) << s;
}

TEST(ValleyLandStep, ThroughLongMusicFlocksBreatheWithinBoundsAndAnimalsKeepToTheirMeadows) {
  const auto land = builtLand();
  // Two minutes of playMusic: 240 new sounds, 120 kicks and six section changes.
  playMusic(*land, 3600);
  bool breathed = false;
  for (std::int32_t f = 0; f < land->flockCount; ++f) {
    const ValleyFlock& flock = land->flocks[f];
    EXPECT_LE(std::abs(flock.pulse), 1.0f) << f;
    // At least one flock must have a pulse away from zero, so a flock that never breathes fails.
    breathed = breathed || std::abs(flock.pulse) > 0.01f;
    EXPECT_GE(insideDistance(flock.cellI, flock.cellJ, flock.x, flock.z), 0) << "flock " << f;
  }
  EXPECT_TRUE(breathed);
  for (std::int32_t s = 0; s < land->sheepCount; ++s) {
    const ValleySheep& sheep = land->sheep[s];
    EXPECT_GE(insideDistance(sheep.cellI, sheep.cellJ, sheep.x, sheep.z), 0) << "sheep " << s;
    EXPECT_TRUE(std::isfinite(sheep.heading) && sheep.headUp >= 0 && sheep.headUp <= 1) << s;
  }
  for (std::int32_t d = 0; d < land->dogCount; ++d) {
    const ValleyDog& dog = land->dogs[d];
    EXPECT_GE(insideDistance(dog.cellI, dog.cellJ, dog.x, dog.z), 0) << "dog " << d;
  }
  EXPECT_GT(land->ringRadius, 0.5f);
}

}  // namespace
}  // namespace lum
