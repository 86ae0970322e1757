// What every busy box shares: the view frame at the head of each block, the loudness the toys hear, the seed
// mixer and the frame log's refusal of a file it cannot write.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "places/common/BusyBoxFrame.h"
#include "places/vol7/BusyFrameLog.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

// The view is at least 4/3 wide and 1 tall, stretched along whichever side the aspect makes
// longer, and pixel is twice its height over the rows: aspect 2/3 at 1200 rows gives height 4/3 ÷
// 2/3 = 2 and pixel 4/1200.
TEST(BusyBoxFrame, TheViewFrameFitsAFourByThreeStage) {
  struct Case {
    float aspect;
    std::uint32_t height;
    BusyView view;
  };
  const Case cases[] = {
      {800.0f / 1200.0f, 1200, {1.3333334f, 2.0f, 4.0f / 1200.0f}},
      {1920.0f / 1080.0f, 1080, {1.7777778f, 1.0f, 2.0f / 1080.0f}},
      {4.0f / 3.0f, 720, {4.0f / 3.0f, 1.0f, 2.0f / 720.0f}},
      {1.0f, 1000, {4.0f / 3.0f, 4.0f / 3.0f, 8.0f / 3000.0f}},
      {0.0f, 0, {4.0f / 3.0f, 4.0f / 3.0f, 8.0f / 3.0f}},  // no aspect counts as square, no height as one pixel
  };
  for (const Case& c : cases) {
    const BusyView view = busyView(c.aspect, c.height);
    EXPECT_NEAR(view.width, c.view.width, 1e-5) << c.aspect;
    EXPECT_NEAR(view.height, c.view.height, 1e-6) << c.aspect;
    EXPECT_NEAR(view.pixel, c.view.pixel, 1e-8) << c.aspect;
  }
}

// Loudness is three times the root mean square, with every sample counted but non-finite ones
// adding nothing: four 0.1s and an infinity give 3·√(0.04/5), and ±0.5 would give 1.5, so it is
// held at 1.
TEST(BusyBoxFrame, LoudnessCountsEverySampleButOnlyFiniteOnesAddToIt) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> samples;
    float loudness;
  };
  const Case cases[] = {
      {{}, 0.0f},
      {{0.1f, 0.1f, inf, 0.1f, 0.1f}, float(3 * std::sqrt(0.04 / 5))},
      {{nan, 0.2f}, float(3 * std::sqrt(0.04 / 2))},
      {{0.5f, -0.5f}, 1.0f},  // held at 1
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(busyLoudness(c.samples), c.loudness, 1e-5) << c.samples.size();
  }
}

// Exact outputs pin the mixing, so a change to any of its steps shows here.
TEST(BusyBoxFrame, TheMurmurFinaliserMatchesItsKnownValues) {
  EXPECT_EQ(murmurFinal(0), 0u);
  EXPECT_EQ(murmurFinal(1), 0x514e28b7u);
}

TEST(BusyBoxFrame, ALogNamingAMissingFolderIsReportedOnceAndWritesNothing) {
  testing::ScopedEnvironment environment;
  // A file in a folder that does not exist cannot be opened, so open fails.
  environment.set("LUM_BUSYTEST_LOG", "/nonexistent-folder-of-the-test/log.tsv");
  BusyFrameLog log;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(log.open("ToyEffect 1.0", "LUM_BUSYTEST_LOG", "toy", 7, "frame"));
  // A second failed open prints nothing more, so stderr holds just the one line below.
  EXPECT_FALSE(log.open("ToyEffect 1.0", "LUM_BUSYTEST_LOG", "toy", 7, "frame"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ToyEffect 1.0: LUM_BUSYTEST_LOG names /nonexistent-folder-of-the-test/log.tsv, which could not be "
            "written; nothing is logged.\n");
  EXPECT_EQ(log.file(), nullptr);
}

TEST(BusyBoxFrame, ALogStartsWithItsSeedAndColumnsThenOneNumberedRowAFrame) {
  testing::TempFolder folder;
  const std::string path = folder.file("toy.tsv");
  testing::ScopedEnvironment environment;
  environment.set("LUM_BUSYTEST_LOG", path);
  {
    // The log goes out of scope before the file is read back, so its rows are written by then.
    BusyFrameLog log;
    // The first line carries the seed given here, and the next holds the column names as passed.
    ASSERT_TRUE(log.open("ToyEffect 1.0", "LUM_BUSYTEST_LOG", "toy", 2415085369u, "frame\tseconds"));
    for (int row = 0; row < 3; ++row) {
      // Each startRow writes the row's number and adds 0.5 s to a running time, returning 0.5, 1.0
      // and 1.5 in turn.
      const double seconds = log.startRow(0.5);
      std::fprintf(log.file(), "\t%.6f", seconds);
      log.endRow();
    }
  }
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(),
            "# toy frame log\tseed\t2415085369\nframe\tseconds\n0\t0.500000\n1\t1.000000\n2\t1.500000\n");
}

}  // namespace
}  // namespace lum
