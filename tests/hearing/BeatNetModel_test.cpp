/*
 * Checks the BeatNet weights loader from outside: the shipped file's sizes and the tables derived
 * from them, the file length a header implies, the one line written to standard error for each
 * refused, missing or unreadable file, and how trackers share a loaded model. Test files are built
 * by weightsFileBytes from a WeightsSizes, altered where a case needs it, and written into a
 * temporary folder before loading. refusalOf captures standard error around a single load so the
 * exact line can be compared.
 */
#include "hearing/BeatNetModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "hearing/BeatNetTracker.h"
#include "hearing/BeatNetWeightsFile.h"
#include "testing/NamedPipe.h"
#include "testing/TempFolder.h"

namespace {

using lum::testing::WeightsSizes;
using lum::testing::weightsFileBytes;

// The shipped weights are looked for in the build folder, so the tests that use them need the
// built file beside them.
std::string shippedWeights() {
  return lum::testing::buildFolder() + "/beatnet_ballroom.bin";
}

// Loads the file and answers what the loader wrote to standard error.
std::string refusalOf(const std::string& path, bool& loaded) {
  ::testing::internal::CaptureStderr();
  // A null model means the load was refused; the flag goes back through the reference so the
  // caller can check it beside the captured text.
  loaded = lum::loadBeatNetModel(path) != nullptr;
  return ::testing::internal::GetCapturedStderr();
}

TEST(BeatNetModel, ShippedFileLoadsWithItsSizesAndDerivedTables) {
  const auto model = lum::loadBeatNetModel(shippedWeights());
  ASSERT_NE(model, nullptr);
  const lum::BeatNetWeights& w = model->weights;
  EXPECT_EQ(w.frameSize, 1411);
  EXPECT_EQ(w.hop, 441);
  EXPECT_EQ(w.bins, 705);
  EXPECT_EQ(w.bands, 136);
  EXPECT_EQ(w.diffLag, 1);
  EXPECT_EQ(w.states, 1449);
  EXPECT_EQ(w.tempi, 42);
  EXPECT_EQ(w.pooled, 131);
  EXPECT_EQ(w.denseWeights.size(), 150u * 262u);
  // firstState holds each tempo's first state: tempo 0 takes states 0 to 13, and the last tempo's
  // 55 states end at state 1448.
  EXPECT_EQ(model->firstState[0], 0);
  EXPECT_EQ(model->firstState[1], 14);
  EXPECT_EQ(model->firstState[41], 1449 - 55);
  EXPECT_EQ(model->stateTempo.size(), 1449u);
  EXPECT_EQ(model->stateTempo[14], 1);
  // Each of the 42 rows of cumulated ends at index row·42+41 and must reach 1, as running sums of
  // a row that adds to one do.
  for (int row = 0; row < 42; ++row) EXPECT_NEAR(model->cumulated[std::size_t(row * 42 + 41)], 1.0, 1e-5);
  // paddedBins is 712, seven more than the 705 bins, and both block tables are laid out as one row
  // of paddedBins entries per sample j.
  const std::size_t k = 700, j = 31, bins = std::size_t(model->paddedBins);
  EXPECT_EQ(bins, 712u);
  // k·j is reduced modulo the frame size before the angle is formed: 700·31 = 21700, and 21700 mod
  // 1411 = 535, so the expected angle is 2π·535/1411.
  const double angle = 2 * std::numbers::pi * double((k * j) % 1411) / 1411;
  EXPECT_NEAR(model->blockCosines[j * bins + k], std::cos(angle), 1e-6);
  EXPECT_NEAR(model->blockSines[j * bins + k], std::sin(angle), 1e-6);
  EXPECT_NEAR(model->cosines[500], std::cos(2 * std::numbers::pi * 500 / 1411), 1e-6);
  EXPECT_NEAR(model->sines[500], std::sin(2 * std::numbers::pi * 500 / 1411), 1e-6);
  // A frame lasts hop / rate = 441 / 22050 = 0.02 s.
  EXPECT_DOUBLE_EQ(model->frameSeconds(), 0.02);
}

TEST(BeatNetModel, FileSizeFollowsTheHeaderIn64BitArithmetic) {
  // For the shipped sizes: 36 header bytes, then 4 bytes for each of 1411 window + 705·136
  // filterbank + 22 + 300·131 dense + 150 + 2·181200 recurrent + 453 + 42 periods + 42·42
  // transitions = 501422 values, and 36 + 4·501422 = 2005724.
  EXPECT_EQ(lum::beatNetFileBytes(1411, 705, 136, 42), 2005724u);
  // Sizes whose product passes 32 bits are still counted exactly; ones that pass 63 bits answer 0.
  EXPECT_EQ(lum::beatNetFileBytes(1, 100000, 100000, 1), 36u + 4u * (1 + 10000000000ull + 22 + 300 * 99995 + 150 +
                                                                     2 * (2 * 90000 + 1200) + 453 + 1 + 1));
  EXPECT_EQ(lum::beatNetFileBytes(1, 0x7fffffff, 0x7fffffff, 0x7fffffff), 0u);
}

// Each case alters the default sizes before the bytes are built, then the bytes themselves, and
// names the text expected after the path.
struct Refusal {
  const char* name;
  void (*changeSizes)(WeightsSizes&);
  void (*changeBytes)(std::string&);
  const char* message;
};

void keepSizes(WeightsSizes&) {}
void keepBytes(std::string&) {}

TEST(BeatNetModel, RefusesBrokenFilesWithItsOneLine) {
  const Refusal cases[] = {
      {"wrong magic", keepSizes, [](std::string& b) { b[3] = '2'; }, " is not BeatNet's file"},
      {"header cut short", keepSizes, [](std::string& b) { b.resize(30); }, " is not BeatNet's file"},
      {"other rate", [](WeightsSizes& s) { s.sampleRate = 44100; }, keepBytes,
       " is for 44100 samples a second, not 22050"},
      {"one byte longer", keepSizes, [](std::string& b) { b.push_back('\0'); }, " is short or long for its own sizes"},
      {"one value shorter", keepSizes, [](std::string& b) { b.resize(b.size() - 4); },
       " is short or long for its own sizes"},
      {"five bands", [](WeightsSizes& s) { s.bands = 5; }, keepBytes, " is short or long for its own sizes"},
      {"no hop", [](WeightsSizes& s) { s.hop = 0; }, keepBytes, " is short or long for its own sizes"},
      {"negative bins", [](WeightsSizes& s) { s.bins = -8; }, keepBytes, " is short or long for its own sizes"},
      {"one state",
       [](WeightsSizes& s) {
         // These sizes still agree with the bytes written for them, yet the same line is expected,
         // so that line also covers sizes the loader will not take.
         s.states = 1;
         s.tempi = 1;
         s.periods = {1};
       },
       keepBytes, " is short or long for its own sizes"},
      {"period of zero", [](WeightsSizes& s) { s.periods = {0, 5, 4}; }, keepBytes,
       " is short or long for its own sizes"},
      {"sizes past the file", keepSizes,
       [](std::string& b) {
         // Bins and bands sit at byte offsets 16 and 20, after the four-byte magic and the rate,
         // frame size and hop words; their product far exceeds the file.
         const std::int32_t huge = 0x7fffffff;
         std::memcpy(b.data() + 16, &huge, 4);  // bins
         std::memcpy(b.data() + 20, &huge, 4);  // bands
       },
       " is short or long for its own sizes"},
      {"hop of one sample", [](WeightsSizes& s) { s.hop = 1; }, keepBytes,
       "'s hop of 1 samples or difference lag of 1 frames is outside what the tracker can use with its frame of 256 "
       "samples"},
      {"hop past the frame", [](WeightsSizes& s) { s.hop = 257; }, keepBytes,
       "'s hop of 257 samples or difference lag of 1 frames is outside what the tracker can use with its frame of "
       "256 samples"},
      {"lag past the frame", [](WeightsSizes& s) { s.diffLag = 0x7fffffff; }, keepBytes,
       "'s hop of 128 samples or difference lag of 2147483647 frames is outside what the tracker can use with its "
       "frame of 256 samples"},
      {"tempi over the states", [](WeightsSizes& s) { s.states = 10; }, keepBytes,
       "'s tempi do not add up to its states"},
      {"tempi under the states", [](WeightsSizes& s) { s.states = 8; }, keepBytes,
       "'s tempi do not add up to its states"},
  };
  lum::testing::TempFolder folder;
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    WeightsSizes sizes;
    c.changeSizes(sizes);
    std::string bytes = weightsFileBytes(sizes);
    c.changeBytes(bytes);
    const std::string path = folder.file("weights.bin");
    lum::testing::writeFile(path, bytes);
    bool loaded = true;
    const std::string written = refusalOf(path, loaded);
    EXPECT_FALSE(loaded);
    // Exactly one line is expected: the prefix, the path, the case's words and a newline, with
    // nothing else written.
    EXPECT_EQ(written, "BeatNet: " + path + c.message + "\n");
  }
}

TEST(BeatNetModel, AMissingFileIsSaidToBeMissing) {
  lum::testing::TempFolder folder;
  bool loaded = true;
  const std::string path = folder.file("absent.bin");
  EXPECT_EQ(refusalOf(path, loaded), "BeatNet: " + path + " is missing\n");
  EXPECT_FALSE(loaded);
}

// A named pipe or a folder in the weights' place is not read, and the line says why in the reader's own words.
TEST(BeatNetModel, WhatCannotBeReadIsSaidWithTheReadersReason) {
  lum::testing::TempFolder folder;
  const std::string pipe = folder.file("pipe.bin");
  ASSERT_TRUE(lum::testing::makeNamedPipe(pipe));
  const std::string inside = folder.file("folder.bin");
  std::filesystem::create_directory(inside);
  bool loaded = true;
  // Both paths that are not regular files give the same reason in parentheses.
  EXPECT_EQ(refusalOf(pipe, loaded), "BeatNet: " + pipe + " could not be read (not a regular file)\n");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(refusalOf(inside, loaded), "BeatNet: " + inside + " could not be read (not a regular file)\n");
}

TEST(BeatNetModel, SmallTempoModelLoads) {
  lum::testing::TempFolder folder;
  const std::string path = folder.file("small.bin");
  // The defaults describe three tempi with periods 2, 3 and 4: firstState is their running start
  // 0, 2, 5, each state is tagged with its tempo, and with every transition 1/3 the second running
  // sum is 2/3.
  lum::testing::writeFile(path, weightsFileBytes(WeightsSizes{}));
  const auto model = lum::loadBeatNetModel(path);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->firstState, (std::vector<std::int32_t>{0, 2, 5}));
  EXPECT_EQ(model->stateTempo, (std::vector<std::int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_FLOAT_EQ(model->cumulated[1], 2.0f / 3);
}

TEST(BeatNetModel, TrackersLoadingTheSameFileShareTheirTables) {
  lum::testing::TempFolder folder;
  const std::string path = folder.file("shared.bin");
  // The trailing argument seeds the float contents, so seeds 1 and 2 give files of equal size but
  // different values.
  lum::testing::writeFile(path, weightsFileBytes(WeightsSizes{}, 1));
  lum::BeatNetTracker first, second;
  ASSERT_TRUE(first.load(path));
  ASSERT_TRUE(second.load(path));
  // Equal pointers show the second tracker reused the first tracker's model instead of building
  // its own.
  EXPECT_EQ(first.model(), second.model());

  // A file that changed since is read as it is now.
  lum::testing::writeFile(path, weightsFileBytes(WeightsSizes{}, 2));
  lum::BeatNetTracker third;
  ASSERT_TRUE(third.load(path));
  EXPECT_NE(third.model(), first.model());
  EXPECT_NE(third.model()->weights.window, first.model()->weights.window);
}

TEST(BeatNetModel, ARefusedLoadLeavesTheTrackerUnloadedAndDeaf) {
  lum::testing::TempFolder folder;
  lum::BeatNetTracker tracker;
  const std::string good = folder.file("good.bin");
  lum::testing::writeFile(good, weightsFileBytes(WeightsSizes{}));
  ASSERT_TRUE(tracker.load(good));
  ::testing::internal::CaptureStderr();
  // The refusal's line is captured and thrown away so it does not appear in the test output.
  EXPECT_FALSE(tracker.load(folder.file("absent.bin")));
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(tracker.loaded());
  // A second of constant sound at 22050 Hz would give frames to a loaded tracker; here none are
  // made and no time is counted.
  const std::vector<float> sound(22050, 0.5f);
  tracker.feed(sound, 22050, 1);
  EXPECT_EQ(tracker.frames(), 0);
  EXPECT_EQ(tracker.secondsTakenIn(), 0);
}

}  // namespace
