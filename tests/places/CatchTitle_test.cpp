// The Catch's carved title: how it fades in, is carved a letter a beat, stays and fades away.
#include "places/vol2/CatchTitle.h"

#include <gtest/gtest.h>

#include <numeric>

namespace lum {
namespace {

// A line with the given blanks, one flag per letter, and all-zero edges, one more than its
// letters.
TextPlacement placed(std::vector<bool> spaces) {
  TextPlacement line;
  line.spaces = std::move(spaces);
  line.edges.assign(line.spaces.size() + 1, 0.0f);
  return line;
}

// Frames of 1/30 s at two beats a second from `from` seconds to `to`; the last answer of update.
bool run(CatchTitle& title, double from, double to, std::uint64_t version, const std::string& first,
         bool section = false, std::int32_t changes = 0) {
  // The results are ORed, so run reports true if any frame's update did; `to` itself is never
  // reached.
  bool changed = false;
  for (double t = from; t < to; t += 1.0 / 30)
    changed = title.update(t, 2 * t, 2.0, section, changes, version, first, "") || changed;
  return changed;
}

TEST(CatchTitle, WithoutTextsItStaysIdle) {
  CatchTitle title;
  EXPECT_FALSE(run(title, 0, 10, 0, ""));
  EXPECT_EQ(title.state(), CatchTitle::Idle);
  EXPECT_FALSE(title.showing());
  EXPECT_EQ(title.easedVisibility(), 0.0f);
  // With no title, letterSeconds is 1000.
  EXPECT_EQ(title.letterSeconds(), 1000.0f);
  EXPECT_FALSE(run(title, 10, 11, 3, "")) << "an empty first text brings no title";
}

TEST(CatchTitle, ItFadesInThenCarvesALetterABeatAndStays) {
  CatchTitle title;
  // The first non-empty text at version 1 is taken at once and starts the title fading in.
  EXPECT_TRUE(title.update(0, 0, 2, false, 0, 1, "a b", ""));
  EXPECT_EQ(title.state(), CatchTitle::Ready);
  ASSERT_EQ(title.lines(), std::vector<std::string>{"a b"}) << "an empty second text gives one line";
  EXPECT_EQ(title.runs().front().points, 120.0);
  // Letters are (line, index) pairs, one for each position that is not a blank.
  title.setLetters({placed({false, true, false})});
  EXPECT_EQ(title.letters(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {0, 2}}))
      << "the blank is not carved";
  // Fading in takes 2.5 s: still Ready just before, Carving just after.
  run(title, 1.0 / 30, 2.4, 1, "a b");
  EXPECT_EQ(title.state(), CatchTitle::Ready) << "still fading in";
  run(title, 2.4, 2.6, 1, "a b");
  EXPECT_EQ(title.state(), CatchTitle::Carving) << "fully in after 2.5 s";
  EXPECT_TRUE(title.showing());
  EXPECT_EQ(title.letterProgress(), 0.0f) << "waiting for the next whole beat";
  // Carving waits for a whole beat; at two beats a second, beat 6 is at 3.0 s and beat 7 at 3.5 s.
  run(title, 2.6, 3.1, 1, "a b");  // beat 6 starts the first letter
  EXPECT_EQ(title.letter(), 0u);
  EXPECT_GT(title.letterProgress(), 0.0f);
  run(title, 3.1, 3.6, 1, "a b");
  EXPECT_EQ(title.letter(), 2u) << "the next letter on the next beat";
  // By 4.5 s both letters are carved and the title stays fully visible.
  run(title, 3.6, 4.5, 1, "a b");
  EXPECT_EQ(title.state(), CatchTitle::Carved);
  EXPECT_TRUE(title.done());
  EXPECT_EQ(title.cursorLine(), 1u) << "the cursor stands past the last line";
  EXPECT_FLOAT_EQ(title.easedVisibility(), 1.0f);
  run(title, 4.5, 9.0, 1, "a b");
  EXPECT_EQ(title.state(), CatchTitle::Carved) << "it stays until a section comes";
  // A section after the carving fades the title out, clears its lines and reports a change.
  EXPECT_TRUE(run(title, 9.0, 12.0, 1, "a b", true));
  EXPECT_EQ(title.state(), CatchTitle::Idle) << "a section after the carving fades it away";
  EXPECT_TRUE(title.lines().empty());
}

TEST(CatchTitle, AChangeOfTheMusicFadesACarvingOutSooner) {
  CatchTitle title;
  // Two texts give two lines, the second set at 64 points against the first's 120.
  title.update(0, 0, 2, false, 0, 1, "ab", "cd");
  ASSERT_EQ(title.lines().size(), 2u);
  EXPECT_EQ(title.runs()[1].points, 64.0);
  title.setLetters({placed({false, false}), placed({false, false})});
  run(title, 1.0 / 30, 3.2, 1, "ab");
  ASSERT_EQ(title.state(), CatchTitle::Carving);
  // The changes count moving from 0 to 1 starts the fade out, and this update itself reports no
  // change.
  EXPECT_FALSE(title.update(3.2, 6.4, 2, false, 1, 1, "ab", "cd")) << "the change starts the fade";
  EXPECT_EQ(title.state(), CatchTitle::FadingOut);
  run(title, 3.25, 4.0, 1, "ab", false, 1);
  EXPECT_GT(title.fading(), 0.4f);
  // The fade is over before 4.8 s, leaving the title idle.
  EXPECT_TRUE(run(title, 4.0, 4.8, 1, "ab", false, 1));
  EXPECT_EQ(title.state(), CatchTitle::Idle);
}

TEST(CatchTitle, NewTextsSoonAfterAResetWait) {
  CatchTitle title;
  title.update(0, 0, 2, false, 0, 1, "one", "");
  title.setLetters({placed({false, false, false})});
  run(title, 1.0 / 30, 3.0, 1, "one");
  ASSERT_EQ(title.state(), CatchTitle::Carving);
  title.update(3.0, 6.0, 2, false, 1, 1, "one", "");  // a change of the music: reset at 3 s
  // Version 2 comes a second after the reset, within four seconds of it, so it waits instead of
  // resetting again.
  EXPECT_FALSE(title.update(4.0, 8.0, 2, false, 1, 2, "two", "")) << "within 4 s of the reset: no second reset";
  run(title, 4.0, 6.0, 2, "two", false, 1);
  EXPECT_EQ(title.lines(), std::vector<std::string>{"two"}) << "the waiting lines come in once the fade is over";
}

TEST(CatchTitle, TheReliefIsABoxBlurredTwice) {
  // A flat picture blurs to itself: every pixel keeps 200.
  TextPicture flat{4, 3, std::vector<std::uint8_t>(12, 200)};
  EXPECT_EQ(boxBlurTwice(flat, 2).coverage, flat.coverage);
  TextPicture dot{9, 9, std::vector<std::uint8_t>(81, 0)};
  // A single full pixel at the centre of a 9 × 9 picture: row 4, column 4.
  dot.coverage[40] = 255;
  const TextPicture soft = boxBlurTwice(dot, 1);
  EXPECT_EQ(soft.width, 9u);
  EXPECT_EQ(soft.height, 9u);
  EXPECT_LT(soft.coverage[40], 255);
  EXPECT_GT(soft.coverage[40], soft.coverage[41]);
  EXPECT_EQ(soft.coverage[41], soft.coverage[39]) << "spread evenly";
  // A reach of 1, applied twice, spreads the dot two pixels, so a corner four away stays 0.
  EXPECT_EQ(soft.coverage[0], 0) << "a 2-pixel reach twice";
  const int total = std::accumulate(soft.coverage.begin(), soft.coverage.end(), 0);
  // The blur keeps the total coverage to within rounding.
  EXPECT_NEAR(total, 255, 12);
  EXPECT_TRUE(boxBlurTwice(TextPicture{}, 3).empty());
}

}  // namespace
}  // namespace lum
