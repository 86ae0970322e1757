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

namespace lum {
namespace {

TEST(CarnyStall, PutsUpTheSameBoothWithOrWithoutPhysics) {
  for (const bool physics : {true, false}) {
    setVerbose(true);
    ::testing::internal::CaptureStdout();
    CarnyStall stall;
    EXPECT_EQ(stall.build(1, physics ? PhysicsWorld::create() : nullptr), physics);
    const std::string said = ::testing::internal::GetCapturedStdout();
    setVerbose(false);
    EXPECT_NE(said.find(std::string("CarnyStall 1.0.0: 33 bottles, targets and porcelain, 57 bulbs, 13626 vertices, "
                                    "physics ") +
                        (physics ? "running" : "UNAVAILABLE, drawn standing still")),
              std::string::npos)
        << said;
    EXPECT_EQ(stall.fixtures().size(), 18u);
    ASSERT_EQ(stall.bulbs().size(), 57u);
    EXPECT_EQ(stall.bulbs().front().bulbIndex, 0.0f);
    EXPECT_EQ(stall.bulbs().back().bulbIndex, 56.0f);
    EXPECT_EQ(stall.bulbs().back().position.y, stall.bulbs().front().position.y) << "up one post, down the other";
    ASSERT_EQ(stall.pieces().size(), 33u);
    std::map<CarnyKind, int> kinds;
    int bodies = 0;
    int hinges = 0;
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
    EXPECT_EQ(bodies, physics ? 33 : 0);
    EXPECT_EQ(hinges, physics ? 6 : 0);
    // The first pyramid: a bottom row of three 0.098 m apart about x −1.3, its top bottle at 1.294 m.
    const std::vector<CarnyPiece>& p = stall.pieces();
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
  const Row rows[] = {{1, 9, 2.4f, {1}},   {1, 9, 2.39f, {}},  {9, 1, -2.4f, {1}},
                      {8, 9, 30.0f, {}},   {2, 1, 3.0f, {2, 1}}, {1, 2, 3.0f, {1, 2}}};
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
    targets[targets[0] ? 1 : 0] = &piece;
    if (targets[1]) break;
  }
  ASSERT_TRUE(targets[0] && targets[1] && targets[0]->hinge && targets[1]->hinge);
  // The first is knocked hard backwards at its top, the second pushed forwards.
  world.setVelocity(targets[0]->body, {0, 0, 0}, {-30, 0, 0});
  world.setVelocity(targets[1]->body, {0, 0, 0}, {30, 0, 0});
  float backmost = 0;
  float frontmost = -2;
  for (int step = 0; step < 120; ++step) {
    world.step(1.0f / 120);
    backmost = std::min(backmost, world.hingeAngle(targets[0]->hinge));
    frontmost = std::max(frontmost, world.hingeAngle(targets[1]->hinge));
  }
  EXPECT_GT(backmost, -1.22f - 0.1f) << "a hard knock carries it only a little past its stop";
  EXPECT_NEAR(world.hingeAngle(targets[0]->hinge), -1.22f, 0.01f) << "where it lies";
  EXPECT_LE(frontmost, 0.06f) << "never forward past upright";
}

}  // namespace
}  // namespace lum
