// The Sea's ships: each after the first differs from the one before in kind or colour, every kind and colour
// comes round, and the size and detail bits stay in their ranges.
#include "places/vol2/OceanShip.h"

#include <gtest/gtest.h>

#include <set>

namespace lum {
namespace {

TEST(OceanShip, ANewShipNeverRepeatsThePreviousKindAndColour) {
  for (const std::uint32_t seed : {1u, 0x4F434542u, 0xFFFFFFFFu, 12345u}) {
    OceanShip ship;
    std::set<int> seen;
    for (std::uint64_t n = 0; n < 300; ++n) {
      const OceanShip next = pickShip(seed, n, ship);
      if (n > 0) {
        EXPECT_FALSE(next.kind == ship.kind && next.colour == ship.colour) << seed << " " << n;
      }
      ASSERT_GE(next.kind, 0);
      ASSERT_LE(next.kind, 2);
      ASSERT_GE(next.colour, 0);
      ASSERT_LE(next.colour, 4);
      const float base = next.kind == 0 ? 260.0f : (next.kind == 1 ? 300.0f : 245.0f);
      EXPECT_GE(next.scale, 0.93f * base * 0.9999f);
      EXPECT_LE(next.scale, 1.07f * base * 1.0001f);
      EXPECT_LT(next.bits, 4096u);
      seen.insert(next.kind * 5 + next.colour);
      ship = next;
    }
    EXPECT_EQ(seen.size(), 15u) << seed;
  }
}

TEST(OceanShip, TheSameSeedAndCountGiveTheSameShip) {
  const OceanShip previous{2, 3, 245, 0};
  const OceanShip a = pickShip(77, 5, previous), b = pickShip(77, 5, previous);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_EQ(a.bits, b.bits);
  EXPECT_EQ(pickShip(77, 0, previous).kind, pickShip(77, 0, OceanShip{}).kind) << "the first ship ignores the one before";
}

}  // namespace
}  // namespace lum
