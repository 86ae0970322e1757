// The geese's frame log: its first line and header exactly, one row a frame with the heard values in their
// formats, the geese near the water listed, paused frames logged without their time, the same file from the
// same run, and a path that cannot be written reported once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "places/vol8/GeeseFrameLog.h"
#include "places/vol8/GeeseWorld.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  // Splits the text at line feeds, which are not kept.
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> all;
  std::istringstream in(line);
  // Splits a row at tabs into its fields.
  for (std::string field; std::getline(in, field, '\t');) all.push_back(field);
  return all;
}

// Writes a log of `frames` frames of drums, paused on frame 2, and answers its text.
std::string logOf(const std::string& path, int frames) {
  GeeseWorld world(1161830751u);
  {
    GeeseFrameLog log;
    for (int f = 0; f < frames; ++f) {
      GeeseHeard heard;
      heard.dt = 1.0 / 60;
      // Beats advance at f / 30 over frames of 1/60 second, two a second. Kicks fall every thirty
      // frames, one a beat.
      heard.beats = f / 30.0;
      heard.rate = 2;
      heard.kick = heard.onset = f % 30 == 0;
      // Frame 2 is paused and frame 3 carries section 4, so the rows at index 4 and 5 test both.
      heard.paused = f == 2;
      heard.section = f == 3 ? 4 : 0;
      heard.aspect = 16.0f / 9;
      heard.loudness = 0.5f;
      heard.bass = 0.6f;
      heard.lowMid = 0.4f;
      heard.mid = 0.35f;
      heard.high = 0.25f;
      world.step(heard);
      log.write("GeeseEffect 1.0", path.c_str(), 1161830751u, heard, world);
    }
  }
  return testing::readFile(path);
}

TEST(GeeseFrameLog, WritesItsHeadingThenOneRowAFrame) {
  testing::TempFolder folder;
  const std::string text = logOf(folder.file("g.tsv"), 2400);
  const std::vector<std::string> all = lines(text);
  // 2400 frame rows follow the two heading lines.
  ASSERT_EQ(all.size(), 2402u);
  EXPECT_EQ(all[0], "# geese frame log\tseed\t1161830751");
  // The header is 144 characters long.
  EXPECT_EQ(all[1].size() + 1, 145u) << "the header with its line feed";
  EXPECT_EQ(fields(all[1]).front(), "frame");
  const std::vector<std::string> first = fields(all[2]);
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first[0], "0");
  EXPECT_EQ(first[1], "0.016667") << "the first row's seconds are its own time step";
  EXPECT_EQ(first[2], "0.016666666666666666");
  EXPECT_EQ(first[5], "1");
  EXPECT_EQ(first[9], "1.77777779");
  EXPECT_EQ(first[15], "0");
  const std::vector<std::string> paused = fields(all[4]);
  EXPECT_EQ(paused[7], "1");
  // Frames 0 and 1 add up to 0.033333; paused frame 2 adds nothing; frame 3 brings the sum to
  // 0.050000.
  EXPECT_EQ(paused[1], "0.033333") << "a paused frame's time is not counted";
  EXPECT_EQ(fields(all[5])[8], "4");
  EXPECT_EQ(fields(all[5])[1], "0.050000");
  bool listed = false;
  for (std::size_t i = 2; i < all.size(); ++i) {
    const std::vector<std::string> row = fields(all[i]);
    const int count = std::stoi(row[15]);
    // The count in field 15 sets the row's length: each listed goose adds eight fields after the
    // first sixteen, and its kind is the third of them.
    ASSERT_EQ(row.size(), 16u + 8u * static_cast<std::size_t>(count)) << "row " << i;
    ASSERT_EQ(row[0], std::to_string(i - 2));
    for (int b = 0; b < count; ++b) {
      const int kind = std::stoi(row[16 + 8 * static_cast<std::size_t>(b) + 2]);
      EXPECT_TRUE(kind >= 4 && kind <= 6) << "only geese landing, afloat or taking off are listed";
    }
    listed = listed || count > 0;
  }
  EXPECT_TRUE(listed) << "a skein comes down within the run";
}

TEST(GeeseFrameLog, TheSameRunWritesTheSameFile) {
  testing::TempFolder folder;
  // Two runs of 600 frames with the same seed must give files that match byte for byte.
  EXPECT_EQ(logOf(folder.file("a.tsv"), 600), logOf(folder.file("b.tsv"), 600));
}

TEST(GeeseFrameLog, NoPathOrAnUnwritableOneLogsNothing) {
  testing::TempFolder folder;
  // Both an empty path and a file in a folder that does not exist are tried.
  for (const std::string& path : {std::string{}, folder.file("missing/g.tsv")}) {
    SCOPED_TRACE(path);
    GeeseWorld world(1);
    GeeseFrameLog log;
    ::testing::internal::CaptureStderr();
    log.write("GeeseEffect 1.0", path.c_str(), 1, GeeseHeard{}, world);
    // A second write with a path that could be written must still not open a file.
    log.write("GeeseEffect 1.0", folder.file("g.tsv").c_str(), 1, GeeseHeard{}, world);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(log.open());
    EXPECT_FALSE(testing::exists(folder.file("g.tsv"))) << "the variable is read only once";
    // An empty path says nothing, while a path that fails is reported on one line.
    EXPECT_EQ(said, path.empty() ? "" : "GeeseEffect 1.0: LUM_GEESE_LOG names " + path +
                                            ", which could not be written; nothing is logged.\n");
  }
}

}  // namespace
}  // namespace lum
