// The kept lists of chosen pictures and videos: what the reader takes and counts, what the writer leaves out,
// and that every text the writer writes reads back whole.
#include "win/KeptChoices.h"

#include <gtest/gtest.h>

namespace lum::win {
namespace {

// One input text and the expected result: the use and away paths in file order, and how many lines
// were passed over. Blank and comment lines are not counted.
struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::string> use;
  std::vector<std::string> away;
  std::size_t passedOver;
};

TEST(KeptChoices, ReadsWhatItCanAndCountsTheRest) {
  // A path made of multi-byte UTF-8 sequences, which the reader must keep byte for byte.
  const std::string wide = "/\xc3\xa9t\xc3\xa9/Fr\xc3\xbchling";
  // A byte-order mark is skipped only as the text's first bytes; the second one spoils its line's
  // key, which counts once. Only paths starting with "/" count, "/" alone is refused, and
  // "//server/share" is kept. "/" plus 8191 bytes, 8192 in all, is the longest value taken.
  const ReadCase cases[] = {
      {"empty", "", {}, {}, 0},
      {"use and away in any order, CRLF, no last line end", "away=/b\r\nuse=/a\r\nuse=/c", {"/a", "/c"}, {"/b"}, 0},
      {"comments and empty lines are not counted", "# a comment\n\n#use=/x\nuse=/a\n\n", {"/a"}, {}, 0},
      {"a byte-order mark only at the very start", "\xEF\xBB\xBFuse=/a\n\xEF\xBB\xBFuse=/b\n", {"/a"}, {}, 1},
      {"keys compared byte for byte, no trimming",
       "USE=/x\nuse =/x\nuse= /x\nusage=/x\nno equals sign\n=/x\n #comment\n", {}, {}, 7},
      {"forms: absolute paths only", "use=/\nuse=/x\nuse=Photos/x\nuse=C:\\x\nuse=//server/share\n",
       {"/x", "//server/share"}, {}, 3},
      {"a value may hold further equals signs", "use=/a=b\n", {"/a=b"}, {}, 0},
      {"control bytes are refused, UTF-8 kept as it is", "use=/a\tb\nuse=/a\x7f\nuse=" + wide + "\n", {wide}, {}, 2},
      {"the same path twice is kept twice", "use=/a\nuse=/a\n", {"/a", "/a"}, {}, 0},
      {"the longest value, and one byte more", "use=/" + std::string(8191, 'x') + "\nuse=/" + std::string(8192, 'x'),
       {"/" + std::string(8191, 'x')}, {}, 1},
  };
  for (const ReadCase& c : cases) {
    // Starts at 99 so that a zero result shows the reader set the count.
    std::size_t passedOver = 99;
    const ChoiceLists lists = readChoiceList(c.text, &passedOver);
    EXPECT_EQ(lists.use, c.use) << c.name;
    EXPECT_EQ(lists.away, c.away) << c.name;
    EXPECT_EQ(passedOver, c.passedOver) << c.name;
  }
}

// Of 4100 use lines, the first 4096 are kept, ending at "/p4095", and the 4 beyond are passed
// over. The away list has its own limit, so its entry after them is still taken.
TEST(KeptChoices, KeepsTheFirst4096EntriesOfEachList) {
  std::string text;
  for (int i = 0; i < 4100; ++i) text += "use=/p" + std::to_string(i) + "\n";
  text += "away=/set/aside\n";
  std::size_t passedOver = 0;
  const ChoiceLists lists = readChoiceList(text, &passedOver);
  ASSERT_EQ(lists.use.size(), 4096u);
  EXPECT_EQ(lists.use.back(), "/p4095");
  EXPECT_EQ(lists.away, std::vector<std::string>{"/set/aside"});
  EXPECT_EQ(passedOver, 4u);
}

// The text is exactly kLargestChoiceFile bytes: one use line, then '#' to the end, which reads as
// a single comment line. One byte more makes the whole text a single passed-over line with both
// lists empty.
TEST(KeptChoices, AFileLargerThan4MiBIsOneLinePassedOver) {
  std::string text(kLargestChoiceFile, '#');
  text.replace(0, 7, "use=/a\n");
  std::size_t passedOver = 0;
  EXPECT_EQ(readChoiceList(text, &passedOver).use, std::vector<std::string>{"/a"});
  EXPECT_EQ(passedOver, 0u) << "exactly 4 MiB is read";
  text.push_back('\n');
  const ChoiceLists lists = readChoiceList(text, &passedOver);
  EXPECT_TRUE(lists.use.empty() && lists.away.empty());
  EXPECT_EQ(passedOver, 1u);
}

// Empty lists write the header alone. Both header sizes are pinned, since the size budget counts
// the header.
TEST(KeptChoices, TheWriterLeavesOutWhatAFileMayNotHold) {
  EXPECT_EQ(writeChoiceList({}, kPicturesHeader), std::string(kPicturesHeader)) << "the header alone";
  EXPECT_EQ(kPicturesHeader.size(), 85u);
  EXPECT_EQ(kVideosHeader.size(), 81u);

  // The relative path, the drive path and the 9001-byte path are dropped, and the entries after
  // them are still written.
  const ChoiceLists mixed{{"/a", "relative", "/" + std::string(9000, 'x'), "/b"}, {"/c", "C:\\d"}};
  EXPECT_EQ(writeChoiceList(mixed, kVideosHeader), std::string(kVideosHeader) + "use=/a\nuse=/b\naway=/c\n")
      << "an entry of the wrong form or too long is left out, the entries after it kept";

  ChoiceLists many;
  for (int i = 0; i < 5000; ++i) many.use.push_back("/p" + std::to_string(i));
  // keepableChoices gives what the writer would keep, here 4096 of 5000 use entries.
  EXPECT_EQ(keepableChoices(many, kPicturesHeader).use.size(), 4096u);
}

TEST(KeptChoices, TheSizeBudgetStopsTakingEntries) {
  // 600 entries of 8000 bytes would make a file of about 4.8 MB: the budget ends the use list, and the away
  // list's entry does not fit after it either.
  ChoiceLists big;
  // Each path is "/", four digits and 7995 bytes, 8000 in all, so each "use=" line with its line
  // end takes 8005 bytes. That is why the kept count is the room after the header divided by 8005.
  for (int i = 0; i < 600; ++i) big.use.push_back("/" + std::to_string(1000 + i) + std::string(7995, 'x'));
  // Its "away=" line needs 8006 bytes, more than the under-8005 bytes the use list leaves over.
  big.away.push_back("/" + std::string(7999, 'y'));
  const std::string text = writeChoiceList(big, kPicturesHeader);
  EXPECT_LE(text.size(), kLargestChoiceFile);
  const ChoiceLists kept = keepableChoices(big, kPicturesHeader);
  EXPECT_EQ(kept.use.size(), (kLargestChoiceFile - kPicturesHeader.size()) / 8005);
  EXPECT_TRUE(kept.away.empty());
}

TEST(KeptChoices, WhatTheWriterWritesReadsBackExactly) {
  // Duplicates, spaces, an equals sign inside a value and UTF-8 all survive. Since nothing here is
  // dropped, reading the text back equals both keepableChoices and the lists themselves.
  const ChoiceLists lists{{"/home/ann/Pictures", "/media/usb/Summer 2024/a=b.jpg", "/home/ann/Pictures"},
                          {"/srv/\xe5\x86\x99\xe7\x9c\x9f"}};
  // Must end at 0: no line of the written text, header included, is passed over.
  std::size_t passedOver = 99;
  EXPECT_EQ(readChoiceList(writeChoiceList(lists, kPicturesHeader), &passedOver), keepableChoices(lists, kPicturesHeader));
  EXPECT_EQ(readChoiceList(writeChoiceList(lists, kPicturesHeader)), lists);
  EXPECT_EQ(passedOver, 0u);
}

}  // namespace
}  // namespace lum::win
