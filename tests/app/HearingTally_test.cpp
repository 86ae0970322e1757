/*
 * Tests HearingTally, which counts, picture by picture, the loudest level, the kicks, the new
 * sounds and how far the beat clock moved. Once a ten-second window is full it returns one line
 * and starts again from the picture that closed the window. Each add gives the time, the level, a
 * kick flag, a new-sound flag and the beat clock's reading. Times that go backwards and beat
 * readings that jump are handled so that they never inflate the counts.
 */
#include "app/HearingTally.h"

#include <gtest/gtest.h>

#include <vector>

namespace lum::win {
namespace {

TEST(HearingTally, WritesItsLineWhenTenSecondsAreFull) {
  HearingTally tally;
  std::optional<std::string> line;
  int picture = 0;
  // Pictures come every sixtieth of a second from time 100, and the beat clock runs at two beats a
  // second. The window fills at time 110, which is the 601st call. Kicks on every 30th picture
  // from 0 to 600 give 21, new sounds on every 10th give 61, and ten seconds at two beats a second
  // give 20 beats.
  for (; !line && picture < 1000; ++picture) {
    const float level = picture == 30 ? 0.75f : 0.25f;
    line = tally.add(100 + picture / 60.0, level, picture % 30 == 0, picture % 10 == 0, picture * 2 / 60.0);
  }
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(picture, 601);
  EXPECT_EQ(*line,
            "hearing: the last 10 s: loudest 0.750, 21 kicks, 61 new sounds, the beat clock 20.0 beats on, 601 "
            "pictures");
  // The tally starts again from the picture that closed the window.
  EXPECT_EQ(tally.pictures, 0);
  EXPECT_EQ(tally.beatsOn, 0.0);
  EXPECT_DOUBLE_EQ(tally.start, 110.0);
  // The first add after the restart moves the beat clock from 20 to 21, so exactly one beat
  // counts.
  EXPECT_FALSE(tally.add(110.5, 0, false, false, 21).has_value());
  EXPECT_DOUBLE_EQ(tally.beatsOn, 1.0);
}

// By these cases a step forward counts only up to one beat plus five a second. Going back counts
// nothing, and so does going 7 beats in one second. A NaN reading is skipped, and counting picks
// up from the next known reading.
TEST(HearingTally, BeatJumpsAddNothing) {
  struct Case {
    const char* name;
    std::vector<double> beats;  // one a second
    double beatsOn;
  } cases[] = {
      {"steady", {0, 2, 4, 6}, 6},
      {"back", {0, 2, 1, 3}, 4},
      {"too far forward", {0, 2, 9, 11}, 4},
      {"just within one plus five a second", {0, 6}, 6},
      {"unknown at first", {NAN, 2, 4}, 2},
      {"unknown between", {0, NAN, 2}, 2},
  };
  for (const Case& c : cases) {
    HearingTally tally;
    // The window is made very long so that no line closes the tally partway through a case.
    tally.window = 1000;
    double now = 50;
    for (double beats : c.beats) tally.add(now++, 0, false, false, beats);
    EXPECT_DOUBLE_EQ(tally.beatsOn, c.beatsOn) << c.name;
  }
}

TEST(HearingTally, OnlyFiniteTimesCountAndAnEarlierTimeStartsAgain) {
  HearingTally tally;
  // A NaN time is ignored completely and does not start the tally.
  EXPECT_FALSE(tally.add(NAN, 1, true, true, 0).has_value());
  EXPECT_FALSE(tally.started);
  tally.add(10, 0.5f, true, false, 0);
  tally.add(11, NAN, true, false, 1);
  EXPECT_EQ(tally.kicks, 2);
  EXPECT_EQ(tally.loudest, 0.5f);
  // The restart still counts the picture that caused it, so pictures is 1 and not 0.
  tally.add(5, 0.1f, false, false, 2);  // before the tally's start: it starts again
  EXPECT_EQ(tally.start, 5);
  EXPECT_EQ(tally.kicks, 0);
  EXPECT_EQ(tally.pictures, 1);
}

}  // namespace
}  // namespace lum::win
