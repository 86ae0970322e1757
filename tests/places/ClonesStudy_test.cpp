// The clones' study mode: the tempo asked for, the moves shown in turn passing over the moonwalk and coming
// round again, a paused frame that stands still, and the turn in the second half of each move.
#include <gtest/gtest.h>

#include "places/vol1/clones/ClonesStudy.h"
#include "places/vol1/dancer/ShoetapMoves.h"

namespace lum {
namespace {

TEST(ClonesStudy, TheTempoAskedForIsANumberAboveZeroOrThirty) {
  struct Row {
    const char* value;
    double tempo;
  };
  const Row rows[] = {{"90", 90}, {"12.5", 12.5}, {"abc", 30}, {"0", 30}, {"-4", 30}, {"40x", 30}, {"", 30}};
  for (const Row& row : rows) EXPECT_EQ(ClonesStudy::tempoFrom(row.value), row.tempo) << row.value;
}

TEST(ClonesStudy, EachMoveIsShownInTurnPassingOverTheMoonwalkAndTheListComesRound) {
  for (int move = 0; move < kShoetapChoosable; ++move) {
    const int shown = ClonesStudy::moveAt(move * ClonesStudy::kBeatsAMove + 1);
    EXPECT_FALSE(isMoonwalk(shown));
    EXPECT_EQ(shown, isMoonwalk(move) ? move + 1 : move) << move;
  }
  EXPECT_EQ(ClonesStudy::moveAt(kShoetapChoosable * ClonesStudy::kBeatsAMove + 0.5), 0);
}

TEST(ClonesStudy, APausedFrameStandsStillAndTheSecondHalfTurnsTheDancerOnce) {
  ClonesStudy study(60);  // a beat a second
  EXPECT_DOUBLE_EQ(study.follow(0.1, false, 1), 0.1);
  EXPECT_DOUBLE_EQ(study.follow(0.1, true, 1), 0.1) << "paused";
  EXPECT_DOUBLE_EQ(study.follow(0.5, false, 1), 0.2) << "a long frame counts as 0.1 s";
  EXPECT_EQ(forcedMove(), 0);
  double clock = 0.2;
  while (clock < ClonesStudy::kBeatsAMove / 2 + 0.05) clock = study.follow(0.1, false, 1);
  EXPECT_EQ(forcedMove(), static_cast<int>(ShoetapMove::reverse)) << "turned round while still facing the same way";
  study.follow(0.1, false, -1);
  EXPECT_EQ(forcedMove(), 0) << "once turned, the move itself again";
  study.follow(0.1, false, 1);
  EXPECT_EQ(forcedMove(), 0) << "turned only once a move";
  while (clock < ClonesStudy::kBeatsAMove + 0.05) clock = study.follow(0.1, false, 1);
  EXPECT_EQ(study.move(), 1);
  EXPECT_EQ(forcedMove(), 1);
  setForcedMove(-1);
}

}  // namespace
}  // namespace lum
