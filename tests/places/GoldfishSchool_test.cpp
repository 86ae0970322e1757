// The goldfish school's behaviour over time: silence and music, darts, homes and tricks, the pose's blends and
// the swimming box. Each case runs the real step frame by frame at 60 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/aquarium/GoldfishPose.h"
#include "places/vol1/aquarium/GoldfishSchool.h"

namespace lum {
namespace {

// One sixtieth of a second, the step every stepped case here passes as its frame time.
constexpr float kFrame = 1.0f / 60;

// Steady music at 120 beats a minute: a kick on every beat, an onset of `strength` on every other.
struct Music {
  // Running beat count. At 120 beats a minute each frame adds 2/60 = 1/30 beat, so a beat line is
  // crossed every 30 frames.
  double beats = 0;
  // Copied into each frame's samplePeak; setting it to 0 plays silence while the beats keep
  // coming.
  float peak = 0.5f;
  float strength = 1.5f;

  TankMusic next() {
    const double before = beats;
    beats += 2.0 * kFrame;
    TankMusic m;
    m.samplePeak = peak;
    m.beats = beats;
    // A kick only on the frame whose step crosses a whole beat. For example, going from 0.99 to
    // 1.02 floors 0 to 1, so that frame kicks.
    m.kick = std::floor(before) < std::floor(beats);
    m.kickStrength = m.kick ? 1.5f : 0;
    // Onsets ride only on kicks that land on even beats, so they come every other beat.
    m.onset = m.kick && static_cast<long>(std::floor(beats)) % 2 == 0;
    m.onsetStrength = m.onset ? strength : 0;
    return m;
  }
};

// Leaves every field at its default apart from the beat count.
TankMusic silence(double beats = 0) {
  TankMusic m;
  m.beats = beats;
  return m;
}

// Steps the school with the fixed frame time and an empty third argument.
void run(GoldfishSchool& school, Music& music, int frames) {
  for (int f = 0; f < frames; ++f) school.step(kFrame, music.next(), {});
}

// Plays until every fish is fully posed at home.
void playUntilPosed(GoldfishSchool& school, Music& music) {
  // Gives the school at most one minute (3600 frames) before failing the case.
  for (int f = 0; f < 60 * 60; ++f) {
    school.step(kFrame, music.next(), {});
    bool posed = true;
    for (const Goldfish& fish : school.fish()) posed = posed && fish.poseBlend >= 1;
    if (posed) return;
  }
  FAIL() << "the school never posed";
}

TEST(GoldfishSchool, TheSameSeedAndMusicMoveTheSameSchool) {
  // Two schools with seed 1 must match each other, and a school with seed 2 must differ from them.
  GoldfishSchool a(1), b(1), c(2);
  Music ma, mb, mc;
  run(a, ma, 200);
  run(b, mb, 200);
  run(c, mc, 200);
  for (int i = 0; i < kGoldfishCount; ++i) {
    EXPECT_EQ(a.transformNow(i), b.transformNow(i)) << i;
    EXPECT_NE(a.transformNow(i), c.transformNow(i)) << i;
    const auto av = a.bodyVertices(i), bv = b.bodyVertices(i);
    // Body vertices are compared by position and normal only.
    EXPECT_TRUE(std::equal(av.begin(), av.end(), bv.begin(), [](const RayVertex& x, const RayVertex& y) {
      return x.position == y.position && x.normal == y.normal;
    }));
  }
}

TEST(GoldfishSchool, AStoppedClockFreezesTheSwimming) {
  GoldfishSchool school(1);
  // Beats start at 0 and the peak is 0, so kicks and onsets still arrive while samplePeak stays
  // zero.
  Music music{0, 0};
  run(school, music, 30);
  std::vector<TankVec> where;
  std::vector<float> turns, speeds;
  for (const Goldfish& fish : school.fish()) {
    where.push_back(fish.position);
    turns.push_back(fish.turnRate);
    speeds.push_back(fish.measuredSpeed);
  }
  // A zero frame time is the stopped clock: nothing the fish carry may move.
  school.step(0, silence(music.beats), {});
  for (int i = 0; i < kGoldfishCount; ++i) {
    const Goldfish& fish = school.fish()[static_cast<std::size_t>(i)];
    EXPECT_EQ(length(fish.position - where[static_cast<std::size_t>(i)]), 0) << i;
    EXPECT_EQ(fish.turnRate, turns[static_cast<std::size_t>(i)]);
    EXPECT_EQ(fish.measuredSpeed, speeds[static_cast<std::size_t>(i)]);
    EXPECT_EQ(fish.finPositions, fish.finRest) << "a bad step rests the fins";
  }
}

TEST(GoldfishSchool, ASuddenSoundInSilenceDartsOneFish) {
  GoldfishSchool school(1);
  // Five seconds of silence, so the school is not playing before the bang.
  for (int f = 0; f < 300; ++f) school.step(kFrame, silence(), {});
  EXPECT_FALSE(school.playing());
  auto darting = [&] {
    int n = 0;
    // A fish counts as darting once its dartTimer is at least 0.
    for (const Goldfish& fish : school.fish()) n += fish.dartTimer >= 0;
    return n;
  };
  TankMusic bang = silence();
  bang.onset = true;
  bang.onsetStrength = 2.5f;
  school.step(kFrame, bang, {});
  EXPECT_EQ(darting(), 1);
  // The same bang every frame must not start a second dart while the first is still counted.
  for (int f = 0; f < 50; ++f) {  // a bang a frame for 0.83 s: nobody else goes
    school.step(kFrame, bang, {});
    ASSERT_LE(darting(), 1) << f;
  }
  EXPECT_FALSE(school.playing()) << "onsets alone are not music";
}

TEST(GoldfishSchool, PlayingOutlastsShortSilences) {
  GoldfishSchool school(1);
  Music music;
  run(school, music, 90);
  ASSERT_TRUE(school.playing());
  // The smoothed peak falls below the silence line after about 3.5 s of zeros, then 3 s of silence count.
  music.peak = 0;
  int frames = 0;
  while (school.playing() && frames < 60 * 20) {
    school.step(kFrame, music.next(), {});
    ++frames;
  }
  // At least 3.5 s + 3 s = 390 frames would pass; the check asks for 360 as its lower bound and
  // 480 as its upper.
  EXPECT_GE(frames, 3 * 60 + 3 * 60);
  EXPECT_LT(frames, 8 * 60);
  // The fish leave their homes again.
  run(school, music, 60 * 6);
  int away = 0;
  // Counts a fish only if it is unposed and sits more than 0.05 from its home.
  for (const Goldfish& fish : school.fish()) away += fish.poseBlend == 0 && length(fish.position - fish.home) > 0.05f;
  EXPECT_GE(away, 4);
}

TEST(GoldfishSchool, PosedFishDoTheirOwnTricks) {
  GoldfishSchool school(1);
  Music music;
  playUntilPosed(school, music);
  // Records which trick numbers 0 to 5 show up, plus each fish's trickKind before the run.
  std::vector<int> kinds, seen(6, 0);
  for (const Goldfish& fish : school.fish()) kinds.push_back(fish.trickKind);
  for (int f = 0; f < 60 * 8; ++f) {
    school.step(kFrame, music.next(), {});
    for (const Goldfish& fish : school.fish()) {
      // A fish whose kind is 5 must keep trick at 0 all through the run.
      ASSERT_FALSE(fish.trickKind == 5 && fish.trick != 0) << "kind 5 rocks instead";
      ASSERT_LE(length(fish.position - fish.home), 0.2f) << "tricks stay near home";
      if (fish.trick != 0) seen[static_cast<std::size_t>(fish.trick)] = 1;
    }
  }
  EXPECT_EQ(seen[1], 1) << "nods on kicks";
  EXPECT_EQ(seen[4], 1) << "circles on bar lines";
  EXPECT_EQ(seen[5], 1) << "spins on 8-beat lines";
  std::vector<int> after;
  for (const Goldfish& fish : school.fish()) after.push_back(fish.trickKind);
  // The kinds are compared as sorted multisets, so shuffling them between fish is allowed but
  // losing or duplicating one is not.
  std::sort(kinds.begin(), kinds.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(kinds, after) << "shuffles swap tricks, never lose one";
}

TEST(GoldfishSchool, TheChorusRollComesAtMostEverySixteenBeats) {
  GoldfishSchool school(1);
  Music music;
  playUntilPosed(school, music);
  // Stronger onsets, which the case treats as chorus onsets.
  music.strength = 3.5f;  // a chorus onset every other beat
  // Every onset here comes with a kick, so no fish rolls on its own: each roll that starts is a chorus.
  int rolls = 0;
  // Starts far in the past so the first roll always passes the 16-beat check.
  double lastRoll = -100;
  for (int f = 0; f < 60 * 20; ++f) {  // 40 beats
    std::vector<int> before;
    for (const Goldfish& fish : school.fish()) before.push_back(fish.trick);
    school.step(kFrame, music.next(), {});
    bool rolled = false;
    for (int i = 0; i < kGoldfishCount; ++i)
      rolled = rolled || (before[static_cast<std::size_t>(i)] != 2 && school.fish()[static_cast<std::size_t>(i)].trick == 2);
    if (!rolled) continue;
    ++rolls;
    EXPECT_GE(music.beats - lastRoll, 16.0);
    lastRoll = music.beats;
  }
  // 40 beats with gaps of at least 16 fit at most three rolls, for example near beats 4, 20 and
  // 36.
  EXPECT_GE(rolls, 2);
  EXPECT_LE(rolls, 3);
}

TEST(GoldfishPose, TricksStartAndEndOnThePlainPose) {
  GoldfishSchool school(1);
  // A copy, so goldfishPose can be called on hand-set fields without touching the school.
  Goldfish fish = school.fish()[0];
  fish.home = {0.1f, 0.25f, -0.35f};
  fish.facing = normalisedOr({-1, 0, 0.4f}, {1, 0, 0});
  const double start = 10.25;
  for (int trick = 1; trick <= 5; ++trick) {
    fish.trick = 0;
    // Reference stances with no trick at the trick's start and end times.
    const GoldfishStance plainStart = goldfishPose(fish, start), plainEnd = goldfishPose(fish, start + 2);
    fish.trick = trick;
    fish.trickStart = start;
    fish.trickLength = 2;
    fish.trickSign = -1;
    // With trickLength 2, start + 2 is the trick's last moment and start + 1 is its middle.
    const GoldfishStance a = goldfishPose(fish, start), b = goldfishPose(fish, start + 2);
    const GoldfishStance middle = goldfishPose(fish, start + 1);
    EXPECT_NEAR(length(a.position - plainStart.position), 0, 1e-5f) << trick;
    EXPECT_NEAR(length(a.forward - plainStart.forward), 0, 1e-5f) << trick;
    // The end of the trick is checked with a looser tolerance than its start.
    EXPECT_NEAR(length(b.up - plainEnd.up), 0, 1e-4f) << trick;
    EXPECT_NEAR(length(b.forward - plainEnd.forward), 0, 1e-4f) << trick;
    const float moved = length(middle.forward - plainEnd.forward) + length(middle.up - plainEnd.up) +
                        length(middle.position - plainEnd.position);
    EXPECT_GT(moved, 0.01f) << "trick " << trick << " shows in its middle";
    // The middle stance must still be an orthonormal pair of forward and up.
    EXPECT_NEAR(length(middle.forward), 1, 1e-5f);
    EXPECT_NEAR(dot(middle.forward, middle.up), 0, 1e-5f);
  }
}

TEST(GoldfishPose, OnlyTheKindFiveFishRocksAndSwaysWide) {
  GoldfishSchool school(1);
  Goldfish fish = school.fish()[0];
  fish.facing = {1, 0, 0};
  fish.trick = 0;
  for (float blend : {0.0f, 1.0f}) {
    fish.kind5Blend = blend;
    // Time 0.5 samples the sway at its widest; time 0 samples the rock with no sway.
    const GoldfishStance swayed = goldfishPose(fish, 0.5), level = goldfishPose(fish, 0);
    // The yaw read back from forward.z must be 0.12 rad, doubling to 0.24 when kind5Blend is 1.
    EXPECT_NEAR(std::asin(-swayed.forward.z), 0.12f * (1 + blend), 1e-4f) << blend;
    // The up vector's tilt from vertical is 0.25 × blend, so it is level when the blend is 0.
    EXPECT_NEAR(std::acos(std::min(1.0f, level.up.y)), 0.25f * blend, 1e-3f) << blend;
  }
}

TEST(GoldfishPose, QuaternionsOfAxesRoundTrip) {
  const auto q = quaternionFromAxes({1, 0, 0}, {0, 1, 0});
  // The axes forward +x and up +y must give exactly {1, 0, 0, 0}.
  EXPECT_EQ(q, (std::array<float, 4>{1, 0, 0, 0}));
  const TankVec forwards[] = {{0, 0, -1}, {-1, 0, 0}, normalisedOr({0.3f, -0.4f, 0.8f}, {}), {0, 1, 0}};
  for (const TankVec& f : forwards) {
    // Builds an up vector perpendicular to f from a double cross product, with {1, 0, 0} as the
    // fallback.
    const TankVec up = normalisedOr(cross(f, cross({0.2f, 1, 0.1f}, f)), {1, 0, 0});
    const GoldfishStance s{{}, f, up};
    for (float k : {0.0f, 1.0f}) {
      // Blending a stance with itself at either end must bring back the same axes through the
      // quaternion round trip.
      const GoldfishStance back = blendedStance(s, s, k);
      EXPECT_NEAR(length(back.forward - f), 0, 1e-5f);
      EXPECT_NEAR(length(back.up - up), 0, 1e-5f);
    }
  }
}

TEST(GoldfishSwimming, TurnsArePacedAndTheBoxHolds) {
  GoldfishSchool school(1);
  Goldfish& fish = school.fish(0);
  fish.position = {0, 0.25f, -0.195f};  // pressed against the front glass
  fish.forward = {0, 0, 1};
  // Aims the target past the glass so that steering keeps pushing into it.
  fish.target = {0, 0.25f, -0.19f + 1};
  fish.targetTimer = 100;
  for (int f = 0; f < 120; ++f) {
    const TankVec before = fish.forward;
    school.steer(fish, kFrame, 0, {});
    // Each frame may turn at most 1.5 rad/s × 1/60 s = 0.025 rad, plus 1e-3.
    ASSERT_LE(std::acos(std::clamp(dot(before, fish.forward), -1.0f, 1.0f)), 1.5f * kFrame + 1e-3f) << f;  // the pitch hold may add a hair
    // Pitch is bounded by keeping |forward.y| at or below 0.4.
    ASSERT_LE(std::fabs(fish.forward.y), 0.4f);
    // The box holds: z never passes -0.19 and y never drops below 0.039.
    ASSERT_LE(fish.position.z, -0.19f);
    ASSERT_GE(fish.position.y, 0.039f);
  }
  // A target straight behind and above: the turn still keeps its pace and pitch.
  fish.position = {0, 0.2f, -0.35f};
  fish.forward = {1, 0, 0};
  // The target lies 0.8 behind and 0.15 above the fish.
  fish.target = {-0.8f, 0.35f, -0.35f};
  for (int f = 0; f < 60; ++f) {
    const TankVec before = fish.forward;
    school.steer(fish, kFrame, 0, {});
    ASSERT_LE(std::acos(std::clamp(dot(before, fish.forward), -1.0f, 1.0f)), 1.5f * kFrame + 1e-3f) << f;  // the pitch hold may add a hair
    ASSERT_LE(std::fabs(fish.forward.y), 0.4f);
  }
}

TEST(GoldfishSwimming, ADartFreezesThenWhipsAway) {
  GoldfishSchool school(1);
  Goldfish& fish = school.fish(2);
  fish.position = {0, 0.22f, -0.37f};
  fish.forward = {1, 0, 0};
  // The dart's horizontal direction must swing more than 1.7 rad away from the current +x heading.
  school.startDart(fish);
  EXPECT_GT(std::acos(dot(normalisedOr({fish.dartDirection.x, 0, fish.dartDirection.z}, {}), {1, 0, 0})), 1.7f);
  struct Moment {
    float timer;
    bool heading, fast;
  };
  // At timers 0.01 and 0.02 the heading must stay frozen; at 0.1 and 0.3 the fish must turn and go
  // fast.
  const Moment moments[] = {{0.01f, true, false}, {0.02f, true, false}, {0.1f, false, true}, {0.3f, false, true}};
  for (const Moment& m : moments) {
    fish.dartTimer = m.timer;
    const TankVec before = fish.forward;
    school.steer(fish, kFrame, 0, {});
    // Frozen means forward is unchanged exactly.
    EXPECT_EQ(length(fish.forward - before) == 0, m.heading) << m.timer;
    if (m.fast) {
      // Speed floor: at a timer of 0.1 it is 0.3·e^(-0.04/0.45) ≈ 0.27, and at 0.3 it is
      // 0.3·e^(-0.24/0.45) ≈ 0.18.
      EXPECT_GE(fish.commandedSpeed, 0.3f * std::exp(-(m.timer - 0.06f) / 0.45f) - 1e-6f) << m.timer;
    }
  }
}

}  // namespace
}  // namespace lum
