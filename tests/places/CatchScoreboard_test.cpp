// The Catch's scoreboard: how its counts read, and when they start again.
#include "places/vol2/CatchScoreboard.h"

#include <gtest/gtest.h>

#include <limits>

namespace lum {
namespace {

TEST(CatchScoreboard, CountsAreCutNeverRounded) {
  struct Case {
    std::uint64_t n;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234, "1,234"},
      {999999, "999,999"},
      {1000000, "1.00M"},
      {1999999, "1.99M"},
      {25000000, "25.0M"},
      {99999999, "99.9M"},
      {123456789, "123M"},
      {1000000000, "1.00B"},
      {999999999999ull, "999B"},
      {1500000000000ull, "1.50T"},
      {5000000000000000ull, "5000T"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744T"},
  };
  for (const Case& c : cases) EXPECT_EQ(countText(c.n), c.text) << c.n;
}

TEST(CatchScoreboard, TheCountsStartAgainWhenTheMusicChanges) {
  CatchScoreboard board;
  // The first sound is a change: what was counted before it does not show.
  EXPECT_TRUE(board.update(1.0, 0.5f, 0, 7, 3));
  ASSERT_EQ(board.runs().size(), 5u);
  EXPECT_EQ(board.runs()[0], (ScoreRun{"0", ScoreRun::Number}));
  EXPECT_EQ(board.runs()[1], (ScoreRun{"Helped", ScoreRun::Label}));
  EXPECT_EQ(board.runs()[2], (ScoreRun{"", ScoreRun::Gap}));
  EXPECT_EQ(board.runs()[4], (ScoreRun{"Shattered", ScoreRun::Label}));
  EXPECT_EQ(board.changes(), 1u);
  EXPECT_FALSE(board.update(1.1, 0.5f, 0, 7, 3)) << "nothing new to set";
  EXPECT_TRUE(board.update(1.2, 0.5f, 0, 9, 1004));
  EXPECT_EQ(board.runs()[0].text, "2");
  EXPECT_EQ(board.runs()[3].text, "1,001");
  // A second and more of quiet, then sound again, more than four seconds after the last change.
  EXPECT_FALSE(board.update(3.0, 0.0f, 0, 9, 1004));
  EXPECT_TRUE(board.update(6.0, 0.5f, 0, 12, 1010));
  EXPECT_EQ(board.runs()[0].text, "0");
  EXPECT_EQ(board.runs()[3].text, "0");
  EXPECT_EQ(board.changes(), 2u);
  // Counts that fall below their base show 0.
  EXPECT_FALSE(board.update(6.1, 0.5f, 0, 1, 2));
}

TEST(CatchScoreboard, NumbersAreLargeAndLabelsSmall) {
  CatchScoreboard board;
  board.update(1.0, 0.5f, 0, 0, 0);
  const std::vector<TextRun> lines = board.textRuns();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].points, 72.0);
  EXPECT_EQ(lines[1].points, 36.0);
  EXPECT_EQ(lines[2].points, 28.8);
  EXPECT_EQ(lines[3].text, "0");
}

}  // namespace
}  // namespace lum
