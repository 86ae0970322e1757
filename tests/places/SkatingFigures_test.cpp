// The skating pond's figures as the show pass gets them: skaters' capsules, partners' held hands, the learner
// with its push frame, the string lights' record and the figures' light rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "places/vol8/LearnerFigure.h"
#include "places/vol8/PondBodies.h"
#include "places/vol8/PondLearner.h"
#include "places/vol8/SkatingEffect.h"
#include "places/vol8/SkatingFigureLight.h"
#include "places/vol8/SkatingLights.h"

namespace lum {
namespace {

// A skater of size 1 standing upright at the origin facing +z, blades 0.12 to each side.
Skater restingSkater(std::uint8_t kind) {
  // Kind is the only thing a test chooses. The knee bend is a fixed 0.1 and the pitch is 0, so the
  // trunk stands upright.
  Skater skater;
  skater.kind = kind;
  skater.kneeBend = 0.1f;
  skater.pitch = 0;
  // At heading 0 the side vector is +x; blade 0 lies towards minus it.
  skater.blades[0].position[0] = -0.12f;
  skater.blades[1].position[0] = 0.12f;
  return skater;
}

// Only the first three values are compared. Callers check the fourth, the radius, on their own.
void expectPoint(const float row[4], float x, float y, float z, float tolerance, const char* what) {
  EXPECT_NEAR(row[0], x, tolerance) << what;
  EXPECT_NEAR(row[1], y, tolerance) << what;
  EXPECT_NEAR(row[2], z, tolerance) << what;
}

TEST(SkatingFigures, UprightSkaterIsTheRestTable) {
  SkaterBody body{};
  poseSkater(restingSkater(0), std::nullopt, body);
  // The pelvis point is (0, 0.85, -0.04); the table's points lie relative to it.
  struct Row {
    int segment;
    bool start;
    float side, up, forward, radius;
  };
  // Each row gives an offset from the pelvis point and a radius. For example, segment 2's end lies
  // at y 0.85 + 0.44 = 1.29 and z −0.04.
  const Row rows[] = {{0, true, 0, -0.03f, 0, 0.135f},  {2, false, 0, 0.44f, 0, 0.15f},
                      {3, true, -0.18f, 0.455f, 0, 0.066f}, {5, true, 0, 0.61f, 0.02f, 0.092f},
                      {6, false, 0, 0.715f, 0, 0.072f},  {16, true, -0.09f, 0, 0, 0.082f},
                      {18, false, -0.12f, -0.74f, 0.01f, 0.042f}};
  for (const Row& row : rows) {
    const float* point = row.start ? body.segmentStart[row.segment] : body.segmentEnd[row.segment];
    expectPoint(point, row.side, 0.85f + row.up, -0.04f + row.forward, 2e-3, "segment");
    EXPECT_NEAR(point[3], row.radius, 1e-5) << row.segment;
  }
  // The knee, solved: forward and out of the hip's plane.
  expectPoint(body.segmentEnd[16], -0.153f, 0.85f - 0.365f, -0.04f + 0.197f, 2e-2, "knee");
  // A resting skater gives an empty spray.
  EXPECT_EQ(body.sprayBounds[3], 0);
  EXPECT_EQ(body.sprayList[5][0], 0);
}

TEST(SkatingFigures, BentTrunkCarriesHeadAndScarfButNotTheHem) {
  Skater bent = restingSkater(0);
  // A pitch of 0.3 carries the neck, head and scarf forward, toward +z. A coat skater's hem stays
  // at (0, 0.75, −0.06).
  bent.pitch = 0.3f;
  SkaterBody body{};
  poseSkater(bent, std::nullopt, body);
  expectPoint(body.segmentStart[4], 0, 1.3086f, 0.1018f, 2e-3, "neck");
  expectPoint(body.segmentEnd[4], 0, 1.3970f, 0.1373f, 2e-3, "neck end");
  expectPoint(body.segmentStart[5], 0, 1.4366f, 0.1427f, 2e-3, "head");
  expectPoint(body.segmentEnd[9], 0, 0.9477f, 0.0078f, 2e-3, "scarf end");
  Skater coat = bent;
  coat.kind = 1;
  poseSkater(coat, std::nullopt, body);
  expectPoint(body.segmentEnd[24], 0, 0.75f, -0.06f, 1e-4, "coat hem");
}

TEST(SkatingFigures, PlantedBladeFarOutLowersTheHips) {
  Skater skater = restingSkater(0);
  // A planted blade 0.5 to the side lowers the hip point from 0.85 to about 0.8286. Lifted off the
  // ice, the same blade leaves the hips at 0.85.
  skater.blades[1].position[0] = 0.5f;
  SkaterBody body{};
  poseSkater(skater, std::nullopt, body);
  EXPECT_NEAR(body.segmentStart[16][1], 0.8286f, 2e-3);
  skater.blades[1].lift = 0.05f;
  skater.blades[1].onIce = 0;
  poseSkater(skater, std::nullopt, body);
  EXPECT_NEAR(body.segmentStart[16][1], 0.85f, 1e-5);
}

TEST(SkatingFigures, PartnersMeetBelowAndAheadOfTheirShoulders) {
  struct Row {
    float apart, below, ahead;
  };
  // At 0.8 apart the hands meet 0.375 below and 0.097 ahead of the shoulders. At 1.43 and 2.0 they
  // meet at shoulder height with nothing ahead.
  const Row rows[] = {{0.8f, 0.375f, 0.097f}, {1.43f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
  for (const Row& row : rows) {
    Skater self = restingSkater(1), partner = restingSkater(2);
    self.side = 0.4f;
    partner.side = -0.4f;
    // At heading 0 the side vector is +x: the greater side stands at +x.
    self.x = row.apart / 2;
    partner.x = -row.apart / 2;
    const PondVec meet = handHold(self, partner);
    // (0.93 − 0.1) + 0.455 = 1.285 is the shoulder height the meeting point is measured against.
    const float shoulderHeight = (0.93f - 0.1f) + 0.455f;
    EXPECT_NEAR(meet[0], 0, 1e-5);
    EXPECT_NEAR(shoulderHeight - meet[1], row.below, 2e-3) << row.apart;
    EXPECT_NEAR(meet[2], row.ahead, 2e-3) << row.apart;
  }
}

TEST(SkatingFigures, LearnerAtHeadingZeroHoldsItsFrameAhead) {
  PondLearner learner;
  resetLearner(learner, 1);
  learner.x = 0;
  learner.z = 0;
  learner.heading = 0;
  placeLearnerBlades(learner, 0);
  LearnerBody body{};
  learner.pose(body);
  // The frame's top rail, segment 32, runs from −0.187 to +0.187 in x, at height 0.79 and 0.33
  // ahead.
  expectPoint(body.segmentStart[32], -0.18699999f, 0.79f, 0.33f, 1e-6, "top rail");
  expectPoint(body.segmentEnd[32], 0.18699999f, 0.79f, 0.33f, 1e-6, "top rail end");
  EXPECT_FLOAT_EQ(body.boardAxes[0], 0);
  EXPECT_FLOAT_EQ(body.boardAxes[1], 1);
  EXPECT_FLOAT_EQ(body.boardAxes[2], 0.205f);
  // From −1.5 to 1.5, even at the extremes, the face's forward vector stays of unit length and at
  // right angles to the head's up vector.
  for (float lean : {-1.5f, -0.4f, 0.0f, 0.38f, 1.5f}) {
    learner.lean = lean;
    learner.pose(body);
    const float* f = body.faceForward;
    const float* u = body.headUp;
    EXPECT_NEAR(f[0] * f[0] + f[1] * f[1] + f[2] * f[2], 1, 1e-5) << lean;
    EXPECT_NEAR(f[0] * u[0] + f[1] * u[1] + f[2] * u[2], 0, 1e-5) << lean;
  }
}

TEST(SkatingFigures, LearnerBodyAndBoxesFollowTheLearner) {
  PondLearner learner;
  resetLearner(learner, 5);
  LearnerBody first{}, again{};
  learner.pose(first);
  learner.pose(again);
  // Posing twice gives the same bytes, so posing changes nothing in the learner that the body
  // depends on.
  EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
  EXPECT_LT(first.figureBox[0], first.figureBox[2]);
  EXPECT_LT(first.iceBox[3], first.figureBox[3]);  // the mirror image hangs below the figure
  // The pixel count scales with the picture's area. Doubling both sides gives four times as many,
  // and a 0 × 0 picture gives none.
  const std::uint64_t pixels = SkatingEffect::learnerPixels(first, 320, 180);
  EXPECT_GT(pixels, 50u);
  EXPECT_LT(pixels, 320u * 180u);
  EXPECT_EQ(SkatingEffect::learnerPixels(first, 0, 0), 0u);
  // Twice the picture's height, four times the pixels.
  EXPECT_NEAR(double(SkatingEffect::learnerPixels(first, 640, 360)), 4.0 * double(pixels), 4.0);
}

TEST(SkatingFigures, StringLightsHoldTheSameBulbsAtEveryAspect) {
  const SkatingLightsRecord wide = skatingLights(2.4f), usual = skatingLights(1.6f), narrow = skatingLights(0.8f);
  EXPECT_EQ(usual.lightCount - usual.treeCount, 57);  // 29 and 28 along the two lit houses' eaves
  EXPECT_GT(usual.treeCount, 20);
  EXPECT_LE(usual.treeCount, 100);
  // Aspects 2.4, 1.6 and 0.8 give byte-equal bulbs, while the narrow aspect moves the tree's box.
  EXPECT_EQ(std::memcmp(usual.bulbs, wide.bulbs, sizeof usual.bulbs), 0);
  EXPECT_EQ(std::memcmp(usual.bulbs, narrow.bulbs, sizeof usual.bulbs), 0);
  EXPECT_NE(std::memcmp(usual.treeBox, narrow.treeBox, sizeof usual.treeBox), 0);
  for (const SkatingLightsRecord* record : {&wide, &usual, &narrow}) {
    EXPECT_LT(record->treeBox[0], record->treeBox[2]);
    EXPECT_LT(record->treeBox[3], record->treeReflectionBox[1] + 0.1f);  // the reflection lies below the tree
  }
}

TEST(SkatingFigures, WithoutAPlateFiguresAreLitBySkyAndIceAndFixedLamps) {
  PondSkaters skaters;
  resetPondSkaters(skaters, 2);
  const PondLight sky = duskSkyLight(), ice = iceLight(sky, 0.3f);
  SkatingShowRows rows{};
  // With no plate, the rows come from the sky, the ice and fixed lamp values. Rows 27 to 32 start
  // with 1.
  lightFigures(nullptr, sky, ice, skaters, rows, nullptr);
  EXPECT_FLOAT_EQ(rows[3][0], sky[0]);
  EXPECT_FLOAT_EQ(rows[10][0], ice[0]);
  EXPECT_FLOAT_EQ(rows[16][2], ice[26]);
  EXPECT_FLOAT_EQ(rows[17][0], 14.0f);
  EXPECT_FLOAT_EQ(rows[17][3], -1);
  EXPECT_FLOAT_EQ(rows[26][2], 82.6f);
  EXPECT_FLOAT_EQ(rows[2][2], -1);
  for (int i = 27; i <= 32; ++i) EXPECT_FLOAT_EQ(rows[i][0], 1);
  BakedPlate twoGroups;
  twoGroups.lampGroups = 2;
  SkatingShowRows withPlate{};
  // A plate with two lamp groups gives rows byte-equal to the plateless ones.
  lightFigures(&twoGroups, sky, ice, skaters, withPlate, nullptr);
  EXPECT_EQ(std::memcmp(&rows, &withPlate, sizeof rows), 0);
}

TEST(SkatingFigures, PlateFolderComesFromTheVariableOrTheKeptFolder) {
  struct Row {
    const char* variable;
    const char* kept;
    const char* folder;
  };
  // A non-empty variable is used as it is. An empty or missing variable falls back to the kept
  // folder with festoria/skating/plate appended, and with neither, the path is empty.
  const Row rows[] = {{"/plates/pond", "/kept", "/plates/pond"},
                      {"", "/kept", "/kept/festoria/skating/plate"},
                      {nullptr, "/kept", "/kept/festoria/skating/plate"},
                      {nullptr, "", ""}};
  for (const Row& row : rows) EXPECT_EQ(SkatingEffect::plateFolderPath(row.variable, row.kept), row.folder);
}

}  // namespace
}  // namespace lum
