// The sizes the murmuration settles on the processor: the grid its birds are sorted into, the flock picture, the
// group widths of its dispatches, and what a run may set through its environment.
#include "places/vol2/MurmurRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "places/vol2/MurmurPasses.h"
#include "places/vol2/MurmurSettings.h"
#include "render/Resources.h"

namespace lum {
namespace {

TEST(MurmurGrid, CellsFollowTheRoomAndAreEnlargedUntilTheScanCoversThem) {
  struct Case {
    float aspect;
    std::uint32_t room;
    float radius;
    std::uint32_t columns, rows;
  };
  // The bird radius scales with one over the square root of the room. In each case radius × √room
  // ≈ 2.3238: 0.0042426 × √300000 and 0.0022693 × √1048576 both give it, and so does the lone
  // bird's 2.32379. The aspect-0.5 case keeps the 142 rows and has 510 columns against 906.
  const Case cases[] = {
      {1920.0f / 1080.0f, 300000, 0.0042426f, 906, 142},
      // The first grid, 1,693 by 265, has more cells than two scan levels hold: one enlargement.
      {1920.0f / 1080.0f, 1048576, 0.0022693f, 1129, 177},
      // A tall picture keeps the square flock space of aspect 1.
      {0.5f, 300000, 0.0042426f, 510, 142},
      {1.0f, 1, 2.3237900f, 1, 1},
  };
  for (const Case& c : cases) {
    const MurmurGrid grid = murmurGrid(c.aspect, c.room);
    EXPECT_NEAR(grid.birdRadius, c.radius, 1e-6) << c.room;
    EXPECT_EQ(grid.columns, c.columns) << c.aspect << " " << c.room;
    EXPECT_EQ(grid.rows, c.rows) << c.aspect << " " << c.room;
    // The limit on cells holds for every case, including the one that needed an enlargement.
    EXPECT_LE(std::uint64_t{grid.columns} * grid.rows, MurmurGrid::kMostCells);
  }
  // The cell here is 3.5 bird radii: 0.0042426 × 3.5 ≈ 0.0148492.
  EXPECT_NEAR(murmurGrid(1920.0f / 1080.0f, 300000).cell, 0.0148492f, 1e-6);
}

// Each side is divided and rounded to nearest, with halves going up, and is never less than 1.
// 1921/2 = 960.5 becomes 961, while 640/3 = 213.3 becomes 213. 1/6 and 0/2 are raised to 1.
TEST(MurmurGrid, TheFlockPictureIsTheDrawableDividedWithHalvesRoundedUp) {
  struct Case {
    PixelSize picture;
    std::uint32_t divisor;
    PixelSize flock;
  };
  const Case cases[] = {
      {{1920, 1080}, 2, {960, 540}},
      {{1921, 1081}, 2, {961, 541}},
      {{640, 360}, 3, {213, 120}},
      {{1, 1}, 6, {1, 1}},
      {{0, 0}, 2, {1, 1}},
  };
  for (const Case& c : cases) {
    const PixelSize flock = flockPictureSize(c.picture, c.divisor);
    EXPECT_EQ(flock.width, c.flock.width) << c.picture.width << "/" << c.divisor;
    EXPECT_EQ(flock.height, c.flock.height) << c.picture.height << "/" << c.divisor;
  }
}

// The kernel reports fixed thread numbers, so groupWidth can be checked without a device.
class FixedKernel final : public KernelPipeline {
 public:
  FixedKernel(std::uint32_t width, std::uint32_t most) : width_(width), most_(most) {}
  const std::string& name() const override { return name_; }
  std::uint32_t threadExecutionWidth() const override { return width_; }
  std::uint32_t maxThreadsPerGroup() const override { return most_; }

 private:
  std::string name_ = "fixed";
  std::uint32_t width_, most_;
};

TEST(MurmurPasses, DispatchWidthsAndScanBlocks) {
  struct Case {
    std::uint32_t width, most, group;
  };
  // The group is the largest multiple of the execution width that fits the maximum: 1000 with
  // width 64 gives 15 × 64 = 960. A width of 0 falls back to the maximum, 16. A width of 32 above
  // a maximum of 8 stays 32. A missing kernel gives 1.
  const Case cases[] = {{32, 1024, 1024}, {64, 1000, 960}, {0, 16, 16}, {32, 8, 32}};
  for (const Case& c : cases) {
    const FixedKernel kernel(c.width, c.most);
    EXPECT_EQ(MurmurPasses::groupWidth(&kernel), c.group) << c.width << " " << c.most;
  }
  EXPECT_EQ(MurmurPasses::groupWidth(nullptr), 1u);
  // The most cells the grid allows take 256 scan blocks. One cell takes one block, and 1025 cells
  // already need a second.
  EXPECT_EQ(MurmurPasses::scanBlocks(MurmurGrid::kMostCells), 256u);
  EXPECT_EQ(MurmurPasses::scanBlocks(1), 1u);
  EXPECT_EQ(MurmurPasses::scanBlocks(1025), 2u);
}

TEST(MurmurSettings, CountsAreWholeNumbersInRangeOrRefusedWithTheirMessage) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> birds;
  };
  // Only plain decimal counts from 1 to 1048576 are taken. Zero, counts too large, trailing
  // letters, a sign, a leading space and digits that overflow are all refused.
  const Case cases[] = {{"20000", 20000u}, {"1", 1u},        {"1048576", 1048576u}, {"0", std::nullopt},
                        {"2000000", std::nullopt}, {"12abc", std::nullopt}, {"-5", std::nullopt},
                        {" 7", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(murmurBirdsFrom(c.text), c.birds) << c.text;
    const std::string said = ::testing::internal::GetCapturedStderr();
    // An accepted count prints nothing. A refused one prints one line quoting the text as given.
    if (c.birds) {
      EXPECT_EQ(said, "") << c.text;
    } else {
      EXPECT_EQ(said, std::string("MurmurEffect 1.0: LUM_MURMUR_PARTICLES='") + c.text +
                          "' is not a count between 1 and 1048576, so it is ignored and the tier decides.\n");
    }
  }
  // The empty text is read as unset and gives no count.
  EXPECT_EQ(murmurBirdsFrom(""), std::nullopt) << "unset";
}

// Coverage takes 2 to 6 and announces the value taken. Anything else, including 1, 7, the fraction
// 2.5 and text, falls back to 2.
TEST(MurmurSettings, CoverageAndStepRateSayWhatTheyTakeOrRefuse) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(murmurCoverageFrom("3"), 3u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MurmurEffect: the flock is drawn at a 3 of the drawable each way (LUM_MURMUR_COVERAGE).\n");
  for (const char* refused : {"1", "7", "2.5", "x"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(murmurCoverageFrom(refused), std::nullopt) << refused;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("MurmurEffect: LUM_MURMUR_COVERAGE='") + refused + "' is not 2 to 6; using 2.\n");
  }
  struct Case {
    const char* text;
    std::optional<double> hz;
  };
  // The step rate takes 5 to 240 Hz, fractions included. A unit suffix, nan, and values just
  // outside the range fall back to 30 Hz. The check looks only for the fragment each outcome
  // prints.
  const Case rates[] = {{"5", 5.0}, {"240", 240.0}, {"59.5", 59.5}, {"4.9", std::nullopt}, {"241", std::nullopt},
                        {"30Hz", std::nullopt}, {"nan", std::nullopt}};
  for (const Case& c : rates) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(murmurStepHzFrom(c.text), c.hz) << c.text;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.hz ? "(LUM_MURMUR_STEP_HZ)" : "is not 5 to 240 Hz; using 30 Hz."), std::string::npos)
        << said;
  }
}

}  // namespace
}  // namespace lum
