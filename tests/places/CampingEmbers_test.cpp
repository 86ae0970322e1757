// The embers' births on the processor: slots taken in a ring, the born list cut into runs of consecutive slots
// for upload, the spread of the starting states, and the births repeating from a seed.
#include "places/vol2/camping/CampingEmberBirths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace lum {
namespace {

// In a ring of 512 slots, births 0 to 511 take slots 0 to 511 and births 512 to 599 wrap to slots
// 0 to 87, leaving the next slot at 600 - 512 = 88.
TEST(CampingEmbers, SixHundredBirthsInAPoolOf512UploadAsTwoRuns) {
  CampingEmberBirths births(512);
  births.spawn(600, 1.0f);
  ASSERT_EQ(births.born().size(), 600u);
  EXPECT_EQ(births.born()[511].slot, 511u);
  EXPECT_EQ(births.born()[512].slot, 0u);
  EXPECT_EQ(births.born()[599].slot, 87u);
  EXPECT_EQ(births.nextSlot(), 88u);
  std::vector<CampingEmberRun> runs;
  // A run's first is an index into the born list, not a slot. The break at entry 512 is where the
  // slot falls back from 511 to 0.
  CampingEmberBirths::runsOf(births.born(), runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, 0u);
  EXPECT_EQ(runs[0].count, 512u);
  EXPECT_EQ(runs[1].first, 512u);
  EXPECT_EQ(runs[1].count, 88u);
}

TEST(CampingEmbers, BirthsAcrossFramesRunOnAndNoBirthsMakeNoRuns) {
  CampingEmberBirths births(8);
  births.spawn(0, 1.8f);
  // The stale run already in the vector must be cleared by runsOf, so no births leave it empty
  // rather than unchanged.
  std::vector<CampingEmberRun> runs{{3, 3}};
  CampingEmberBirths::runsOf(births.born(), runs);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(births.nextSlot(), 0u);
  births.spawn(5, 1.0f);
  // Clearing empties the born list but keeps the ring position, so the next spawn goes on from
  // slot 5 and wraps after slot 7.
  births.clear();
  births.spawn(6, 1.0f);  // slots 5, 6, 7, 0, 1, 2
  CampingEmberBirths::runsOf(births.born(), runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(births.born()[runs[0].first].slot, 5u);
  EXPECT_EQ(runs[0].count, 3u);
  EXPECT_EQ(births.born()[runs[1].first].slot, 0u);
  EXPECT_EQ(runs[1].count, 3u);
}

TEST(CampingEmbers, BirthsSpreadByTheirStrength) {
  struct Case {
    float strength, widest, fastestRise, slowestRise;
  };
  // The rise bounds grow in proportion to strength (1.6 x 1.8 = 2.88, 0.6 x 1.8 = 1.08), while the
  // widest spread grows less, from 0.16 to 0.224.
  for (const Case c : {Case{1.0f, 0.16f, 1.6f, 0.6f}, Case{1.8f, 0.224f, 2.88f, 1.08f}}) {
    CampingEmberBirths births(4096);
    births.spawn(4000, c.strength);
    float widest = 0, fastest = 0, slowest = 1e9f, longest = 0;
    for (const CampingEmberBirth& birth : births.born()) {
      const CampingEmber& e = birth.ember;
      widest = std::max(widest, std::hypot(e.position[0], e.position[2]));
      fastest = std::max(fastest, e.velocity[1]);
      slowest = std::min(slowest, e.velocity[1]);
      longest = std::max(longest, e.life);
      EXPECT_GE(e.position[1], 0.1f);
      EXPECT_LE(e.position[1], 0.2f);
      EXPECT_LE(std::abs(e.velocity[0]), 0.2f * c.strength + 1e-6f);
      EXPECT_GE(e.life, 0.5f);
      EXPECT_LE(e.life, 5.5f);
      EXPECT_GE(e.size, 0.0015f);
      EXPECT_LE(e.size, 0.0035f);
      EXPECT_EQ(e.alive, 1.0f);
      EXPECT_EQ(e.glow, 0.8f);
    }
    // Each extreme is checked from both sides. Over 4000 births the widest must come within 10% of
    // its bound and the fastest within 2%, so a spread that shrank fails as well as one that grew.
    EXPECT_LE(widest, c.widest + 1e-5f) << c.strength;
    EXPECT_GT(widest, 0.9f * c.widest) << c.strength;
    EXPECT_LE(fastest, c.fastestRise + 1e-5f) << c.strength;
    EXPECT_GT(fastest, 0.98f * c.fastestRise) << c.strength;
    EXPECT_GE(slowest, c.slowestRise - 1e-5f) << c.strength;
    // Every life lies between 0.5 and 5.5 s, yet at least one of 4000 must pass 4.9 s.
    EXPECT_GT(longest, 4.9f) << "about one in 33 lives a while longer";
  }
}

TEST(CampingEmbers, TheSameSeedBearsTheSameEmbers) {
  CampingEmberBirths a(64), b(64), c(64);
  // Only c gets a different seed. a and b keep the one they start with and must match byte for
  // byte over all 20 births, while c's first ember must start elsewhere.
  c.reseed(0x43414D51u);
  for (CampingEmberBirths* births : {&a, &b, &c}) births->spawn(20, 1.0f);
  EXPECT_EQ(std::memcmp(a.born().data(), b.born().data(), 20 * sizeof(CampingEmberBirth)), 0);
  EXPECT_NE(a.born()[0].ember.position[0], c.born()[0].ember.position[0]);
}

}  // namespace
}  // namespace lum
