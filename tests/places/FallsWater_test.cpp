// The Falls' water on the processor: the drop's path (at the lip, in free fall, through the bend, out along the
// floor), the sizes the falls derives from its settings, the columns' levels across the lip and the lip that hits
// lift and beats push.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol3/falls/FallsPath.h"
#include "places/vol3/falls/FallsWater.h"

namespace lum {
namespace {

constexpr float kLip[3] = {1.5f, 8.0f, 0.25f};

FallsPathPoint pathAt(float age, const float lip[3] = kLip, float speed = 2.2f, float keep = 0.55f) {
  return fallsPath(lip, speed, age, kFallsGravity, 0.35f, keep, 9.0f);
}

TEST(FallsPath, ADropOfAgeZeroIsAtTheLipMovingStraightOut) {
  for (const float age : {0.0f, -3.0f}) {
    const FallsPathPoint p = pathAt(age);
    EXPECT_EQ(p.x, kLip[0]);
    EXPECT_EQ(p.y, kLip[1]);
    EXPECT_EQ(p.z, kLip[2]);
    EXPECT_EQ(p.vy, 0.0f);
    EXPECT_EQ(p.vz, 2.2f);
  }
}

TEST(FallsPath, TheStagesJoinWithoutAJump) {
  const FallsBend bend = fallsBend(kLip[1], 2.2f, kFallsGravity, 0.35f, 0.55f);
  const float film = 2.2f * 2.2f * 2.2f / kFallsGravity;
  struct Case {
    const char* join;
    float age;
  };
  const std::vector<Case> cases = {{"free fall into the bend", bend.fallTime},
                                   {"bend onto the floor", bend.fallTime + bend.duration}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.join);
    const FallsPathPoint before = pathAt(c.age - 1e-4f);
    const FallsPathPoint after = pathAt(c.age + 1e-4f);
    EXPECT_NEAR(before.y, after.y, 0.01f);
    EXPECT_NEAR(before.z, after.z, 0.01f);
    EXPECT_NEAR(before.vz, after.vz, 0.05f);
    EXPECT_EQ(after.x, kLip[0]);
  }
  // Where the bend ends, both formulas put the water's surface at the film's height over the floor.
  const FallsPathPoint end = pathAt(bend.fallTime + bend.duration);
  EXPECT_NEAR(end.y, film / bend.runSpeed, 1e-3f);
  EXPECT_NEAR(pathAt(bend.fallTime + bend.duration - 1e-5f).y, film / bend.runSpeed, 1e-3f);
}

TEST(FallsPath, OnTheFloorTheWaterSlowsAndThickens) {
  const FallsBend bend = fallsBend(kLip[1], 2.2f, kFallsGravity, 0.35f, 0.55f);
  const float landed = bend.fallTime + bend.duration;
  const FallsPathPoint soon = pathAt(landed + 0.5f);
  const FallsPathPoint later = pathAt(landed + 3.0f);
  EXPECT_GT(later.z, soon.z);
  EXPECT_LT(later.vz, soon.vz);
  EXPECT_GT(later.y, soon.y);
  EXPECT_EQ(later.vy, 0.0f);
  // Its slowing follows w' = -w²/jet.
  const float dt = 1e-3f;
  const float w = pathAt(landed + 1.0f).vz;
  EXPECT_NEAR((pathAt(landed + 1.0f + dt).vz - w) / dt, -w * w / 9.0f, 0.01f);
}

TEST(FallsPath, TheBendsEdges) {
  struct Case {
    const char* what;
    float lipY;
    float turn;
    float keep;
    float height;        // the bend height expected
    float keptShare;     // V2 / sqrt(U² + 2 g R) expected
  };
  const std::vector<Case> cases = {
      {"an ordinary falls", 8.0f, 0.35f, 0.55f, 0.35f, 0.55f},
      {"lower than twice its turn: half its height", 0.5f, 0.35f, 0.55f, 0.25f, 0.55f},
      {"a lip at 0.01 or lower still bends 0.005", 0.0f, 0.35f, 0.55f, 0.005f, 0.55f},
      {"a tiny turn is at least 0.002", 8.0f, 0.0f, 0.55f, 0.002f, 0.55f},
      {"a keep below 0.05 keeps 5 percent", 8.0f, 0.35f, 0.0f, 0.35f, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FallsBend bend = fallsBend(c.lipY, 2.2f, kFallsGravity, c.turn, c.keep);
    EXPECT_FLOAT_EQ(bend.height, c.height);
    const float whole = std::sqrt(bend.impactSpeed * bend.impactSpeed + 2.0f * kFallsGravity * bend.height);
    EXPECT_NEAR(bend.runSpeed / whole, c.keptShare, 1e-5f);
    const float lip[3] = {0.0f, c.lipY, 0.0f};
    const FallsPathPoint far = pathAt(30.0f, lip, 2.2f, c.keep);
    EXPECT_TRUE(std::isfinite(far.y) && std::isfinite(far.z) && std::isfinite(far.vz));
  }
}

TEST(FallsLayout, SizesFollowTheSettings) {
  struct Case {
    const char* what;
    FallsSettings settings;
    std::uint32_t columns;
    std::uint32_t namedRanks;
    float spacingMm;
    float intervalMs;
    std::uint32_t ranks;
    float life;
    float needed;
  };
  FallsSettings farRun;
  farRun.run = 120;
  const std::vector<Case> cases = {
      {"the defaults with 64 columns", FallsSettings{}, 64, 0, 95.2f, 43.3f, 101, 4.37f, 4.31f},
      {"a named rank count", FallsSettings{}, 64, 7, 95.2f, 43.3f, 7, 0.303f, 4.31f},
      {"a run too long for 512 ranks", farRun, 384, 0, 15.67f, 7.12f, 512, 3.647f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FallsLayout layout = fallsLayout(c.settings, c.columns, c.namedRanks);
    EXPECT_NEAR(layout.columnSpacing * 1000.0f, c.spacingMm, 0.05f);
    EXPECT_NEAR(layout.rankInterval * 1000.0f, c.intervalMs, 0.05f);
    EXPECT_EQ(layout.ranks, c.ranks);
    EXPECT_NEAR(layout.life, c.life, 0.005f * c.life);
    if (c.needed > 0) {
      EXPECT_NEAR(layout.neededLife, c.needed, 0.005f);
    }
  }
}

// A hearing of the given band levels.
struct Bands {
  std::vector<float> levels;
  Hearing hearing(double dt = 1.0 / 60.0, double beats = 0) const {
    Hearing h;
    h.bands = levels.data();
    h.bandCount = levels.size();
    h.dt = dt;
    h.beats = beats;
    return h;
  }
};

TEST(FallsWater, ColumnsSpreadTheBandsEachAgainstItsOwnPeak) {
  FallsWater water(5, 8.0f, 2.2f, 0.9f, 0.35f);
  Bands loud{{1.0f, 0.5f, 0.25f}};
  for (int i = 0; i < 120; ++i) water.updateColumnLevels(loud.hearing());
  // Every band has reached its own peak, so quiet bands show as full as loud ones.
  for (const float level : water.columnLevels()) EXPECT_NEAR(level, 1.0f, 1e-3f);
  Bands dip{{0.5f, 0.5f, 0.25f}};
  water.updateColumnLevels(dip.hearing());
  const std::vector<float>& columns = water.columnLevels();
  EXPECT_NEAR(columns[0], 0.5f, 0.02f);   // the low band, at the left
  EXPECT_NEAR(columns[1], 0.75f, 0.02f);  // halfway to the second band
  EXPECT_NEAR(columns[4], 1.0f, 0.02f);
  // A hearing whose band count changes keeps its columns and grows the norms.
  Bands more{{0.2f, 0.2f, 0.2f, 0.2f}};
  water.updateColumnLevels(more.hearing());
  EXPECT_EQ(water.bandNorms().size(), 4u);
  EXPECT_EQ(water.columnLevels().size(), 5u);
  EXPECT_NEAR(water.columnLevels()[4], 1.0f, 1e-3f);  // the new band's norm starts tiny
  // No bands: every column is quiet.
  water.updateColumnLevels(Hearing{});
  for (const float level : water.columnLevels()) EXPECT_EQ(level, 0.0f);
}

TEST(FallsWater, BeatsPushTheLipWithinItsStepAndAreRinged) {
  struct Case {
    const char* what;
    float push;
    std::vector<double> beats;  // the hearing's beat position, frame by frame
    int beatsCounted;
  };
  const std::vector<Case> cases = {
      {"one beat", 0.35f, {0.2, 1.1, 1.3}, 1},
      {"a jump of several beats counts one", 0.35f, {0.2, 5.1, 5.3}, 1},
      {"two beats", 0.35f, {0.9, 1.05, 1.9, 2.01}, 2},
      {"no push: the lip never moves forward", 0.0f, {0.2, 1.1, 2.1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FallsWater water(4, 8.0f, 2.2f, 0.9f, c.push);
    const float dt = 0.01f;
    double clock = 0;
    int counted = 0;
    float lastZ = 0;
    for (const double beats : c.beats) {
      clock += dt;
      Bands none{};
      Hearing h = none.hearing(dt, beats);
      water.updateLip(h, dt, clock);
      EXPECT_LE(water.lipZ() - lastZ, 0.45f * 2.2f * dt + 1e-6f);
      lastZ = water.lipZ();
    }
    for (const float at : water.beatRing()) counted += at > 0.0f ? 1 : 0;
    EXPECT_EQ(counted, c.beatsCounted);
    EXPECT_EQ(water.lipZ() > 0.0f, c.push > 0.0f);
    EXPECT_EQ(water.lipY(), 8.0f);  // no hits were heard
    EXPECT_NEAR(water.beatRing()[0], 0.02f, 1e-6f);
  }
}

}  // namespace
}  // namespace lum
