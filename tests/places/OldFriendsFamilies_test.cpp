// 1MM on the processor: the families' start round the leader in their own colours, the longest step, the music
// pulling each family into its own quarter, the records handed to the GPU, and the sort grid's size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/common/OklabColour.h"
#include "places/vol3/OldFriendsFamilies.h"
#include "places/vol3/OldFriendsPasses.h"

namespace lum {
namespace {

// Seed 42. Record 0 is the leader, with parent -1, so the loop runs from 1 up to and including
// kFamilies.
TEST(OldFriendsFamilies, FamiliesStartRoundTheLeaderEachInItsOwnColour) {
  const OldFriendsFamilies families(42);
  const float* leader = families.leaderPosition();
  for (std::size_t k = 1; k <= OldFriendsFamilies::kFamilies; ++k) {
    const OldFriendsFamily& family = families.record(k);
    EXPECT_EQ(family.parent, 0);
    EXPECT_TRUE(family.attached);
    // Each family starts 0.19 from the leader in the plane. Its restOffset x equals that same
    // offset, so the rest pose is the starting layout.
    EXPECT_NEAR(std::hypot(family.position[0] - leader[0], family.position[1] - leader[1]), 0.19f, 1e-5f);
    EXPECT_NEAR(family.restOffset[0], family.position[0] - leader[0], 1e-6f);
    // The colour is turned back into OKLab to check that it was chosen at lightness 0.72 with
    // chroma above 0.1, not near grey.
    const std::array<float, 3> lab = linearSrgbToOklab({family.color[0], family.color[1], family.color[2]});
    EXPECT_NEAR(lab[0], 0.72f, 0.02f) << k;
    EXPECT_GT(std::hypot(lab[1], lab[2]), 0.1f) << k;
  }
  EXPECT_EQ(families.record(0).parent, -1);
}

TEST(OldFriendsFamilies, AStepIsCutAtAFiftiethOfASecondAndNoneIsTakenAtZero) {
  OldFriendsFamilies cut(3), whole(3);
  // A step of a whole second is cut to kLongestStep. One call of 1.0 must therefore match one call
  // of exactly kLongestStep in both clock and leader position.
  cut.step(1.0f);
  whole.step(OldFriendsFamilies::kLongestStep);
  EXPECT_DOUBLE_EQ(cut.clock(), whole.clock());
  EXPECT_EQ(cut.leaderPosition()[0], whole.leaderPosition()[0]);
  OldFriendsFamilies still(3);
  const float before = still.record(2).position[1];
  // Zero and negative steps are both ignored. The clock stays at 0 and the positions stay as
  // constructed.
  still.step(0.0f);
  still.step(-0.5f);
  EXPECT_EQ(still.clock(), 0.0);
  EXPECT_EQ(still.record(2).position[1], before);
}

TEST(OldFriendsFamilies, EachFamilyIsPulledIntoItsOwnQuarterByItsMeasures) {
  struct Case {
    const char* name;
    OldFriendsInput input;
    std::size_t family;
    float x, y;  // where it settles
  };
  OldFriendsInput lowAndKick;
  // The comma operator chains the assignments. Each input sets only the measures its case is
  // about.
  lowAndKick.low = 0.3f, lowAndKick.kickStrength = 2.0f, lowAndKick.centroid = 0.0f;
  OldFriendsInput middle;
  middle.middle = 0.2f, middle.centroid = 1.0f;
  OldFriendsInput highAndHat;
  highAndHat.high = 0.1f, highAndHat.hatStrength = 0.7f, highAndHat.centroid = 0.0f;
  OldFriendsInput loudOnset;
  loudOnset.level = 0.5f, loudOnset.onsetStrength = 1.0f, loudOnset.centroid = 0.0f;
  OldFriendsInput broken;
  // NaN and infinity must not reach the pull: family 1 is expected to settle at the origin.
  broken.low = std::numeric_limits<float>::quiet_NaN(), broken.centroid = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases{
      {"low and kick, up and right", lowAndKick, 1, 0.45f, 0.42f},
      {"middle, and a high centroid, up and left", middle, 2, -0.45f, 0.42f},
      {"high and hat, down and left", highAndHat, 3, -0.45f, -0.42f},
      {"level and onset, down and right", loudOnset, 4, 0.225f, -0.42f},
      {"a broken low band and centroid stay home", broken, 1, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldFriendsFamilies families(9);
    families.setInput(c.input);
    // 200 frames of 1/60 s, about 3.3 s, must bring each family within 1e-3 of its quarter.
    for (int frame = 0; frame < 200; ++frame) families.step(1 / 60.0f);
    EXPECT_NEAR(families.record(c.family).position[0], c.x, 1e-3f);
    EXPECT_NEAR(families.record(c.family).position[1], c.y, 1e-3f);
  }
}

TEST(OldFriendsFamilies, SubflocksAreStretchedByTheAspectAndGlowByAttachment) {
  const OldFriendsFamilies families(5);
  std::array<OldFriendsSubflock, 4> out{};
  // subflocks writes no more than the four families and no more than the count asked for, and
  // returns how many it wrote.
  EXPECT_EQ(families.subflocks(out.data(), 9, 2.0f), 4u);
  EXPECT_EQ(families.subflocks(out.data(), 2, 2.0f), 2u);
  // out[1] holds family 2. Its x is multiplied by the aspect and its y is not.
  EXPECT_FLOAT_EQ(out[1].x, families.record(2).position[0] * 2);
  EXPECT_FLOAT_EQ(out[1].y, families.record(2).position[1]);
  EXPECT_FLOAT_EQ(out[1].aspect, 2.0f);
  EXPECT_FLOAT_EQ(out[1].glow, 1.0f) << "attached, never rejoined";
  // A negative aspect is replaced by 1.
  families.subflocks(out.data(), 1, -3.0f);
  EXPECT_FLOAT_EQ(out[0].aspect, 1.0f);
}

TEST(OldFriendsGrid, TheGridFitsItsCellsAndFallsBackOnNonsense) {
  struct Case {
    const char* name;
    float aspect;
    float radius;
    std::uint32_t width, height;
  };
  // mostRadius is the particle radius for the two cases with width 0. The last check pins it near
  // 0.0023.
  const float mostRadius = std::sqrt(150000.0f / 1048576.0f) * 0.006f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {"a million particles, square", 1, mostRadius, 0, 0},
      {"a million particles, sixty wide", 60, mostRadius, 0, 0},
      {"a tall picture counts as square", 0.25f, 0.02f, 58, 58},
      {"no radius", 1, 0, 1, 1},
      {"a radius too small to ever fit", 1, 1e-30f, 1, 1},
      {"a radius that is not a number", 1, nan, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OldFriendsGrid grid = oldFriendsGrid(c.aspect, c.radius);
    // Every grid stays within kMostCells. A width of 0 leaves the size open, so those grids are
    // checked to use over a third of the cells and to span at least four times the wider side.
    EXPECT_LE(std::uint64_t{grid.width} * grid.height, OldFriendsPasses::kMostCells);
    if (c.width != 0) {
      EXPECT_EQ(grid.width, c.width);
      EXPECT_EQ(grid.height, c.height);
    } else {
      EXPECT_GT(std::uint64_t{grid.width} * grid.height, OldFriendsPasses::kMostCells / 3) << "not grown needlessly";
      EXPECT_GE(grid.cell * static_cast<float>(grid.width), 4 * std::max(c.aspect, 1.0f));
    }
  }
  EXPECT_NEAR(mostRadius, 0.0023f, 1e-4f);
}

}  // namespace
}  // namespace lum
