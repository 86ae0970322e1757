// The bead maze's beads: packed at rest, cut into sub-steps, stalled by silence, sent travelling by strikes,
// sections and a new lead but never by kicks alone, carried to the other end, and stopped at the wire's ends.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol7/BeadMazeMotion.h"

namespace lum {
namespace {

// One frame at 60 frames per second.
constexpr double kFrame = 1.0 / 60.0;

class BeadMazeMotionTest : public testing::Test {
 protected:
  // The wires are built once per suite and shared read-only by every test through wires().
  static void SetUpTestSuite() { wires_ = new BeadWires(makeBeadWires()); }
  static void TearDownTestSuite() { delete wires_; }
  static const BeadWires& wires() { return *wires_; }

  // An ear that hears steady music on every wire with nothing happening this frame.
  static BeadMazeEar listening() {
    BeadMazeEar ear;
    ear.present = true;
    ear.active.fill(true);
    ear.drive.fill(1);
    ear.weight.fill(0.5);
    ear.hearingLevel = 0.5;
    return ear;
  }

  // When packed at the far end, the first bead's centre rests 0.08 plus its own half-length
  // (along) short of the wire's length.
  static double endStop(std::uint32_t i) {
    return wires()[i].length - 0.08 - beadTable()[firstBeadOf(i)].along;
  }

 private:
  static BeadWires* wires_;
};
BeadWires* BeadMazeMotionTest::wires_ = nullptr;

TEST_F(BeadMazeMotionTest, BeadsStartPackedAgainstTheEndTheirFlagSays) {
  // Both packing directions are checked from a fresh motion each time.
  for (const bool reversed : {false, true}) {
    BeadMazeMotion motion;
    std::array<bool, kBeadWires> flags{};
    flags.fill(reversed);
    motion.place(wires(), flags);
    for (std::uint32_t i = 0; i < kBeadWires; ++i) {
      SCOPED_TRACE(testing::Message() << "wire " << i << (reversed ? " packed at its end" : " at its start"));
      const std::uint32_t first = firstBeadOf(i);
      const std::uint32_t last = first + beadsOn(i) - 1;
      // The gap between bead surfaces is s_k − s_{k+1} minus both half-lengths, which must equal
      // 0.006. Bead s therefore falls from the first bead to the last.
      for (std::uint32_t k = first; k < last; ++k) {
        const double gap =
            motion.beads[k].s - motion.beads[k + 1].s - beadTable()[k].along - beadTable()[k + 1].along;
        EXPECT_NEAR(gap, 0.006, 1e-6);
      }
      // Reversed wires keep a 0.08 margin between the first bead's face and the far end. Otherwise
      // the last bead's face sits 0.08 from the start.
      if (reversed) {
        EXPECT_NEAR(wires()[i].length - motion.beads[first].s - beadTable()[first].along, 0.08, 1e-6);
      } else {
        EXPECT_NEAR(motion.beads[last].s - beadTable()[last].along, 0.08, 1e-6);
      }
    }
    // Placing sets the first wait to 3.0 seconds and the spacing to 0.02.
    EXPECT_EQ(motion.wait[0], 3.0);
    EXPECT_EQ(motion.spacing, 0.02);
  }
}

TEST_F(BeadMazeMotionTest, AFrameIsCutIntoStepsOfAtMostAHundredAndTwentiethOfASecond) {
  struct Case {
    double dtc;
    std::uint32_t steps;
  };
  // The step count is dtc × 120 rounded up, with at least one step. For example, 0.05 gives 6, 0.1
  // gives 12, 1/60 gives 2, and 0.0001 still gives 1.
  for (const Case& c : {Case{0.05, 6}, Case{0.0001, 1}, Case{0.1, 12}, Case{1.0 / 60.0, 2}}) {
    EXPECT_EQ(BeadMazeMotion::subSteps(c.dtc), c.steps) << c.dtc;
  }
}

TEST_F(BeadMazeMotionTest, SilenceStallsATravelAndFreezesTheWaits) {
  BeadMazeEar ear = listening();
  BeadMazeMotion motion;
  // listening() never sets reversed, so every wire is placed at its start.
  motion.place(wires(), ear.reversed);
  ear.struck[1] = true;
  motion.step(wires(), ear, kFrame);
  ASSERT_TRUE(motion.travelling[1]);
  ear.struck[1] = false;
  // Twenty frames into the travel, a full copy of the motion is kept for comparison.
  for (int frame = 0; frame < 20; ++frame) motion.step(wires(), ear, kFrame);
  const BeadMazeMotion before = motion;
  // With no ear present for a whole second, the travel keeps its flag but its progress and every
  // wait stay exactly as they were.
  ear.present = false;
  for (int frame = 0; frame < 60; ++frame) motion.step(wires(), ear, kFrame);
  EXPECT_TRUE(motion.travelling[1]);
  EXPECT_EQ(motion.progress[1], before.progress[1]);
  EXPECT_EQ(motion.wait, before.wait);
}

// What starts a travel, from a listening ear with every wire placed and waiting its three seconds.
TEST_F(BeadMazeMotionTest, StrikesSectionsAndANewLeadStartTravelsButKicksDoNot) {
  // Each case mutates the ear and lists which wires must be travelling after one step. An empty
  // list means none.
  struct Case {
    const char* what;
    void (*hear)(BeadMazeEar&);
    std::array<bool, kBeadWires> travelling;
  };
  const Case cases[] = {
      {"a kick alone", [](BeadMazeEar& e) { e.kickHeard = true; }, {}},
      {"a strike while nothing travels", [](BeadMazeEar& e) { e.struck[3] = true; },
       {false, false, false, true, false}},
      {"three recent strikes", [](BeadMazeEar& e) { e.strikes[4] = 3; }, {false, false, false, false, true}},
      {"louder music: two wires at once", [](BeadMazeEar& e) { e.section = 1; }, {true, true, false, false, false}},
      {"music back: one wire", [](BeadMazeEar& e) { e.section = 3; }, {true, false, false, false, false}},
      {"a new lead", [](BeadMazeEar& e) { e.lead = 2, e.leadChanged = true; }, {false, false, true, false, false}},
      {"a strike on a quiet wire", [](BeadMazeEar& e) { e.struck[3] = true, e.active[3] = false; }, {}},
      {"nothing heard", [](BeadMazeEar& e) { e.struck[3] = true, e.section = 1, e.present = false; }, {}},
  };
  // Every case starts from a fresh placement with every wire waiting its initial three seconds, so
  // only the case's change decides what moves.
  for (const Case& c : cases) {
    BeadMazeEar ear = listening();
    BeadMazeMotion motion;
    motion.place(wires(), ear.reversed);
    c.hear(ear);
    motion.step(wires(), ear, kFrame);
    EXPECT_EQ(motion.travelling, c.travelling) << c.what;
    for (std::uint32_t i = 0; i < kBeadWires; ++i) {
      // Every wire starts unreversed, so after one step reversed must match travelling exactly.
      EXPECT_EQ(ear.reversed[i], c.travelling[i]) << c.what << ": a travel flips its wire's direction";
    }
  }
}

TEST_F(BeadMazeMotionTest, ATravelCarriesTheBeadsToTheOtherEndAndOnlyTheNewLeadMayGoBackAtOnce) {
  BeadMazeEar ear = listening();
  BeadMazeMotion motion;
  motion.place(wires(), ear.reversed);
  ear.struck[2] = true;
  motion.step(wires(), ear, kFrame);
  ear.struck[2] = false;
  double seconds = 0;
  // The 20-second cap makes a travel that never ends fail the test instead of hanging it.
  while (motion.travelling[2] && seconds < 20) {
    motion.step(wires(), ear, kFrame);
    seconds += kFrame;
  }
  ASSERT_FALSE(motion.travelling[2]);
  // One more second lets the beads settle. They must then lie within 0.03 of their resting places
  // at the far end.
  for (int frame = 0; frame < 60; ++frame) motion.step(wires(), ear, kFrame);
  for (std::uint32_t b = firstBeadOf(2); b < firstBeadOf(2) + 3; ++b) {
    EXPECT_NEAR(motion.beads[b].s, BeadMazeMotion::restingPlace(b, wires()[2].length, true), 0.03) << b;
  }

  // The wait restarted when the travel ended, so a strike now is ignored.
  ear.struck[2] = true;
  motion.step(wires(), ear, kFrame);
  EXPECT_FALSE(motion.travelling[2]) << "a strike before three heard seconds of waiting";
  ear.struck[2] = false;
  // A lead change starts wire 2 despite the wait, and flips reversed back to false.
  ear.lead = 2;
  ear.leadChanged = true;
  motion.step(wires(), ear, kFrame);
  EXPECT_TRUE(motion.travelling[2]) << "the new lead goes at once";
  EXPECT_FALSE(ear.reversed[2]);
}

TEST_F(BeadMazeMotionTest, ABeadThatHitsItsStopSquashesAndLosesItsSpeed) {
  struct Case {
    double speed;
    double squashSpeed;
  };
  // Each pair is the bead's speed into its stop and the squash speed it must record: 0.6 gives
  // 0.6, 0.05 gives nothing, and 3 gives 1.8.
  for (const Case& c : {Case{0.6, 0.6}, Case{0.05, 0}, Case{3, 1.8}}) {
    BeadMazeMotion motion;
    // With every wire reversed, bead 0 (wire 0's first bead) rests against the far stop.
    motion.place(wires(), {true, true, true, true, true});
    // The bead is pushed 0.01 past its stop before contacts are settled.
    motion.beads[0].s = endStop(0) + 0.01;
    motion.beads[0].v = c.speed;
    // Settling must put it back exactly on the stop with zero speed.
    motion.settleContacts(wires()[0], 0);
    EXPECT_NEAR(motion.beads[0].squashSpeed, c.squashSpeed, 1e-12) << c.speed;
    EXPECT_EQ(motion.beads[0].v, 0.0) << c.speed;
    EXPECT_NEAR(motion.beads[0].s, endStop(0), 1e-6) << c.speed;
  }
}

}  // namespace
}  // namespace lum
