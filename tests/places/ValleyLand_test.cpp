// The valley's sheep and dogs: a land built from the cell hash alone is the same every time, the home flock
// comes first, every sheep stands in its own meadow clear of the walls, flocks and ids follow their cells, and a
// reseed redraws the same way for one seed, keeping every flock in its meadow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "places/vol4/ValleyFields.h"
#include "places/vol4/ValleyLand.h"
#include "rays/KeptHash.h"

namespace lum {
namespace {

std::unique_ptr<ValleyLand> builtLand() {
  auto land = std::make_unique<ValleyLand>();
  valley::buildLand(*land);
  return land;
}

// Compares build-time fields only, exactly: cell, place, size, heading, id, flock, home flag, gait
// and sideways offset.
bool sameSheep(const ValleySheep& a, const ValleySheep& b) {
  return a.cellI == b.cellI && a.cellJ == b.cellJ && a.x == b.x && a.z == b.z && a.size == b.size &&
         a.heading == b.heading && a.id == b.id && a.flock == b.flock && a.home == b.home &&
         a.walkPhase == b.walkPhase && a.offsetX == b.offsetX;
}

bool sameLand(const ValleyLand& a, const ValleyLand& b) {
  // Counts are checked first so the loops below compare matching slots. Dogs are compared by x and
  // angle alone.
  if (a.sheepCount != b.sheepCount || a.homeCount != b.homeCount || a.flockCount != b.flockCount ||
      a.dogCount != b.dogCount) {
    return false;
  }
  for (std::int32_t s = 0; s < a.sheepCount; ++s) {
    if (!sameSheep(a.sheep[s], b.sheep[s])) return false;
  }
  for (std::int32_t f = 0; f < a.flockCount; ++f) {
    const ValleyFlock &p = a.flocks[f], &q = b.flocks[f];
    if (p.x != q.x || p.z != q.z || p.sideBand != q.sideBand || p.heading != q.heading || p.pulseSign != q.pulseSign) {
      return false;
    }
  }
  for (std::int32_t d = 0; d < a.dogCount; ++d) {
    if (a.dogs[d].x != b.dogs[d].x || a.dogs[d].angle != b.dogs[d].angle) return false;
  }
  return true;
}

void expectInTheirMeadows(const ValleyLand& land) {
  for (std::int32_t s = 0; s < land.sheepCount; ++s) {
    const ValleySheep& sheep = land.sheep[s];
    // Each sheep's own spot must fall in its own cell, at least 2 from the wall. Its flock index
    // is asserted in range before it is used, and that flock must be in the same cell.
    const FieldCell field = valley::fieldCell(sheep.x, sheep.z);
    EXPECT_EQ(field.cellI, sheep.cellI) << s;
    EXPECT_EQ(field.cellJ, sheep.cellJ) << s;
    EXPECT_GE(field.wall, 2.0f) << s;
    ASSERT_GE(sheep.flock, 0);
    ASSERT_LT(sheep.flock, land.flockCount);
    EXPECT_EQ(land.flocks[sheep.flock].cellI, sheep.cellI);
    EXPECT_EQ(land.flocks[sheep.flock].cellJ, sheep.cellJ);
  }
}

TEST(ValleyLand, TheLandIsTheSameInEveryBuild) {
  const std::unique_ptr<ValleyLand> land = builtLand(), again = builtLand();
  // Two builds from nothing must match field for field.
  EXPECT_TRUE(sameLand(*land, *again));
  EXPECT_GT(land->sheepCount, 100);
  EXPECT_LE(land->sheepCount, ValleyLand::kSheep);
  EXPECT_GT(land->flockCount, 5);
  EXPECT_LE(land->flockCount, ValleyLand::kFlocks);
}

// The sheep as they stand: cell, position, size, heading, id and flock of each, hashed.
std::uint64_t hashOfTheSheep(const ValleyLand& land) {
  std::vector<float> words;
  for (std::int32_t s = 0; s < land.sheepCount; ++s) {
    const ValleySheep& sheep = land.sheep[s];
    // Eight floats per sheep, with the whole numbers converted to float and hashed as raw bytes.
    // The sum therefore depends on the order and rounding as well as on the rules.
    words.insert(words.end(), {float(sheep.cellI), float(sheep.cellJ), sheep.x, sheep.z, sheep.size, sheep.heading,
                               float(sheep.id), float(sheep.flock)});
  }
  return keptHash(words.data(), words.size() * sizeof(float));
}

TEST(ValleyLand, TheSheepAreTheSameInEveryRun) {
  // Built from the land's hash alone, the sheep do not depend on the run: this sum was taken from one build and
  // changes only when the rules do.
  EXPECT_EQ(hashOfTheSheep(*builtLand()), 18265879822283604019ull);
}

TEST(ValleyLand, TheHomeFlockComesFirstWithItsDogs) {
  const std::unique_ptr<ValleyLand> land = builtLand();
  ASSERT_GT(land->homeCount, 0);
  // There are one to twelve home sheep.
  EXPECT_LE(land->homeCount, 12);
  for (std::int32_t s = 0; s < land->sheepCount; ++s) {
    const ValleySheep& sheep = land->sheep[s];
    EXPECT_EQ(sheep.home, s < land->homeCount ? 1 : 0) << s;
    if (s < land->homeCount) {
      EXPECT_EQ(sheep.size, 1.0f);
      // Home sheep come first, with home 1, size 1 and the id bits from the twentieth up equal to
      // 0x29.
      EXPECT_EQ(sheep.id >> 20, 0x29u);
    }
  }
  // After the home flock, the nearest sheep first.
  for (std::int32_t s = land->homeCount + 1; s < land->sheepCount; ++s) {
    // The loop starts one past the home flock, so the first other sheep is not held to the last
    // home sheep. Distance from the origin never falls from one sheep to the next.
    EXPECT_GE(std::hypot(land->sheep[s].x, land->sheep[s].z), std::hypot(land->sheep[s - 1].x, land->sheep[s - 1].z));
  }
  ASSERT_EQ(land->dogCount, 2);
  for (std::int32_t d = 0; d < 2; ++d) {
    const ValleyDog& dog = land->dogs[d];
    // The dogs are 5000 and 5001, with sides +1 then -1. Both share the first sheep's cellI and
    // stand within 11 of its home point, the extra thousandth being for rounding.
    EXPECT_EQ(dog.id, 5000u + std::uint32_t(d));
    EXPECT_EQ(dog.side, d == 0 ? 1.0f : -1.0f);
    EXPECT_EQ(dog.cellI, land->sheep[0].cellI);
    EXPECT_LE(std::hypot(dog.x - land->sheep[0].homeX, dog.z - land->sheep[0].homeZ), 11.001f);
  }
}

TEST(ValleyLand, EverySheepStandsInItsOwnMeadowWithItsOwnId) {
  const std::unique_ptr<ValleyLand> land = builtLand();
  expectInTheirMeadows(*land);
  std::set<std::uint32_t> ids;
  for (std::int32_t s = 0; s < land->sheepCount; ++s) {
    const ValleySheep& sheep = land->sheep[s];
    // insert reports false for an id already seen, so any repeat fails here.
    EXPECT_TRUE(ids.insert(sheep.id).second) << "id " << sheep.id << " twice";
    EXPECT_FLOAT_EQ(sheep.x, sheep.homeX + sheep.offsetX);
    EXPECT_EQ(sheep.size, land->flocks[sheep.flock].size) << "one size a flock";
    // Takes the cell out of the id, cellI shifted by 13 and cellJ by 5; for cell (2, 3) that
    // removes 16384 and 96. Clearing the low five bits then leaves one of three family values.
    const std::uint32_t number = sheep.id - (static_cast<std::uint32_t>(sheep.cellI) << 13) -
                                 (static_cast<std::uint32_t>(sheep.cellJ) << 5);
    const std::uint32_t family = number & ~0x1Fu;
    EXPECT_TRUE(family == 0x2900000u || family == 0x2000000u || family == 0x2700000u) << std::hex << sheep.id;
    // Sheep of the 0x2000000 family stand on the +z side, at least 10 out, where |x| is at most
    // 1.2 z, and within 1200 of the origin.
    if (family == 0x2000000u) {
      EXPECT_GE(sheep.z, 10);
      EXPECT_LE(std::abs(sheep.x), 1.2f * sheep.z);
      EXPECT_LE(std::hypot(sheep.x, sheep.z), 1200);
    }
  }
}

TEST(ValleyLand, AReseedRedrawsTheSameWayForOneSeedAndKeepsFlocksInTheirMeadows) {
  const std::unique_ptr<ValleyLand> built = builtLand();
  std::unique_ptr<ValleyLand> first = builtLand(), again = builtLand(), other = builtLand();
  valley::reseedLand(*first, 0x12345678);
  valley::reseedLand(*again, 0x12345678);
  valley::reseedLand(*other, 0x9ABCDEF0);
  // One seed gives the same land twice; another seed, or no reseed, gives a different one.
  EXPECT_TRUE(sameLand(*first, *again));
  EXPECT_FALSE(sameLand(*first, *other));
  EXPECT_FALSE(sameLand(*first, *built));
  expectInTheirMeadows(*first);
  expectInTheirMeadows(*other);
  for (std::int32_t s = 0; s < first->sheepCount; ++s) {
    // homeX and offsetZ keep their built values through a reseed.
    EXPECT_EQ(first->sheep[s].homeX, built->sheep[s].homeX);
    EXPECT_EQ(first->sheep[s].offsetZ, built->sheep[s].offsetZ);
    // A flock moves as one.
    const ValleyFlock& flock = first->flocks[first->sheep[s].flock];
    const ValleyFlock& was = built->flocks[first->sheep[s].flock];
    // Each sheep's sideways shift matches its flock's to within 1e-3.
    EXPECT_NEAR(first->sheep[s].x - built->sheep[s].x, flock.x - was.x, 1e-3);
  }
  for (std::int32_t f = 0; f < first->flockCount; ++f) {
    const ValleyFlock& flock = first->flocks[f];
    // The bands must add to 3 with side and forward different. Side 0, forward 1, pulse 2 passes;
    // 1, 1, 1 adds to 3 but fails the next line.
    EXPECT_EQ(flock.sideBand + flock.forwardBand + flock.pulseBand, 3);
    EXPECT_NE(flock.sideBand, flock.forwardBand);
    EXPECT_LE(std::hypot(flock.x - flock.homeX, flock.z - flock.homeZ), 8.001f);
  }
  for (std::int32_t d = 0; d < first->dogCount; ++d) {
    EXPECT_EQ(std::abs(first->dogs[d].side), 1.0f);
  }
}

}  // namespace
}  // namespace lum
