// The latch board's simulation: the chain settled on its hook before the first frame, the knocker's lift and
// knock on the beat, the section cascades (which latches they do up, how far apart), the little doors that
// wait for their row neighbours and for someone new, the button's count of turns, the big door's pace, and the
// door lines written for the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "places/vol7/LatchBoardBlock.h"
#include "places/vol7/LatchBoardDoorLines.h"
#include "places/vol7/LatchBoardState.h"

namespace lum {
namespace {

// One sixtieth of a second, the default step for `sounding` and `play`.
constexpr double kFrame = 1.0 / 60;

// An input with some sound and a rate of 2 but no beat and no section, so a step with it only lets
// time pass; the knocker test below lands 0.4 s after a beat and calls that four fifths of a beat,
// so a rate of 2 means a beat every 0.5 s.
LatchBoardInput sounding(double dt = kFrame) {
  LatchBoardInput in;
  in.peak = 0.3f;
  in.rate = 2;
  in.dt = dt;
  return in;
}

// Runs round(seconds / dt) plain frames, for example 2 s at 1/60 is 120 frames and 1.5 s is 90.
void play(LatchBoardState& s, double seconds, double dt = kFrame) {
  for (int f = 0; f < int(std::lround(seconds / dt)); ++f) s.step(sounding(dt));
}

TEST(LatchBoardState, HangsTheChainSettledOnItsHookBeforeTheFirstFrame) {
  const LatchBoardState s;
  EXPECT_EQ(s.chainPoints.x[7], 0.36);
  EXPECT_EQ(s.chainPoints.y[7], 0.12);
  EXPECT_EQ(s.chainPoints.x[0], -0.02);
  EXPECT_TRUE(s.chainPoints.hooked);
  EXPECT_TRUE(s.chainPoints.settled);
  // Eight points make seven links, and each must be within 0.002 of the chain's link length, so
  // the settling kept the links' lengths.
  for (std::size_t k = 0; k < 7; ++k) {
    const double link = std::hypot(s.chainPoints.x[k + 1] - s.chainPoints.x[k], s.chainPoints.y[k + 1] - s.chainPoints.y[k]);
    EXPECT_NEAR(link, LatchBoardChain::kLink, 0.002) << "link " << k;
  }
  // The ends hang higher, the hook's point at 0.12, so a middle point below 0.08 shows the chain
  // sagging.
  EXPECT_LT(s.chainPoints.y[4], 0.08) << "sagging in the middle";
}

TEST(LatchBoardState, TheKnockerLandsAndKnocksFourFifthsOfABeatAfterTheBeat) {
  LatchBoardState s;
  // Steps of 1/240 s time the landing to about 0.004 s, well inside the 0.02 tolerance checked
  // below.
  LatchBoardInput beat = sounding(1.0 / 240);
  beat.beatNow = true;
  s.step(beat);
  double highest = 0, landedAfter = -1;
  // The loop stops at the first knock, so `landedAfter` is the time of the frame on which the
  // knock count first rose.
  for (int f = 1; f < 240 && landedAfter < 0; ++f) {
    s.step(sounding(1.0 / 240));
    highest = std::max(highest, s.knockerHeight);
    if (s.counts.knocks > 0) landedAfter = f / 240.0;
  }
  EXPECT_NEAR(highest, 0.522, 0.02);
  EXPECT_NEAR(landedAfter, 0.4, 0.02);
  EXPECT_EQ(s.counts.knocks, 1u);
  // The expected strength is the speed of a fall from the highest point under an acceleration of
  // 16, divided by 5: sqrt(2 × 16 × 0.522) ≈ 4.09, so about 0.82.
  EXPECT_NEAR(s.knockStrength, std::sqrt(2 * 16 * 0.522) / 5, 0.05);
  play(s, 1);
  EXPECT_EQ(s.counts.knocks, 1u) << "it lands too slowly to bounce and knock again";
}

TEST(LatchBoardState, ASectionWorksTheLatchesAQuarterBeatApartFromARandomOne) {
  struct Case {
    std::int32_t kind;
    double rate;
    double gap;
    std::array<bool, 6> unlatchedAfter;
  };
  // At a rate of 2 a quarter beat is 0.125 s; at a rate of 0 the gap is 0.2 s; at a rate of 10 a
  // quarter beat would be 0.025 s, yet the gap expected is 0.07 s.
  const Case cases[] = {
      {1, 2, 0.125, {true, true, true, true, true, true}},
      {2, 2, 0.125, {false, false, false, false, true, true}},
      {2, 0, 0.2, {false, false, false, false, true, true}},
      {1, 10, 0.07, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    LatchBoardState s;
    // A fixed seed fixes which latch the section picks to work first.
    s.seed(7);
    // Section kind 2 starts from every latch undone, so its expectations show that it does up the
    // first four latches and leaves latches 4 and 5 as they were.
    for (Latch& latch : s.latches) latch.unlatched = c.kind == 2;
    LatchBoardInput in = sounding(0.001);
    in.section = c.kind;
    in.rate = c.rate;
    s.step(in);
    std::vector<double> pending;
    for (const Latch& latch : s.latches) pending.push_back(latch.pending);
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(pending[0], -1) << "the first latch is worked at once";
    // The first latch's pending value of -1 marks it worked at once and is no time, so the gaps
    // are checked only among the five delayed latches, from the second sorted value on.
    for (std::size_t k = 2; k < 6; ++k) EXPECT_NEAR(pending[k] - pending[k - 1], c.gap, 1e-9) << c.kind << " " << c.rate;
    // Two seconds is more than the five gaps of at most 0.2 s need, so every latch has been worked
    // by then.
    play(s, 2);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(s.latches[i].unlatched, c.unlatchedAfter[i]) << c.kind << " latch " << i;
    EXPECT_EQ(s.counts.sections, 1u);
  }
}

TEST(LatchBoardState, DoorsOpenNoSoonerThanTheirRowNeighbourButBesideTheOtherRow) {
  LatchBoardState s;
  s.seed(3);
  LatchBoardInput in = sounding(kFrame);
  in.section = 1;
  s.step(in);
  std::array<double, 6> openedAt;
  openedAt.fill(-1);
  for (int f = 1; f < 600; ++f) {
    s.step(sounding());
    for (std::size_t i = 0; i < 6; ++i) {
      // A door counts as opened on the first frame its target is above zero.
      if (openedAt[i] < 0 && s.doors[i].mover.target > 0) openedAt[i] = f * kFrame;
    }
  }
  for (std::size_t i = 0; i < 6; ++i) ASSERT_GE(openedAt[i], 0) << "door " << i << " opened";
  // Doors 0 to 2 make one row and 3 to 5 the other, so only pairs within a row are held 0.8 s
  // apart; doors 2 and 3 are in different rows and may open together.
  for (const std::size_t left : {0u, 1u, 3u, 4u}) {
    EXPECT_GE(std::fabs(openedAt[left + 1] - openedAt[left]), 0.8 - 1e-6) << "doors " << left << " and " << left + 1;
  }
  EXPECT_EQ(s.counts.doorsOpened, 6u);
}

TEST(LatchBoardState, ADoorThatWouldShowTheSameFriendWaitsOnceHoweverLong) {
  LatchBoardState s;
  // The other doors stand open, so no friends can change places behind shut doors.
  for (std::size_t i = 1; i < 6; ++i) {
    s.latches[i].unlatched = true;
    // A target of 1.25 is an open door's, as in the door lines test below.
    s.doors[i].mover.target = 1.25;
  }
  // Door 0 has already seen the friend it would now show, so it must wait for someone new.
  s.doors[0].friendSeen = s.doors[0].friendNumber;
  s.latches[0].unlatched = true;
  s.latches[0].mover.target = 1;
  play(s, 4);
  EXPECT_GT(s.latches[0].mover.position, 0.9) << "the bolt slid open";
  EXPECT_EQ(s.doors[0].mover.target, 0) << "the door stays shut";
  // The wait lasts the whole four seconds but is counted once.
  EXPECT_EQ(s.counts.waits, 1u);
  EXPECT_GT(s.counts.longestWait, 3.0);
}

TEST(LatchBoardState, TheButtonCountsItsTurnsBelowFour) {
  LatchBoardState s;
  for (int k = 0; k < 40; ++k) {
    LatchBoardInput in = sounding();
    in.section = 4;
    s.step(in);
    play(s, 1.5);
    const LatchMover& turn = s.latches[LatchBoardState::button].mover;
    ASSERT_LT(turn.target, 5) << "section " << k;
    // The position may overshoot its target a little, so it is held below 5.2 rather than 5.
    ASSERT_LT(turn.position, 5.2) << "section " << k;
  }
  EXPECT_GT(s.latches[LatchBoardState::button].moves, 20u);
}

TEST(LatchBoardState, TheBigDoorOpensAndShutsAtItsPace) {
  LatchBoardState s;
  // The timer is set before each section 3, to 20 here and to 40 below; with the first the big
  // door opens, with the second it shuts.
  s.doorTimer = 20;
  LatchBoardInput in = sounding();
  in.section = 3;
  s.step(in);
  EXPECT_TRUE(s.bigDoorOpen);
  EXPECT_EQ(s.counts.doorChanges, 1u);
  double fastest = 0, previous = s.bigDoor.position;
  for (int f = 0; f < 600; ++f) {
    s.step(sounding());
    // Forward speed in units a second; at no more than 0.8 the door needs at least 1.75 s to reach
    // 1.4, well within the 10 s played.
    fastest = std::max(fastest, (s.bigDoor.position - previous) / kFrame);
    previous = s.bigDoor.position;
  }
  EXPECT_NEAR(s.bigDoor.position, 1.4, 0.01);
  EXPECT_LE(fastest, 0.8 + 1e-6);
  s.doorTimer = 40;
  s.step(in);
  EXPECT_FALSE(s.bigDoorOpen);
  previous = s.bigDoor.position;
  double slowestShut = 0;
  for (int f = 0; f < 600; ++f) {
    s.step(sounding());
    // The most negative speed; shutting at no more than 0.45 a second takes about 3.1 s from 1.4,
    // inside the ten seconds.
    slowestShut = std::min(slowestShut, (s.bigDoor.position - previous) / kFrame);
    previous = s.bigDoor.position;
  }
  EXPECT_GE(slowestShut, -0.45 - 1e-6);
  EXPECT_LT(s.bigDoor.position, 0.01);
}

TEST(LatchBoardState, IgnoresFramesWithoutGoodTime) {
  LatchBoardState s;
  const LatchBoardState before = s;
  // A zero, a negative and a NaN step each come with a beat and a section, and none of them may be
  // counted.
  for (const double dt : {0.0, -1.0, std::nan("")}) {
    LatchBoardInput in = sounding(dt);
    in.beatNow = true;
    in.section = 1;
    s.step(in);
  }
  EXPECT_EQ(s.counts.beats, before.counts.beats);
  EXPECT_EQ(s.counts.sections, 0u);
}

TEST(LatchBoardDoorLines, SaysNewAtTheFirstOpeningAndReopenWhileStillInView) {
  LatchBoardState s;
  LatchBoardDoorLines lines;
  std::vector<std::string> said;
  LittleDoor& door = s.doors[1];
  door.friendNumber = 4;
  door.mover.target = 1.25;
  // The door's position is still 0, so even with an open target it is not yet in view and nothing
  // is said.
  lines.report(s, 1, said);
  EXPECT_TRUE(said.empty()) << "not in view yet";
  door.mover.position = 0.5;
  lines.report(s, 2, said);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "latchboard-open: t 2.000 door 1 who 4 new\n");
  said.clear();
  door.mover.target = 0;
  // Shutting only the target while the position stays at 0.5 keeps the door in view, so opening
  // again is reported as a reopen and not as a new opening.
  lines.report(s, 3, said);
  door.mover.target = 1.25;
  lines.report(s, 4, said);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "latchboard-reopen: t 4.000 door 1 who 4\n");
  said.clear();
  door.mover.target = 0;
  door.mover.position = 0;
  // Now fully shut, the next opening is a fresh one, and the friend 4 already seen makes it "same"
  // instead of "new".
  lines.report(s, 5, said);
  door.mover.target = 1.25;
  door.mover.position = 0.3;
  lines.report(s, 6, said);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "latchboard-open: t 6.000 door 1 who 4 same\n");
}

TEST(LatchBoardBlock, FillsTheViewThePicturesAndTheFriends) {
  LatchBoardState s;
  s.doors[2].friendNumber = 9;
  std::array<float, LatchBoardBlock::kFloats> block{};
  LatchBoardView view;
  view.aspect = 1;
  view.height = 0;
  view.friendFade = 3;
  // The block is read as rows of four floats, so `block[14 * 4 + 1]` is row 14's second float; row
  // 14 holds the picture's fade, current aspect and incoming aspect, which are 0, 1.5 and 1.5
  // while no picture is shown.
  LatchBoardBlock::fill(s, view, block);
  EXPECT_EQ(block[0], 1);
  EXPECT_FLOAT_EQ(block[1], 1.6f) << "zoom";
  EXPECT_FLOAT_EQ(block[2], 3.2f) << "a height of 0 counts as 1";
  EXPECT_EQ(block[3], 0) << "no picture";
  EXPECT_EQ(block[14 * 4 + 0], 0);
  EXPECT_EQ(block[14 * 4 + 1], 1.5f);
  EXPECT_EQ(block[14 * 4 + 2], 1.5f);
  EXPECT_EQ(block[3 * 4], 1) << "the chain hooked and settled";
  EXPECT_FLOAT_EQ(block[10 * 4 + 2], 0.36f) << "the chain's last point";
  EXPECT_FLOAT_EQ(block[11 * 4 + 2], 0.43f) << "its box widened";
  EXPECT_EQ(block[23 * 4 + 2], 5) << "friends held to 0..5";
  EXPECT_EQ(block[25 * 4 + 2], 1) << "the fade held to 0..1";
  view.aspect = 16.0f / 9;
  view.height = 720;
  view.pictureShown = true;
  view.currentAspect = 2;
  view.incomingAspect = std::nanf("");
  view.pictureFade = 0.25f;
  // The second fill overwrites the same block, and a 16:9 view brings the zoom to 1.
  LatchBoardBlock::fill(s, view, block);
  EXPECT_FLOAT_EQ(block[1], 1);
  EXPECT_EQ(block[3], 1);
  EXPECT_EQ(block[14 * 4 + 0], 0.25f);
  EXPECT_EQ(block[14 * 4 + 1], 2);
  EXPECT_EQ(block[14 * 4 + 2], 2) << "an incoming aspect that is no number takes the current one";
}

}  // namespace
}  // namespace lum
