// The orchard's world built and stepped from made-up hearings: the grown kinds and their sway scaling, apples
// dropped on kicks and louder sections with the regrowth of stripped trees, leaves owed by the wind and torn by
// the gust front, the perch on a hanging apple, and frames that must not move the world.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol8/OrchardCells.h"
#include "places/vol8/OrchardWorld.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

// One frame at 60 frames a second.
constexpr double kFrame = 1.0 / 60;

// A frame of steady music: loud samples, bass-heavy bands.
struct MusicFrame {
  std::vector<float> samples = std::vector<float>(512, 0.2f);
  std::vector<float> bands = std::vector<float>(192, 0.3f);

  // Wraps the fixed samples and bands with a kick flag and section code as a 60-a-second frame,
  // 16:9 and 180 pixels high.
  OrchardHeard heard(bool kick = false, std::int32_t section = 0) const {
    OrchardHeard heard;
    heard.samples = samples;
    heard.bands = bands;
    heard.kick = kick;
    heard.section = section;
    heard.dt = kFrame;
    heard.aspect = 16.0f / 9;
    heard.height = 180;
    return heard;
  }
};

// An apple record of positive size is an apple lying down.
std::size_t applesDown(const OrchardWorld& world) {
  std::size_t down = 0;
  for (const OrchardLooseRecord& record : world.appleInstances) down += record.size > 0;
  return down;
}

// Infinite beats become 0. A NaN melody note is read as no melody, note 0. Snare and hat come only
// from a Heard snapshot, while kick and height come from the hearing itself.
TEST(OrchardHeard, TakesTheListenersFlagsAndGuardsTheClockAndMelody) {
  const std::vector<float> wave = {0.1f, -0.2f};
  std::vector<float> bands(192, 0.25f);
  Hearing hearing;
  hearing.wave = wave;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.beats = std::numeric_limits<double>::infinity();
  hearing.melodyVoiced = true;
  hearing.melodyNote = std::numeric_limits<float>::quiet_NaN();
  hearing.kick = true;
  hearing.section = 1;
  hearing.height = 180;
  OrchardHeard heard = OrchardHeard::compose(hearing);
  EXPECT_EQ(heard.samples.size(), 2u);
  EXPECT_EQ(heard.bands.size(), 192u);
  EXPECT_EQ(heard.beats, 0.0);
  EXPECT_FALSE(heard.melodyVoiced) << "a note that is not a number is no melody";
  EXPECT_EQ(heard.melodyNote, 0.0f);
  EXPECT_FALSE(heard.snare) << "no listener snapshot, no flags";
  EXPECT_FALSE(heard.hat);
  EXPECT_TRUE(heard.kick);
  EXPECT_EQ(heard.height, 180u);

  // The snapshot's mid sets snare and its hat sets hat. A finite note such as 64.5 is kept and
  // voiced.
  Heard snapshot;
  snapshot.mid = true;
  snapshot.hat = true;
  hearing.heard = &snapshot;
  hearing.melodyNote = 64.5f;
  heard = OrchardHeard::compose(hearing);
  EXPECT_TRUE(heard.snare);
  EXPECT_TRUE(heard.hat);
  EXPECT_TRUE(heard.melodyVoiced);
  EXPECT_EQ(heard.melodyNote, 64.5f);
}

// build(5) grows six kinds. Kind 3 matches a tree grown from its fixed seed, each branch's sway
// scaled by its depth's share: 0 for the trunk, then 0.25, 0.55, 0.85 and 1. For example, a
// depth-2 branch grown with amplitude 0.04 keeps 0.022.
TEST(OrchardWorld, BuildingGrowsTheSameKindsForEverySeedWithTheirSwayScaledByDepth) {
  OrchardWorld world;
  world.build(5);
  ASSERT_EQ(world.trees.size(), 6u);
  OrchardTree grown;
  OrchardTree::grow(grown, 0xA991E000u + 7919u * 3, OrchardTreeShape{});
  const std::vector<OrchardBranch>& kept = world.trees[3].branches;
  ASSERT_EQ(kept.size(), grown.branches.size()) << "kind 3 grows from its own fixed seed";
  constexpr float share[] = {0, 0.25f, 0.55f, 0.85f, 1};
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_FLOAT_EQ(kept[i].swayAmplitude, grown.branches[i].swayAmplitude * share[static_cast<int>(kept[i].depth)]);
  }
  EXPECT_EQ(kept[0].swayAmplitude, 0.0f) << "the trunk stands";

  // The derived data is ready after the build: one instance a spot, one sway entry a branch record.
  EXPECT_EQ(world.instances.size(), world.layout.spots.size());
  EXPECT_FALSE(world.layout.spots.empty());
  // swayStart[k] is the sum of the earlier kinds' branch counts. Kinds of 30 and 40 branches give
  // starts 0, 30 and 70. swayTable holds all of them.
  std::size_t branches = 0;
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(world.swayStart[k], branches);
    branches += world.trees[k].branches.size();
  }
  EXPECT_EQ(world.swayTable.size(), branches);

  // Building again with another seed keeps the kinds as they are.
  const OrchardBranch* before = world.trees[0].branches.data();
  // Rebuilding with seed 9 records the seed but leaves the branch storage at the same address, so
  // the kinds are not grown again.
  world.build(9);
  EXPECT_EQ(world.seed, 9u);
  EXPECT_EQ(world.trees[0].branches.data(), before);
}

TEST(OrchardWorld, KicksAndLouderSectionsDropApplesThatRegrowOnStrippedTrees) {
  OrchardWorld world;
  world.build(3);
  const MusicFrame music;
  // Each kick frame drops two apples, so two frames give 4 fallen and 4 down. A kick with section
  // 1 in one frame drops eight more, for 12.
  world.step(music.heard(true));
  world.step(music.heard(true));
  EXPECT_EQ(world.applesFallen, 4u);
  EXPECT_EQ(applesDown(world), 4u);
  world.step(music.heard(true, 1));
  EXPECT_EQ(world.applesFallen, 12u) << "a kick and a louder section in one frame drop eight";

  // Samples of 0.0005 count as silence: neither the kick nor the section drops anything.
  MusicFrame hush = music;
  std::fill(hush.samples.begin(), hush.samples.end(), 0.0005f);
  world.step(hush.heard(true, 1));
  EXPECT_EQ(world.applesFallen, 12u) << "nothing falls in silence";

  // Each dropped apple is marked on its tree and leaves the perch on it empty.
  std::uint64_t marked = 0;
  // Each fallen apple sets one bit in its tree's mask, so the bits total 12. The loops below cover
  // columns 0 to 6, rows -2 to 1 and spots 0 to 47.
  for (const auto& row : world.fallenMasks) {
    for (std::uint64_t mask : row) marked += static_cast<std::uint64_t>(std::popcount(mask));
  }
  EXPECT_EQ(marked, 12u);
  for (int column = 0; column < 7; ++column) {
    for (int row = -2; row <= 1; ++row) {
      const std::uint64_t mask = world.fallenMask(column, row);
      for (int spot = 0; spot < 48; ++spot) {
        if ((mask >> spot & 1u) != 0) {
          EXPECT_EQ(world.perchAt(column, row, spot).size, 0.0f);
        }
      }
    }
  }

  // The statistics in their fixed order, the wind last as a reading.
  std::vector<StatLine> lines;
  world.appendStatistics(lines);
  const char* names[] = {"apples_fallen", "apples_down",  "leaves_torn",   "leaves_on_wind", "trees_drawn",
                         "deer_steps",    "turkey_steps", "crow_hops",     "crow_flights",   "robin_pecks",
                         "waxwing_flits", "foxes",        "wind"};
  // Twelve counts come first, then the wind as a real number.
  ASSERT_EQ(lines.size(), 13u);
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(lines[i].name, names[i]);
    EXPECT_EQ(lines[i].isCount, i < 12);
  }
  // apples_fallen and apples_down are both 12, and trees_drawn equals the number of layout spots.
  EXPECT_EQ(lines[0].count, 12u);
  EXPECT_EQ(lines[1].count, 12u);
  EXPECT_EQ(lines[4].count, world.layout.spots.size());
  EXPECT_EQ(lines[12].real, world.wind.strength);

  // With every near tree stripped, a kick drops nothing.
  for (auto& row : world.fallenMasks) row.fill(~std::uint64_t{0});
  world.dropApple();
  EXPECT_EQ(world.applesFallen, 12u);
}

TEST(OrchardWorld, TheSeventeenthOfFortyApplesDownStartsTheRegrowth) {
  struct Case {
    std::size_t apples;
    std::uint64_t before;
    int dropped;
    std::uint64_t after;
  };
  // Bits 0 to 15 set: apples 0 to 15 are down.
  const std::uint64_t sixteen = 0xFFFFu;
  const Case cases[] = {
      {40, sixteen, 3, sixteen},  // 16 of 40 down: no regrowth yet
      // The 17th: the search from 16 meets 23, 30 and 37 still hanging, then 4 (round 40), which grows back.
      {40, sixteen | 1ull << 16, 16, (sixteen | 1ull << 16) & ~(1ull << 4)},
      {14, 0x3Full, 0, 0x3Full},  // 14 apples: the search meets only 7, hanging, and the dropped 0, left down
      {14, 0x3Full | 1ull << 7, 0, 0x3Full},  // ... and regrows 7 when it is down
      {1, 1ull, 0, 1ull},  // a tree of one apple never regrows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apples);
    std::uint64_t mask = c.before;
    // regrowApple changes the mask in place. In these cases it clears at most one bit.
    OrchardWorld::regrowApple(mask, c.dropped, c.apples);
    EXPECT_EQ(mask, c.after);
  }
}

TEST(OrchardWorld, TheWindOwesLeavesAndTheGustFrontTearsAPairFromEveryNearTree) {
  // At strength 0.5, nine steps of 0.1 s owe 0.9 leaves and tear none; 0.11 s more brings the debt
  // past 1 and tears one.
  OrchardWorld world;  // tearing needs no grown tree
  world.wind.strength = 0.5;
  for (int i = 0; i < 9; ++i) world.tearLeaves(world.wind.front, 0.1);
  EXPECT_EQ(world.leavesTorn, 0u);
  world.tearLeaves(world.wind.front, 0.11);
  EXPECT_EQ(world.leavesTorn, 1u) << "a wind of 0.5 owes one leaf a second";
  world.wind.strength = 1;
  world.tearCredit = 0;
  // At strength 1, 0.1 s owes 0.4 leaves. Ten seconds would owe 40 more, but at most 8 are banked,
  // so 8 tear, for 9 in all.
  world.tearLeaves(world.wind.front, 0.1);
  world.tearLeaves(world.wind.front, 10);
  EXPECT_EQ(world.leavesTorn, 9u) << "a strong wind owes four a second, and never banks more than eight";

  world.wind.strength = 0;
  world.tearCredit = 0;
  world.wind.swell = 1;
  world.wind.front = 125;
  // With strength 0, no leaf is owed to the wind. The first argument at -100.001 against a front
  // at 125 lets the gust front tear 42 at once.
  world.tearLeaves(-100.001, 0.1);
  EXPECT_EQ(world.leavesTorn, 9u + 42u);
  std::size_t flying = 0;
  for (const OrchardTornLeaf& leaf : world.tornLeaves) flying += leaf.active;
  // All 9 + 42 = 51 torn leaves are in flight.
  EXPECT_EQ(flying, 51u);
}

TEST(OrchardWorld, APerchSitsOnAHangingAppleAndNowhereElse) {
  OrchardWorld world;
  // perchAt answers a perch of size 0 where there is none.
  EXPECT_EQ(world.perchAt(0, 0, 0).size, 0.0f) << "no kinds grown yet";
  world.build(1);
  // Column 32, rows 12 and -13, spot -1, column -1 and spot 48 all lie outside the cells and spots
  // that perchAt answers for.
  const int cases[][3] = {{32, 0, 0}, {0, 12, 0}, {0, -13, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 48}};
  for (const auto& c : cases) EXPECT_EQ(world.perchAt(c[0], c[1], c[2]).size, 0.0f) << c[0] << " " << c[1];

  // treeCell gives the kind and scale at column 4, row -1. The perch's size is the kind's first
  // apple radius times that scale, within 3.5 scaled metres of the cell across the ground and
  // above 0.3 in height.
  const orchard::TreeCell cell = orchard::treeCell(4, -1);
  const OrchardTree& kind = world.trees[static_cast<std::size_t>(cell.kind)];
  ASSERT_FALSE(kind.apples.empty());
  const OrchardPerch perch = world.perchAt(4, -1, 0);
  EXPECT_FLOAT_EQ(perch.size, kind.apples[0].radius * cell.scale);
  EXPECT_NEAR(perch.position.x, cell.x, 3.5f * cell.scale);
  EXPECT_NEAR(perch.position.z, cell.z, 3.5f * cell.scale);
  EXPECT_GT(perch.position.y, 0.3f);
  // A spot equal to the apple count is past the last apple.
  EXPECT_EQ(world.perchAt(4, -1, static_cast<int>(kind.apples.size())).size, 0.0f);
  world.fallenMask(4, -1) |= 1u;
  EXPECT_EQ(world.perchAt(4, -1, 0).size, 0.0f) << "a fallen apple is no perch";
}

// Sixty warm-up frames come first; counting starts with the CountingNew below. The next 180
// frames, with kicks every 30 frames, sections 1 and 3, hats, onsets and a melody, must allocate
// nothing.
TEST(OrchardWorld, TheSteadyStepAllocatesNothing) {
  OrchardWorld world;
  world.build(4);
  MusicFrame music;
  const auto frame = [&](int n) {
    // Within every 90 frames, frame 45 brings section 1 and frame 80 section 3; all others bring
    // 0.
    OrchardHeard heard = music.heard(n % 30 == 0, n % 90 == 45 ? 1 : (n % 90 == 80 ? 3 : 0));
    heard.beats = n / 30.0;
    heard.hat = n % 15 == 7;
    heard.onset = n % 20 == 3;
    heard.melodyVoiced = n % 120 < 80;
    heard.melodyNote = 60.0f + static_cast<float>(n % 7);
    world.step(heard);
  };
  for (int n = 0; n < 60; ++n) frame(n);
  testing::CountingNew counting;
  for (int n = 60; n < 240; ++n) frame(n);
  EXPECT_EQ(counting.count(), 0u);
  EXPECT_GT(world.applesFallen, 0u);
  EXPECT_GT(world.animals.turkeySteps, 0u);
}

TEST(OrchardWorld, PausedAndTimelessFramesMoveNothingButFollowTheAspect) {
  OrchardWorld world;
  world.build(2);
  const MusicFrame music;
  for (int i = 0; i < 30; ++i) world.step(music.heard());
  const double strength = world.wind.strength;
  const std::size_t narrowSpots = world.layout.spots.size();

  // A paused frame with a kick and section 1 leaves the wind and apples as they were, yet its
  // aspect of 2.4 still rebuilds the layout.
  OrchardHeard paused = music.heard(true, 1);
  paused.paused = true;
  paused.aspect = 2.4f;
  world.step(paused);
  EXPECT_EQ(world.wind.strength, strength);
  EXPECT_EQ(world.applesFallen, 0u);
  EXPECT_EQ(world.layout.aspect, 2.4f) << "a paused frame still rebuilds the layout";
  EXPECT_GT(world.layout.spots.size(), narrowSpots) << "a wider picture sees more trees";
  EXPECT_EQ(world.instances.size(), world.layout.spots.size());

  // A NaN dt counts as no time, so the wind is unchanged, while the kick still drops two apples.
  // An infinite aspect leaves the stored aspect at 2.4.
  OrchardHeard timeless = music.heard(true);
  timeless.dt = std::numeric_limits<double>::quiet_NaN();
  timeless.aspect = std::numeric_limits<float>::infinity();
  world.step(timeless);
  EXPECT_EQ(world.wind.strength, strength) << "a time step that is not a number is none";
  EXPECT_EQ(world.applesFallen, 2u) << "yet the kick still drops its apples";
  EXPECT_EQ(world.aspect, 2.4f);
}

}  // namespace
}  // namespace lum
