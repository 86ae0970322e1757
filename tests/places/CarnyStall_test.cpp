// The carnival stall put up with and without physics: its fixtures, bulbs and pieces, the pyramids' bottles,
// the targets' hinges and their stop, and the watch on the porcelain's hard hits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "os/Log.h"
#include "places/vol1/carny/CarnyContacts.h"
#include "places/vol1/carny/CarnyStall.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

TEST(CarnyStall, PutsUpTheSameBoothWithOrWithoutPhysics) {
  for (const bool physics : {true, false}) {
    // Verbose logging makes build print the summary line checked below; it is turned off before
    // the next build.
    setVerbose(true);
    ::testing::internal::CaptureStdout();
    CarnyStall stall;
    // build returns true only when it gets a physics world; without one it still puts up the
    // booth.
    EXPECT_EQ(stall.build(1, physics ? PhysicsWorld::create() : nullptr), physics);
    const std::string said = ::testing::internal::GetCapturedStdout();
    setVerbose(false);
    // 33 pieces, 57 bulbs and 13626 vertices; only the physics word differs between the two
    // builds.
    EXPECT_NE(said.find(std::string("CarnyStall 1.0.0: 33 bottles, targets and porcelain, 57 bulbs, 13626 vertices, "
                                    "physics ") +
                        (physics ? "running" : "UNAVAILABLE, drawn standing still")),
              std::string::npos)
        << said;
    EXPECT_EQ(stall.fixtures().size(), 18u);
    ASSERT_EQ(stall.bulbs().size(), 57u);
    // The bulbs are numbered with floats from 0 to 56, in the order they are laid.
    EXPECT_EQ(stall.bulbs().front().bulbIndex, 0.0f);
    EXPECT_EQ(stall.bulbs().back().bulbIndex, 56.0f);
    EXPECT_EQ(stall.bulbs().back().position.y, stall.bulbs().front().position.y) << "up one post, down the other";
    ASSERT_EQ(stall.pieces().size(), 33u);
    std::map<CarnyKind, int> kinds;
    int bodies = 0;
    int hinges = 0;
    // A body or hinge of 0 means that none was made, so each nonzero handle counts once.
    for (const CarnyPiece& piece : stall.pieces()) {
      ++kinds[piece.kind];
      bodies += piece.body != 0;
      hinges += piece.hinge != 0;
      EXPECT_TRUE(piece.whole);
    }
    EXPECT_EQ(kinds[CarnyKind::bottle], 18);
    EXPECT_EQ(kinds[CarnyKind::target], 6);
    EXPECT_EQ(kinds[CarnyKind::plate], 5);
    EXPECT_EQ(kinds[CarnyKind::cup], 4);
    // With physics every piece gets a body, and only the 6 targets get hinges.
    EXPECT_EQ(bodies, physics ? 33 : 0);
    EXPECT_EQ(hinges, physics ? 6 : 0);
    // The first pyramid: a bottom row of three 0.098 m apart about x −1.3, its top bottle at 1.294 m.
    const std::vector<CarnyPiece>& p = stall.pieces();
    // Bottles 0 to 5 form the first pyramid: its bottom row is 0.098 m apart with the middle one
    // at x −1.3, and bottle 5 is its top, straight above. Bottle 6 starts the next pyramid.
    EXPECT_NEAR(p[1].home.x - p[0].home.x, 0.098f, 1e-6f);
    EXPECT_NEAR(p[1].home.x, -1.3f, 1e-6f);
    EXPECT_EQ(p[5].pyramid, 0);
    EXPECT_NEAR(p[5].home.x, -1.3f, 1e-6f);
    EXPECT_NEAR(p[5].home.y, 1.294f, 1e-6f);
    EXPECT_EQ(p[6].pyramid, 1);
  }
}

TEST(CarnyContacts, OnlyHardHitsOnWatchedPorcelainAreStruck) {
  CarnyContacts contacts;
  contacts.watch(1);
  contacts.watch(2);
  struct Row {
    std::uint32_t first;
    std::uint32_t second;
    float speed;
    std::vector<std::uint32_t> struck;
  };
  // Hits at 2.4 count and at 2.39 do not. A negative speed with the watched body second still
  // counts. An unwatched pair never counts, even at 30, and a pair of two watched pieces strikes
  // both, in the contact's order.
  const Row rows[] = {{1, 9, 2.4f, {1}},   {1, 9, 2.39f, {}},  {9, 1, -2.4f, {1}},
                      {8, 9, 30.0f, {}},   {2, 1, 3.0f, {2, 1}}, {1, 2, 3.0f, {1, 2}}};
  // Each takeStruck call leaves only that contact's strikes, so a row that strikes nothing expects
  // an empty list even after a row that struck.
  std::vector<std::uint32_t> struck;
  for (const Row& row : rows) {
    ContactAdded contact;
    contact.first = row.first;
    contact.second = row.second;
    contact.normal = {0, 0, -1};
    // The speed along the normal comes from both bodies' velocities.
    contact.firstVelocity = {0.7f, 5.0f, -row.speed / 2};
    contact.secondVelocity = {0.7f, -1.0f, row.speed / 2};
    contacts.contactAdded(contact);
    contacts.takeStruck(struck);
    EXPECT_EQ(struck, row.struck) << row.first << "-" << row.second << " at " << row.speed;
  }
  // A forgotten body is struck no more, even when hit at 10 along the normal.
  contacts.forget(1);
  ContactAdded broken;
  broken.first = 1;
  broken.normal = {1, 0, 0};
  broken.firstVelocity = {10, 0, 0};
  contacts.contactAdded(broken);
  contacts.takeStruck(struck);
  EXPECT_TRUE(struck.empty()) << "a broken piece is no longer watched";
}

TEST(CarnyStall, ATargetTipsBackToItsStopAndNeverForwardPastUpright) {
  CarnyStall stall;
  ASSERT_TRUE(stall.build(1, PhysicsWorld::create()));
  PhysicsWorld& world = *stall.world();
  const CarnyPiece* targets[2] = {nullptr, nullptr};
  for (const CarnyPiece& piece : stall.pieces()) {
    if (piece.kind != CarnyKind::target) continue;
    // Fills the first slot, then the second, and stops at the second target found.
    targets[targets[0] ? 1 : 0] = &piece;
    if (targets[1]) break;
  }
  ASSERT_TRUE(targets[0] && targets[1] && targets[0]->hinge && targets[1]->hinge);
  // The first is knocked hard backwards at its top, the second pushed forwards.
  world.setVelocity(targets[0]->body, {0, 0, 0}, {-30, 0, 0});
  world.setVelocity(targets[1]->body, {0, 0, 0}, {30, 0, 0});
  float backmost = 0;
  // Starting the forward maximum at −2, below any reachable angle, lets the first step set it.
  float frontmost = -2;
  // 120 steps of 1/120 s make one second of physics.
  for (int step = 0; step < 120; ++step) {
    world.step(1.0f / 120);
    backmost = std::min(backmost, world.hingeAngle(targets[0]->hinge));
    frontmost = std::max(frontmost, world.hingeAngle(targets[1]->hinge));
  }
  EXPECT_GT(backmost, -1.22f - 0.1f) << "a hard knock carries it only a little past its stop";
  EXPECT_NEAR(world.hingeAngle(targets[0]->hinge), -1.22f, 0.01f) << "where it lies";
  EXPECT_LE(frontmost, 0.06f) << "never forward past upright";
}

// Every stepped test runs at 60 frames a second, so 60 frames are one second.
constexpr double kFrame = 1.0 / 60;

// Frames of silence: nothing thrown, the physics and the resets running.
void quietFrames(CarnyStall& stall, int frames, const CarnyVisitor& visitor = {}) {
  for (int frame = 0; frame < frames; ++frame) stall.step(CarnyHeard{}, visitor, kFrame);
}

TEST(CarnyStallStep, ThrowsKeepTheirGapAndAKickWithAnOnsetThrowsOnlyABall) {
  struct Row {
    float tempo;
    double gap;
  };
  // At 120 a minute the throws keep at least 0.875 s apart; with no tempo, 1 s.
  for (const Row row : {Row{120, 0.875}, Row{0, 1.0}}) {
    CarnyStall stall;
    ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
    CarnyHeard heard;
    heard.low = 0.5f;
    heard.kick = true;
    heard.onset = true;
    heard.tempo = row.tempo;
    double last = -10;
    double shortest = 10;
    int balls = 0;
    for (int frame = 1; frame <= 240; ++frame) {
      stall.step(heard, CarnyVisitor{}, kFrame);
      // The counts are ordered ball, ring, dart. A change in the first marks a new ball, timed by
      // the stall's own clock.
      if (stall.thrownCount()[0] != balls) {
        balls = stall.thrownCount()[0];
        shortest = std::min(shortest, stall.clock() - last);
        last = stall.clock();
      }
    }
    EXPECT_GE(balls, 3) << row.tempo;
    EXPECT_GE(shortest, row.gap - 1e-9) << row.tempo;
    // Throws happen only on frame steps, so the shortest gap lands within one frame of the rule.
    EXPECT_LT(shortest, row.gap + kFrame + 1e-9) << row.tempo;
    EXPECT_EQ(stall.thrownCount()[1], 0) << "an onset with a kick throws only the ball";
  }
}

TEST(CarnyStallStep, TheThirtyFirstThingInFlightTakesTheOldestsPlace) {
  CarnyStall stall;
  ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
  // Each toss is counted at once, before any frame is stepped.
  for (int i = 0; i < 31; ++i) stall.toss(CarnyToss::ring, 0.5f);
  EXPECT_EQ(stall.thrown().size(), 30u);
  EXPECT_EQ(stall.thrownCount()[1], 31) << "every throw is counted";
  // 310 frames are about 5.17 s, past the five seconds a thrown thing stays.
  quietFrames(stall, 310);
  EXPECT_TRUE(stall.thrown().empty()) << "gone after five seconds";
}

TEST(CarnyStallStep, APlateBreaksIntoShardsThatFlyOutAndIsWholeAgainLater) {
  CarnyStall stall;
  ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
  CarnyPiece* plate = nullptr;
  for (const CarnyPiece& piece : stall.pieces()) {
    if (piece.kind == CarnyKind::plate) plate = const_cast<CarnyPiece*>(&piece);
  }
  ASSERT_NE(plate, nullptr);
  // The whole plate's body handle is kept here because shatter sets plate->body to 0.
  const std::uint32_t whole = plate->body;
  stall.shatter(*plate);
  EXPECT_FALSE(plate->whole);
  EXPECT_EQ(plate->body, 0u);
  EXPECT_EQ(stall.brokenCount(), 1);
  // 5 plates and 4 cups make 9 porcelain pieces, and one broken leaves 8.
  EXPECT_EQ(stall.porcelainWhole(), 8);
  EXPECT_FALSE(stall.contacts()->watches(whole));
  ASSERT_GE(stall.shards().size(), 2u);
  EXPECT_LE(stall.shards().size(), 12u);
  // Each shard moves away from the plate's centre.
  const Vec3f centre = plate->home;
  int outward = 0;
  for (const CarnyShard& shard : stall.shards()) {
    Vec3f v;
    Vec3f w;
    float energy = 0;
    float mass = 0;
    BodyPose pose;
    ASSERT_TRUE(stall.world()->motionOf(shard.body, v, w, energy, mass));
    ASSERT_TRUE(stall.world()->poseOf(shard.body, pose));
    // A positive dot product of velocity and offset from the plate's home means the shard moves
    // away from that centre.
    const float along = v.x * (pose.position.x - centre.x) + v.y * (pose.position.y - centre.y) +
                        v.z * (pose.position.z - centre.z);
    outward += along > 0;
    EXPECT_TRUE(shard.fromPlate);
  }
  EXPECT_EQ(outward, static_cast<int>(stall.shards().size()));
  stall.shatter(*plate);
  EXPECT_EQ(stall.brokenCount(), 1) << "a broken plate breaks once";
  // 365 frames are about 6.08 s, just past the six seconds before the plate is set up again.
  quietFrames(stall, 365);
  EXPECT_TRUE(plate->whole) << "set up again after six seconds";
  EXPECT_NE(plate->body, 0u);
  EXPECT_TRUE(stall.contacts()->watches(plate->body));
  EXPECT_TRUE(stall.shards().empty());
}

// The high third of the bands as the program hears hats at 120 a minute: a short jump to `hat` on each half beat,
// then a fall to a tenth. A drum track's hats reach about 0.0008 to 0.0015; a bass-heavy mix keeps its highs
// near 0.0003, and a near-silent high band stays below a third of the high follower's floor.
double hatLevel(int frame, double hat) {
  // At 60 frames a second, 15 frames are a quarter second, half a beat at 120 a minute. The level
  // stays high for 3 frames and then drops to a tenth.
  const int sinceHat = frame % 15;
  return sinceHat < 3 ? hat : 0.1 * hat;
}

TEST(CarnyStallStep, HatsThrowDartsThatBreakPorcelainAndAQuietHighBandThrowsNone) {
  struct Row {
    double hat;
    bool darts;
  };
  for (const Row row : {Row{0.0012, true}, Row{0.00015, false}}) {
    CarnyStall stall;
    ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
    CarnyHeard heard;
    heard.tempo = 120;
    // Runs up to 15 s and stops at the first break.
    for (int frame = 0; frame < 900 && stall.brokenCount() == 0; ++frame) {
      heard.high = static_cast<float>(hatLevel(frame, row.hat));
      stall.step(heard, CarnyVisitor{}, kFrame);
    }
    EXPECT_EQ(stall.thrownCount()[2] > 0, row.darts) << row.hat;
    EXPECT_EQ(stall.brokenCount() > 0, row.darts) << row.hat << ": darts strike the porcelain hard enough to break it";
  }
}

TEST(CarnyStallStep, TheDancerBoardsNearTheMiddleAndADartKnocksItOff) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_CARNY_AIM_AT_DANCER", std::string("1"));
  CarnyStall stall;
  ASSERT_TRUE(stall.build(5, PhysicsWorld::create()));
  struct Row {
    float across;
    float visibility;
    bool boards;
  };
  // Each row gives visible, visibility and across. Boarding needs across at 0.96 or less and
  // visibility of 0.5 or more: 0.97 fails at full visibility, and 0.49 fails at the middle.
  const Row rows[] = {{0.97f, 1.0f, false}, {0.96f, 0.5f, true}, {0.0f, 0.49f, false}};
  for (const Row& row : rows) {
    stall.step(CarnyHeard{}, CarnyVisitor{true, row.visibility, row.across}, kFrame);
    EXPECT_EQ(stall.visitorState() == CarnyVisit::walking, row.boards) << row.across << " " << row.visibility;
    EXPECT_EQ(stall.visitorBody() != 0, row.boards);
    // One hidden frame is enough to send a boarded or waiting dancer away.
    stall.step(CarnyHeard{}, CarnyVisitor{false, 0, 0}, kFrame);
    EXPECT_EQ(stall.visitorState(), CarnyVisit::away) << "not shown, it leaves";
  }
  const CarnyVisitor riding{true, 1, 0.1f};
  // Ten frames at across 0.1 board it again and carry its body along the rail.
  quietFrames(stall, 10, riding);
  ASSERT_EQ(stall.visitorState(), CarnyVisit::walking);
  BodyPose pose;
  ASSERT_TRUE(stall.world()->poseOf(stall.visitorBody(), pose));
  EXPECT_NEAR(pose.position.x, 0.232f, 0.01f) << "riding the rail where the dancer is";
  EXPECT_NEAR(pose.position.y, 2.541f, 0.01f);
  // Up to 12 darts, 40 frames apart, stopping at the first knock-off.
  for (int dart = 0; dart < 12 && stall.knockedOff() == 0; ++dart) {
    stall.toss(CarnyToss::dart, 1.0f);
    quietFrames(stall, 40, riding);
  }
  EXPECT_GT(stall.aimedAt(), 0);
  EXPECT_EQ(stall.knockedOff(), 1) << "a dart aimed at the card knocks it off the rail";
  EXPECT_NE(stall.visitorState(), CarnyVisit::walking);
  bool rested = false;
  // Up to 7 s for the fallen card to come to rest.
  for (int frame = 0; frame < 420 && !rested; ++frame) {
    stall.step(CarnyHeard{}, riding, kFrame);
    rested = stall.takeRested();
  }
  EXPECT_TRUE(rested) << "it falls and comes to rest";
  // takeRested reports a rest once and then clears it.
  EXPECT_FALSE(stall.takeRested()) << "told once";
}

// The targets lean onto their upper stops at home; a ring thrown at them must still knock one back.
TEST(CarnyStallStep, RingsKnockTargetsBackAndTheMotorRaisesThemAgain) {
  CarnyStall stall;
  stall.build(7, PhysicsWorld::create());
  quietFrames(stall, 60);
  ASSERT_EQ(stall.targetsUp(), 6);
  // Up to four rings, one second apart, stopping as soon as a target is down.
  for (int ring = 0; ring < 4 && stall.targetsUp() == 6; ++ring) {
    stall.toss(CarnyToss::ring, 0.5f);
    quietFrames(stall, 60);
  }
  EXPECT_LT(stall.targetsUp(), 6) << stall.targetsText();
  // Five quiet seconds let the motor raise every target again.
  quietFrames(stall, 60 * 5);
  EXPECT_EQ(stall.targetsUp(), 6) << "raised again after lying back: " << stall.targetsText();
}

TEST(CarnyStallStep, InSilenceEverythingWaitsAtHomeUntilABallComes) {
  CarnyStall stall;
  ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
  quietFrames(stall, 240);
  // After four quiet seconds nothing may have moved. Each piece's height must stay within 1 cm of
  // its home.
  EXPECT_EQ(stall.bottlesStanding(), 18) << "the pyramids stand until a ball comes";
  EXPECT_EQ(stall.targetsUp(), 6);
  for (const CarnyPiece& piece : stall.pieces()) {
    BodyPose pose;
    ASSERT_TRUE(stall.world()->poseOf(piece.body, pose));
    EXPECT_NEAR(pose.position.y, piece.home.y, 0.01f)
        << "a piece of kind " << static_cast<int>(piece.kind) << " stays where it was set";
  }
  // Balls wake the sleeping pyramids they strike.
  for (int ball = 0; ball < 6; ++ball) {
    stall.toss(CarnyToss::ball, 1.0f);
    quietFrames(stall, 30);
  }
  EXPECT_LT(stall.bottlesStanding(), 18);
}

TEST(CarnyStallStep, WithoutPhysicsNothingMovesAndEverythingStandsAtHome) {
  CarnyStall stall;
  // Without a world, build returns false but still sets up the pieces.
  ASSERT_FALSE(stall.build(3, nullptr));
  CarnyHeard heard;
  heard.kick = true;
  heard.onset = true;
  heard.high = 1;
  // Every trigger is on and the dancer is fully visible, yet nothing is thrown and nobody boards.
  for (int frame = 0; frame < 120; ++frame) stall.step(heard, CarnyVisitor{true, 1, 0}, kFrame);
  EXPECT_EQ(stall.thrownCount(), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(stall.visitorState(), CarnyVisit::away) << "the dancer never boards";
  EXPECT_EQ(stall.bottlesStanding(), 18);
  // Targets count as up only through their hinges, so without physics none are up.
  EXPECT_EQ(stall.targetsUp(), 0) << "no hinges";
  EXPECT_EQ(stall.porcelainWhole(), 9);
  EXPECT_GT(stall.bulbPhase(), 0.0) << "the bulbs still chase";
  // 120 frames of 1/60 s put the clock at 2.0. A step of 1 s and a step of 0 s must both leave it
  // there.
  stall.step(heard, CarnyVisitor{}, 1.0);
  stall.step(heard, CarnyVisitor{}, 0.0);
  EXPECT_NEAR(stall.clock(), 2.0, 1e-9) << "frames of 0 or 1 s and more change nothing";
}

// The draw list's answer, with room for the place's 2,048 instances.
struct Listed {
  // Room for 2048 instances, enough for the full list with both side stalls.
  std::vector<CarnyInstance> instances = std::vector<CarnyInstance>(2048);
  std::vector<CarnyDraw> draws;
  CarnyDraw glow;
  CarnyDraw card;
  std::size_t written = 0;

  // drawList writes at most capacity instances, returns how many it wrote, and fills the draws,
  // the glow and the card.
  void of(const CarnyStall& stall, bool sides, std::size_t capacity = 2048) {
    written = stall.drawList(instances.data(), capacity, draws, glow, card, sides);
  }
  std::uint32_t countOf(const MeshRange& shape) const {
    std::uint32_t count = 0;
    // Shapes are told apart by where their vertex range starts, so the draws of one shape are
    // added together.
    for (const CarnyDraw& draw : draws) count += draw.first == shape.first ? draw.instanceCount : 0;
    return count;
  }
};

TEST(CarnyDrawList, DrawsEachShapeOverItsInstances) {
  CarnyStall stall;
  ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
  const CarnyMeshes& m = stall.meshes();
  Listed listed;
  listed.of(stall, false);
  // 18 fixtures, 57 bulbs and 33 pieces: 108 instances.
  EXPECT_EQ(listed.written, 18u + 57u + 33u);
  // One draw for each of box, ball, bottle, target, plate and cup.
  ASSERT_EQ(listed.draws.size(), 6u);
  EXPECT_EQ(listed.countOf(m.box), 18u);
  EXPECT_EQ(listed.countOf(m.ball), 57u) << "with nothing in flight, the balls are the bulbs";
  EXPECT_EQ(listed.glow.instanceCount, 57u);
  EXPECT_EQ(listed.glow.count, 6u);
  EXPECT_EQ(listed.countOf(m.bottle), 18u);
  EXPECT_EQ(listed.countOf(m.target), 6u);
  EXPECT_EQ(listed.countOf(m.plate), 5u);
  EXPECT_EQ(listed.countOf(m.cup), 4u);
  EXPECT_EQ(listed.card.instanceCount, 0u) << "no dancer, no card";
  // Every draw's instances lie inside the written part of the buffer.
  for (const CarnyDraw& draw : listed.draws) EXPECT_LE(draw.firstInstance + draw.instanceCount, listed.written);

  listed.of(stall, true);
  // The two side stalls add 216 instances, twice the main booth's 108.
  EXPECT_EQ(listed.written, 108u + 216u) << "two dressed side stalls";

  // The 75 boxes and bulbs leave 5 of the 80 places, all taken by bottles, so targets, plates and
  // cups make no draw.
  listed.of(stall, false, 80);
  EXPECT_EQ(listed.written, 80u);
  ASSERT_EQ(listed.draws.size(), 3u) << "the groups that found no room make no draws";
  EXPECT_EQ(listed.countOf(m.bottle), 5u);
}

TEST(CarnyDrawList, ABrokenPlateIsDrawnAsItsShardsAndTheSidesStayWhole) {
  CarnyStall stall;
  ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
  for (const CarnyPiece& piece : stall.pieces()) {
    if (piece.kind == CarnyKind::plate) {
      stall.shatter(const_cast<CarnyPiece&>(piece));
      break;
    }
  }
  stall.toss(CarnyToss::ball, 0.5f);
  const CarnyMeshes& m = stall.meshes();
  Listed listed;
  listed.of(stall, true);
  // The broken plate drops out of the main booth's 5, and each side stall keeps all 5.
  EXPECT_EQ(listed.countOf(m.plate), 4u + 2 * 5u) << "the broken one missing here, whole on both sides";
  // The bulbs, the ball in flight and both side stalls' 57 bulbs share the ball shape: 57 + 1 +
  // 114.
  EXPECT_EQ(listed.countOf(m.ball), 57u + 1u + 2 * 57u) << "bulbs and the ball in flight together";
  std::uint32_t shardDraws = 0;
  for (const CarnyDraw& draw : listed.draws) {
    for (const MeshRange& range : m.plateShards.ranges) shardDraws += draw.first == range.first;
  }
  EXPECT_EQ(shardDraws, stall.shards().size()) << "one draw for each shard number that has a live shard";
}

TEST(CarnyDrawList, TheCardWaitsAtTheRailForAFaintDancer) {
  CarnyStall stall;
  ASSERT_TRUE(stall.build(3, PhysicsWorld::create()));
  // A visibility of 0.01 is far below the 0.5 needed to board, so the dancer stays away and only
  // the card is shown.
  stall.step(CarnyHeard{}, CarnyVisitor{true, 0.01f, 0.5f}, kFrame);
  ASSERT_EQ(stall.visitorState(), CarnyVisit::away);
  Listed listed;
  listed.of(stall, false);
  ASSERT_EQ(listed.card.instanceCount, 1u);
  EXPECT_EQ(listed.card.first, stall.meshes().card.first);
  const CarnyInstance& card = listed.instances[listed.card.firstInstance];
  EXPECT_NEAR(card.position.x, 1.16f, 1e-5f);
  EXPECT_NEAR(card.position.y, 2.541f - 0.17727274f, 1e-5f);
  EXPECT_NEAR(card.position.z, -0.38f, 1e-6f);
  EXPECT_NEAR(card.axisY.y, 0.54545456f, 1e-6f);
  // The card's look carries the dancer's visibility unchanged.
  EXPECT_EQ(card.look, 0.01f);
}

}  // namespace
}  // namespace lum
