// The Braid's strands on the processor: the random shapes, the beat pulses and clocks, the drifting ends, the
// waveform profile, the sway loop, the built tube samples and the tube's index list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/BraidStrands.h"

namespace lum {
namespace {

constexpr std::uint32_t kFixedSeed = 0x6D2B79F5u;

// Seeds before making, so two calls with one seed build equal strands, which the first test
// compares value by value.
BraidStrands madeStrands(std::uint32_t seed) {
  BraidStrands strands;
  strands.seed(seed);
  strands.make();
  return strands;
}

// Euclidean length, used below both to test that an end's colour is exactly black and that the
// frame's vectors have unit length.
float length3(const std::array<float, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(BraidStrands, ShapesKeepTheirEndsAndRepeatFromOneSeed) {
  const BraidStrands a = madeStrands(kFixedSeed);
  const BraidStrands b = madeStrands(kFixedSeed);
  const BraidStrands other = madeStrands(12345);
  bool differs = false;
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    for (std::size_t k = 0; k < 3; ++k) {
      const auto& shape = a.shapes()[s][k];
      // Point 0 is the far end, fixed at z 26 on the axis, and point 256 the near end at z 0, in
      // each of a strand's three shapes.
      EXPECT_EQ(shape[0].z, 26.0f);
      EXPECT_EQ(shape[0].x, 0.0f);
      EXPECT_EQ(shape[256].z, 0.0f);
      EXPECT_EQ(shape[256].y, 0.0f);
      for (std::size_t i = 0; i < kBraidPoints; ++i) {
        EXPECT_EQ(shape[i].x, b.shapes()[s][k][i].x);
        EXPECT_EQ(shape[i].z, b.shapes()[s][k][i].z);
        // One differing x anywhere in all strands and shapes is enough to tell the seeds apart.
        differs = differs || shape[i].x != other.shapes()[s][k][i].x;
      }
    }
  }
  EXPECT_TRUE(differs) << "another seed, other shapes";
  EXPECT_EQ(a.randomState(), b.randomState());
  // The new points lie near each segment's end, at most 0.78 sideways: the strand runs from z 26 down to 0.
  const auto& shape = a.shapes()[0][0];
  // 26 × (1 − 0.9238795) is about 1.98, so the middle point is expected within 0.8 of z 1.98.
  EXPECT_NEAR(shape[128].z, 26 * (1 - 0.9238795f), 0.8f);
  for (const BraidPoint& point : shape) EXPECT_LT(std::hypot(point.x, point.y), 2.0f);
  // Smoothing keeps the end points and the made curve is shape 0 smoothed.
  EXPECT_EQ(a.smooth()[3][0].z, 26.0f);
  EXPECT_EQ(a.smooth()[3][256].z, 0.0f);
}

TEST(BraidStrands, BeatsMakePulsesOfTheirStrength) {
  struct Case {
    BraidBeat beat;
    float amplitude, ripple, goal;
  };
  // Worked goals: a silent beat still gives amplitude 0.126 and a goal of about 1.0135; the fourth
  // case's amplitude 0.52 gives 1 + 0.85 × 0.2704, about 1.23; a full beat gives 1.85.
  const Case cases[] = {
      {{0, 0, 0}, 0.126f, 0.0f, 1 + 0.85f * 0.126f * 0.126f},
      {{1, 5, 5}, 1.0f, 1.0f, 1.85f},
      {{1, 50, 50}, 1.0f, 1.0f, 1.85f},  // strengths past 5 count as 5
      {{0.5f, 0, 5}, 0.65f * 0.8f, 0.0f, 1 + 0.85f * 0.52f * 0.52f},
  };
  for (const Case& c : cases) {
    BraidStrands strands = madeStrands(kFixedSeed);
    strands.beat(3.0, c.beat);
    const BraidPulse& pulse = strands.pulses()[0];
    EXPECT_NEAR(pulse.amplitude, c.amplitude, 1e-6f);
    EXPECT_NEAR(pulse.ripple, c.ripple, 1e-6f);
    EXPECT_EQ(pulse.start, 3.0);
    EXPECT_GE(pulse.angle, 0.0f);
    EXPECT_LT(pulse.angle, 6.2832f);
    EXPECT_NEAR(strands.speedGoal(), c.goal, 1e-6f);
    // Energy after one beat is 0.38 × amplitude, so a full beat leaves 0.38.
    EXPECT_NEAR(strands.energy(), std::min(1.0f, 0.38f * c.amplitude), 1e-6f);
  }
  BraidStrands strands = madeStrands(kFixedSeed);
  // Seven beats at 10 to 16 s wrap the ring of pulse slots once, leaving the next write at slot 1.
  for (int n = 0; n < 7; ++n) strands.beat(10.0 + n, {1, 5, 5});
  EXPECT_EQ(strands.pulses()[0].start, 16.0) << "the seventh beat reuses slot 0";
  EXPECT_EQ(strands.pulses()[1].start, 11.0);
  EXPECT_EQ(strands.nextPulse(), 1u);
  EXPECT_EQ(strands.energy(), 1.0f) << "energy is held at 1";
}

TEST(BraidStrands, ClocksSettleAndStandWhilePaused) {
  BraidStrands strands = madeStrands(kFixedSeed);
  strands.beat(0, {1, 5, 5});
  strands.advance(0, 1.0 / 60, false);
  EXPECT_GT(strands.speed(), 1.0f) << "a beat quickens the morph";
  const double phase = strands.phase();
  // The phase grows by speed × dt, so after one frame from 0 it is speed / 60.
  EXPECT_NEAR(phase, strands.speed() / 60.0, 1e-6);
  strands.advance(0.1, 1.0 / 60, true);
  EXPECT_EQ(strands.phase(), phase) << "paused";
  // Ten seconds of unpaused frames with no new beat let speed and its goal return to 1 and the
  // energy fade.
  for (int n = 0; n < 600; ++n) strands.advance(1 + n / 60.0, 1.0 / 60, false);
  EXPECT_NEAR(strands.speed(), 1.0f, 1e-3f);
  EXPECT_NEAR(strands.speedGoal(), 1.0f, 1e-3f);
  EXPECT_LT(strands.energy(), 1e-6f);
}

TEST(BraidStrands, APulseRunsDownEveryStrandAndIsGone) {
  BraidStrands still = madeStrands(kFixedSeed);
  BraidStrands pushed = madeStrands(kFixedSeed);
  pushed.beat(0.0, {1, 5, 5});
  // Both strands advance to the same time with no frame step, so the only difference at strand 5's
  // point is the pushed strand's pulse.
  const auto offset = [&](double seconds, std::size_t point) {
    still.advance(seconds, 0, false);
    pushed.advance(seconds, 0, false);
    const BraidPoint a = still.smooth()[5][point], b = pushed.smooth()[5][point];
    return std::hypot(a.x - b.x, a.y - b.y);
  };
  // Halfway through its life the bulge stands at the middle of the strand, not at its ends.
  EXPECT_GT(offset(0.825, 128), 0.1f);
  EXPECT_LT(offset(0.825, 16), 1e-3f);
  // Early in its life the bulge is nearer the far end (point 32) than the near end (point 200).
  EXPECT_GT(offset(0.2, 32), offset(0.2, 200));
  EXPECT_EQ(offset(1.7, 128), 0.0f) << "a pulse lives 1.65 s";
}

TEST(BraidStrands, EndsTurnBackAtTheirBoundsAndKeepTheirSpeedLimit) {
  BraidStrands strands = madeStrands(kFixedSeed);
  BraidEnds far = strands.farEnds(), near = strands.nearEnds();
  BraidEnds farVelocity = strands.farVelocities(), nearVelocity = strands.nearVelocities();
  far[0] = {2.3f, 0};
  // Far end 0 sits beyond x 2.2 and near end 1 beyond y −3.8, each moving further out, to check
  // that drifting turns them back.
  farVelocity[0] = {0.3f, 0};
  near[1] = {0, -3.9f};
  nearVelocity[1] = {0, -0.2f};
  // A speed of about 7.07, far above the 0.42 limit checked after two seconds of drift.
  farVelocity[2] = {5, 5};
  strands.setEnds(far, near, farVelocity, nearVelocity);
  strands.driftEnds(1.0, 1.0 / 60);
  EXPECT_LT(strands.farVelocities()[0][0], 0.0f) << "past |x| 2.2 moving outwards";
  EXPECT_LT(strands.farEnds()[0][0], 2.3f);
  EXPECT_GT(strands.nearVelocities()[1][1], 0.0f) << "past |y| 3.8 moving outwards";
  for (int n = 0; n < 120; ++n) strands.driftEnds(1.0 + n / 60.0, 1.0 / 60);
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    EXPECT_LE(std::hypot(strands.farVelocities()[s][0], strands.farVelocities()[s][1]), 0.42f + 1e-6f);
    EXPECT_LE(std::hypot(strands.nearVelocities()[s][0], strands.nearVelocities()[s][1]), 0.42f + 1e-6f);
  }
}

TEST(BraidStrands, TheWaveformProfileFollowsTheSoundAndKeepsWithoutSamples) {
  BraidStrands strands = madeStrands(kFixedSeed);
  const std::vector<float> loud(1024, 0.5f);
  strands.followWave(loud, 1.0 / 60);
  // A loud frame targets 1.8 × 0.5 = 0.9 and moves 1 − e^(−1/0.72), about 0.75, of the way from 0,
  // giving about 0.676.
  EXPECT_NEAR(strands.profile()[100], 0.9f * (1 - std::exp(-1 / 0.72f)), 1e-4f);
  for (int n = 0; n < 10; ++n) strands.followWave(loud, 1.0 / 60);
  EXPECT_NEAR(strands.profile()[767], 0.9f, 1e-3f) << "1.8 × 0.5";
  const float kept = strands.profile()[300];
  // An empty sample list leaves every profile entry as it was.
  strands.followWave({}, 1.0 / 60);
  EXPECT_EQ(strands.profile()[300], kept) << "no samples: kept";
  const std::vector<float> silence(1024, 0.0f);
  for (int n = 0; n < 6; ++n) strands.followWave(silence, 1.0 / 60);
  EXPECT_LT(std::fabs(strands.profile()[300]), 0.01f) << "silence decays within a few frames";
  strands.followWave(loud, 0);
  // 1.3888889 is 1/0.72, the same step as one 1/60 s frame, so dt 0 gives about 0.676 again.
  EXPECT_NEAR(strands.profile()[300], 0.9f * (1 - std::exp(-1.3888889f)), 0.01f) << "dt 0 steps as 1/60";
}

TEST(BraidStrands, TheSwayLoopsThroughItsKeys) {
  struct Case {
    double tau;
    float x, y, scale;
  };
  // Keys lie 3.15 apart and the loop is eight keys long, so 0 and 3.15 × 8 agree; a negative tau
  // gives the same as 0.
  const Case cases[] = {{0, -0.86f, -0.18f, 0.78f},
                        {-5, -0.86f, -0.18f, 0.78f},
                        {3.15, -0.36f, 0.61f, 1.08f},
                        {3.15 * 7, -0.40f, 0.40f, 0.89f},
                        {3.15 * 8, -0.86f, -0.18f, 0.78f}};
  for (const Case& c : cases) {
    const std::array<float, 3> sway = braidSway(c.tau);
    EXPECT_NEAR(sway[0], c.x, 1e-4f) << c.tau;
    EXPECT_NEAR(sway[1], c.y, 1e-4f) << c.tau;
    EXPECT_NEAR(sway[2], c.scale, 1e-4f) << c.tau;
  }
}

TEST(BraidStrands, BuiltSamplesRunFromTheFarEndToTheNearEndTaperedAtBoth) {
  BraidStrands strands = madeStrands(kFixedSeed);
  strands.advance(0, 1.0 / 60, false);
  // Starts with seven entries to show that build sizes the list to every strand's samples.
  std::vector<BraidStrandVertex> built(7);
  const BraidPose pose = strands.pose(0);
  strands.build(pose, built);
  ASSERT_EQ(built.size(), kBraidStrands * kBraidSamples);
  for (std::size_t s = 0; s < kBraidStrands; ++s) {
    const BraidStrandVertex& first = built[s * kBraidSamples];
    const BraidStrandVertex& last = built[s * kBraidSamples + kBraidSamples - 1];
    // Both ends taper to zero radius and black colour.
    EXPECT_EQ(first.radius, 0.0f);
    EXPECT_EQ(last.radius, 0.0f);
    EXPECT_EQ(length3(first.colour), 0.0f);
    EXPECT_EQ(length3(last.colour), 0.0f);
    EXPECT_NEAR(first.position[2], 26.0f, 0.2f);
    EXPECT_NEAR(last.position[2], 0.0f, 1e-4f);
    // The near end is not swayed: it stands at its drifting end.
    EXPECT_NEAR(last.position[0], pose.near[s][0] * (1 + 0.38f * strands.profile()[(767 + 32 * s) % 768]), 1e-4f);
    const BraidStrandVertex& middle = built[s * kBraidSamples + 384];
    EXPECT_NEAR(middle.radius, kBraidTubeRadius, 1e-6f);
    EXPECT_NEAR(length3(middle.normal), 1.0f, 1e-4f);
    EXPECT_NEAR(length3(middle.binormal), 1.0f, 1e-4f);
    // The dot product tests that the middle sample's normal and binormal are perpendicular.
    const float along = middle.normal[0] * middle.binormal[0] + middle.normal[1] * middle.binormal[1] +
                        middle.normal[2] * middle.binormal[2];
    EXPECT_NEAR(along, 0.0f, 1e-4f);
  }
  // The far end sways by the sway offset: one pose with the far end moved by it.
  const BraidStrandVertex& far = built[0];
  // The far end is the pose's far point scaled by the sway scale and shifted by the sway offset.
  EXPECT_NEAR(far.position[0], pose.far[0][0] * pose.swayScale + pose.swayOffset[0], 0.05f);
}

TEST(BraidStrands, TheTubeIndicesNumberSixteenSidedRings) {
  const std::vector<std::uint32_t> indices = braidTubeIndices();
  // 24 strands × 767 gaps between 768 rings × 16 sides × 6 indices = 1767168.
  ASSERT_EQ(indices.size(), 1767168u);
  // Corner i of ring r is numbered 16 r + i, so a side is two triangles from ring 0 to ring 1.
  const std::vector<std::uint32_t> first = {0, 16, 1, 1, 16, 17};
  EXPECT_EQ(std::vector<std::uint32_t>(indices.begin(), indices.begin() + 6), first);
  // The last side of a ring closes it on side 0.
  const std::vector<std::uint32_t> closing = {15, 31, 0, 0, 31, 16};
  // Side 15 sits at indices 90 to 95 and wraps onto corners 0 and 16.
  EXPECT_EQ(std::vector<std::uint32_t>(indices.begin() + 90, indices.begin() + 96), closing);
  // Strand 1 starts at corner 12288.
  EXPECT_EQ(indices[767 * 16 * 6], 12288u);
  std::uint32_t highest = 0;
  for (std::uint32_t index : indices) highest = std::max(highest, index);
  // The last corner is 24 × 768 × 16 − 1 = 294911.
  EXPECT_EQ(highest, 24u * 768 * 16 - 1);
}

}  // namespace
}  // namespace lum
