// Burble's water on the processor: where and how strong drops fall, how the tank keeps and forgets them, the
// spectrum's moving frequency, the grids, and the tessellation factors the patches are subdivided by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol1/BurbleSpectrum.h"
#include "places/vol1/BurbleTank.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr double kPi = 3.141592653589793;

// BurbleSound is filled in this order: stream, onset, interval, level, frequency; onsetAt leaves
// the interval at 0.
BurbleSound onsetAt(double frequency, float level = 0, std::uint64_t stream = 1) {
  return {stream, true, 0, level, frequency};
}

TEST(BurbleTank, DropsLandAheadOnTheSideTheirPitchChooses) {
  struct Case {
    double frequency;
    double aside;  // signed distance along (cos a, −sin a)
  };
  // With interval 0, a drop lands halfway between 5.5 and 15, which is 10.25 ahead, and 0.46 ×
  // 10.25 + 0.35 = 5.065 to the side.
  const double ahead = 5.5 + 0.5 * (15 - 5.5);  // no interval: halfway
  const double side = 0.46 * ahead + 0.35;
  // 40 Hz and 2000 Hz land on opposite sides, and their geometric mean, about 282.84 Hz, lands
  // straight ahead; 10 Hz lands where 40 Hz does, and 0 Hz lands ahead.
  const Case cases[] = {{40, -side}, {2000, side}, {std::sqrt(40.0 * 2000.0), 0}, {10, -side}, {0, 0}};
  const BurbleEye eye{3, -1, 0.7};
  for (const Case& c : cases) {
    const BurbleDrop drop = BurbleTank::dropFor(12, onsetAt(c.frequency), eye);
    const double dx = drop.x - eye.x, dz = drop.z - eye.z;
    // Projecting the offset on (sin a, cos a) gives the distance ahead, and projecting it on (cos
    // a, −sin a) gives the distance aside.
    EXPECT_NEAR(dx * std::sin(eye.heading) + dz * std::cos(eye.heading), ahead, 1e-4) << c.frequency;
    EXPECT_NEAR(dx * std::cos(eye.heading) - dz * std::sin(eye.heading), c.aside, 1e-4) << c.frequency;
    EXPECT_EQ(drop.time, 12.0f);
  }
}

TEST(BurbleTank, IntervalsSetTheDistanceAndLevelsTheStrength) {
  // The eye is at the origin facing +z, so z is the distance ahead: intervals of 0.09 and 0.05
  // give the 5.5 floor, and 1.1 and 3.0 give the 15 ceiling.
  const BurbleEye eye{0, 0, 0};
  const struct {
    float interval;
    double ahead;
  } distances[] = {{0.09f, 5.5}, {0.05f, 5.5}, {1.1f, 15}, {3.0f, 15}};
  for (const auto& c : distances) {
    const BurbleDrop drop = BurbleTank::dropFor(0, {1, true, c.interval, 0, 282.84}, eye);
    EXPECT_NEAR(drop.z, c.ahead, 1e-4) << c.interval;
  }
  EXPECT_NEAR(BurbleTank::dropFor(0, onsetAt(100, 0), eye).strength, 0.0288, 1e-6) << "a quiet drop";
  EXPECT_NEAR(BurbleTank::dropFor(0, onsetAt(100, 50), eye).strength, 0.1168, 1e-5) << "a loud one";
  const BurbleDrop low = BurbleTank::dropFor(0, onsetAt(40), eye);
  const BurbleDrop high = BurbleTank::dropFor(0, onsetAt(2000), eye);
  EXPECT_GT(low.red, low.blue) << "low sounds warm";
  EXPECT_GT(high.blue, high.red) << "high ones cool";
  EXPECT_EQ(low.zero, 0.0f);
}

TEST(BurbleTank, KeepsSixtyFourDropsForTwentySecondsOfOneStream) {
  BurbleTank tank;
  const BurbleEye eye{0, 0, 0};
  tank.step(0, {1, false, 0, 0, 0}, eye);
  EXPECT_EQ(tank.live(), 0u) << "only onsets make drops";
  // 64 onsets 0.1 s apart fill the tank from 0 to 6.3 s. The 65th, at 6.5 s, replaces the 0 s drop
  // in slot 0, and its 2000 Hz pitch puts it on the +x side.
  for (int i = 0; i < 64; ++i) tank.step(0.1 * i, onsetAt(100), eye);
  EXPECT_EQ(tank.live(), 64u);
  tank.step(6.5, onsetAt(2000), eye);
  EXPECT_EQ(tank.live(), 64u);
  EXPECT_EQ(tank.made(), 65u);
  EXPECT_EQ(tank.drops()[0].time, 6.5f) << "the 65th took the oldest's slot";
  EXPECT_GT(tank.drops()[0].x, 0.0f);

  // The 0 s drop was already replaced, so only four of the 64 expire.
  tank.step(20.45, {1, false, 0, 0, 0}, eye);
  EXPECT_EQ(tank.live(), 60u) << "the drops of 0.1 to 0.4 s are gone at 20.45 s even without new ones";
  for (std::size_t i = 0; i < tank.live(); ++i) EXPECT_LE(20.45 - tank.drops()[i].time, 20.0);
  tank.step(20.5, {2, false, 0, 0, 0}, eye);
  EXPECT_EQ(tank.live(), 0u) << "a new stream empties the tank";
  EXPECT_EQ(tank.made(), 0u);
}

TEST(BurbleTank, QuietWaterIsSubdividedByDistanceAlone) {
  BurbleTank tank;
  const float height = 360;
  for (const float distance : {0.0005f, 0.5f, 3.0f, 10.0f, 30.0f}) {
    // The factor is sqrt(height · 0.25 / 95 / (d · 2 · tan(0.314))) clamped to 1..12, with d
    // floored at 0.001, and (0.6d, 0.8d) lies d from the origin. At height 360, d = 0.5 gives
    // sqrt(0.947 / 0.325) ≈ 1.71; d = 3 falls under 1 and clamps to 1.
    const double expected = std::clamp(
        std::sqrt(height * 0.25 / 95 / (std::max(distance, 0.001f) * 2 * std::tan(0.628319 / 2))), 1.0, 12.0);
    EXPECT_NEAR(tank.factorAt(distance * 0.6f, distance * 0.8f, 7, -3, 10, height), expected, 1e-4) << distance;
  }
  tank.step(0, onsetAt(282.84), {0, 0, 0});
  const BurbleDrop& drop = tank.drops()[0];
  // Two seconds on the ring's crest has left the drop by 1.8 × (2 / 2.5) = 1.44 units.
  const float onCrest = tank.factorAt(drop.x + 1.44f, drop.z, 0, 0, 2, height);
  // The same spot 30 s on must ask for less, so the extra detail comes from the ring.
  EXPECT_GT(onCrest, tank.factorAt(drop.x + 1.44f, drop.z, 0, 0, 30, height)) << "a ring asks for more detail";
}

TEST(BurbleTank, TheSubdivisionStopsAtTheCeilingOfTheDeviceThatDrawsTheWater) {
  for (const bool processor : {false, true}) {
    BurbleTank tank;
    tank.drawnWith(processor);
    const float ceiling = processor ? 6.0f : 12.0f;
    // (0.0003, 0.0004) lies 0.0005 from the origin and asks for the most, so the factor is clamped
    // to the device's ceiling; (18, 24) lies 30 away and falls to the floor of 1.
    EXPECT_FLOAT_EQ(tank.factorAt(0.0003f, 0.0004f, 7, -3, 10, 720), ceiling) << processor << ": under the eye";
    EXPECT_FLOAT_EQ(tank.factorAt(18, 24, 7, -3, 10, 720), 1.0f) << processor << ": far off";
  }
}

TEST(BurbleTank, NeighbouringPatchesShareEveryEdgeFactor) {
  BurbleTank tank;
  // Six drops pitched 60 to 360 Hz fall from a turning eye, so the factors vary across the grid.
  for (int i = 0; i < 6; ++i) tank.step(0.4 * i, onsetAt(60.0 * (i + 1), 0.3f), {2, 1, 0.3 * i});
  std::vector<std::uint16_t> records;
  tank.tessellationFactors(2.5, 2, 1, 720, records);
  // Each of the 48 × 48 patches writes six halves, four edge factors then two inner ones: 48·48·6
  // halves of 2 bytes is 27648.
  ASSERT_EQ(records.size() * 2, 27648u);
  const auto factor = [&](int row, int column, int k) {
    return fromHalf(records[static_cast<std::size_t>((row * 48 + column) * 6 + k)]);
  };
  bool varied = false;
  for (int row = 0; row < 48; ++row) {
    for (int column = 0; column < 48; ++column) {
      if (column < 47) {
        // Edge 2 must match the right neighbour's edge 0, and edge 3 the lower neighbour's edge 1,
        // so a shared edge is cut alike from both sides.
        ASSERT_EQ(factor(row, column, 2), factor(row, column + 1, 0)) << row << " " << column;
      }
      if (row < 47) {
        ASSERT_EQ(factor(row, column, 3), factor(row + 1, column, 1)) << row << " " << column;
      }
      const float inside = factor(row, column, 4);
      EXPECT_EQ(inside, factor(row, column, 5));
      for (int k = 0; k < 4; ++k) {
        EXPECT_GE(inside, factor(row, column, k));
        EXPECT_GE(factor(row, column, k), 1.0f);
        EXPECT_LE(factor(row, column, k), 12.0f);
      }
      varied = varied || factor(row, column, 0) != factor(0, 0, 0);
    }
  }
  EXPECT_TRUE(varied);
}

TEST(BurbleSpectrum, FindsTheRisingFrequencyAndTheBrightness) {
  BurbleSpectrum spectrum;
  std::vector<float> magnitudes(1024, 0.0f);
  // With 1024 magnitudes up to a Nyquist of 24000, each bin spans 23.4375 Hz: bin 10 is about 234
  // Hz and bin 100 about 2344 Hz.
  spectrum.read(magnitudes, 24000);
  EXPECT_EQ(spectrum.movingFrequency(), 0.0) << "silence moves nothing";
  EXPECT_LT(spectrum.brightness(), 0.0);

  magnitudes[10] = 1;  // 234 Hz, which stays
  spectrum.read(magnitudes, 24000);
  EXPECT_NEAR(spectrum.movingFrequency(), 240, 25) << "the first sound rose from nothing";
  magnitudes[100] = 0.5f;  // 2.34 kHz joins it
  spectrum.read(magnitudes, 24000);
  EXPECT_NEAR(spectrum.movingFrequency(), 2350, 120) << "only what rose counts";
  // The same magnitudes read again leave nothing rising, so the result falls back to a weighted
  // centre between the two tones.
  spectrum.read(magnitudes, 24000);
  const double weighted = spectrum.movingFrequency();
  EXPECT_GT(weighted, 234) << "nothing rose: the spectrum's centre";
  EXPECT_LT(weighted, 2340);
  EXPECT_GT(spectrum.brightness(), 0.0);
  EXPECT_LE(spectrum.brightness(), 1.0);

  std::vector<float> few(16, 1.0f);
  // Bin 191 is read after only 16 magnitudes, so the spectrum keeps at least 192 bins whatever the
  // input length.
  spectrum.read(few, 400);
  EXPECT_EQ(spectrum.bins()[191], 0.0f) << "bins past the last magnitude stay empty";
  EXPECT_EQ(spectrum.bins()[0], 1.0f);
}

TEST(BurbleGrid, SpansTheTankWithEveryEdgeOnce) {
  const CpuMesh tank = burbleGrid(768, 768);
  // Each vertex is five floats. 768 × 768 cells give 769² = 591361 vertices and two triangles (six
  // indices) per cell.
  EXPECT_EQ(tank.vertices.size() / 5, 591361u);
  EXPECT_EQ(tank.triangles.size(), 768u * 768u * 6u);
  const CpuMesh grid = burbleGrid(48, 48);
  // On 48 × 48, each of the 49 lines in each direction has 48 segments: 2·48·49 edges, each
  // counted once.
  EXPECT_EQ(grid.segments.size() / 2, 2u * 48u * 49u);
  const std::vector<float> first(grid.vertices.begin(), grid.vertices.begin() + 5);
  EXPECT_EQ(first, (std::vector<float>{-24, 0, -24, 0, 1}));
  const std::vector<float> last(grid.vertices.end() - 5, grid.vertices.end());
  EXPECT_EQ(last, (std::vector<float>{24, 0, 24, 1, 0}));
  for (const std::uint32_t index : grid.triangles) ASSERT_LT(index, grid.vertices.size() / 5);
}

}  // namespace
}  // namespace lum
