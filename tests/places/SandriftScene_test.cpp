/*
 * Checks the sandrift scene's pure helpers against hand-worked numbers: how many levels and bytes
 * the sheets take, where each sheet sits around the viewpoint, how a sheet's start column slides
 * as the clock runs, which columns a slide uncovers, which cells a mark covers, how a region
 * shrinks through the smaller levels, and the made size allowed by a pixel budget. No state
 * carries from one test to the next; each builds its scene or region from fixed inputs.
 */
#include "places/vol2/SandriftScene.h"

#include <gtest/gtest.h>

#include "places/common/MadeSize.h"

namespace lum {
namespace {

TEST(SandriftScene, TheSheetsAndSkyPicturesComeToTheBytesTheLogLineReports) {
  // One expected level count per sheet, so the loop below only holds while there are at most four
  // sheets.
  const std::uint32_t levels[4] = {12, 12, 12, 11};
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < kSandriftSheets.size(); ++i) {
    EXPECT_EQ(sandriftLevels(kSandriftSheets[i]), levels[i]) << "sheet " << i;
    bytes += sandriftSheetBytes(kSandriftSheets[i]);
  }
  EXPECT_EQ(bytes + kSandriftSkyPictureBytes, 306883088u);
  // 306883088 / 1048576 is about 292.67: integer division drops it to 292, while rounding to the
  // nearest gives the 293 of the log.
  EXPECT_EQ((bytes + kSandriftSkyPictureBytes) / 1048576, 292u) << "logged as 293 MB, rounded";
}

TEST(SandriftScene, SheetsLieAroundTheViewpointAndSlideWithItsTravel) {
  SandriftScene scene = SandriftScene::from({}, 0.0f);
  // Row 0 lies on a whole cell at most one cell below the sheet's offset less half its rows.
  const float origin = sandriftZOrigin(kSandriftSheets[0], scene);
  // Half the finest sheet's rows is 2048 × 0.002 = 2.048, so the origin must fall between -1.450
  // and -1.448, give or take 1e-5.
  EXPECT_LE(origin, 0.6f - 2.048f + 1e-5f);
  EXPECT_GE(origin, 0.6f - 2.048f - 0.002f - 1e-5f);
  // -cos 12° × 200 is about -195.63; less 204.8 gives -400.43, and / 0.4 gives -1001.08, whose
  // floor is -1002.
  EXPECT_EQ(sandriftStartColumn(kSandriftSheets[3], scene), -1002) << "floor((-cos 12° × 200 - 204.8) / 0.4)";
  // At a quarter of a unit a second the finest sheet moves about two columns a frame at 60 frames a second and
  // the coarsest one column every 1.6 s.
  struct Case {
    std::size_t sheet;
    float seconds;
    std::int32_t columns;
  };
  // The start column falls as the clock grows, so before minus after is positive; each expected
  // count may be off by one column either way.
  for (const Case& c : {Case{0, 1.0f / 60, 2}, Case{3, 1.6f, 1}, Case{3, 16.0f, 10}}) {
    const std::int32_t before = sandriftStartColumn(kSandriftSheets[c.sheet], scene);
    // Only the clock moves in the copy, so any change in start column comes from travel alone.
    SandriftScene later = scene;
    later.clock += c.seconds;
    EXPECT_NEAR(before - sandriftStartColumn(kSandriftSheets[c.sheet], later), c.columns, 1)
        << "sheet " << c.sheet << " after " << c.seconds << " s";
  }
}

TEST(SandriftScene, ASlidingSheetBakesOnlyTheColumnsItUncoversAndAtMostItsWidth) {
  struct Case {
    std::int32_t before, after;
    std::int32_t firstColumn;
    std::uint32_t columns;
  };
  const SandriftSheetShape& finest = kSandriftSheets[0];
  // On the finest sheet, 2048 columns wide: 100 to 98 uncovers 98 and 99 on the left; 100 to 103
  // uncovers the window's last three columns, from 103 + 2045 = 2148; jumps wider than the sheet
  // rebake all 2048 from the new start; no move uncovers nothing at 7 + 2048 = 2055.
  for (const Case& c : {Case{100, 98, 98, 2}, Case{100, 103, 103 + 2048 - 3, 3}, Case{0, -5000, -5000, 2048},
                        Case{0, 9000, 9000, 2048}, Case{7, 7, 2055, 0}}) {
    const SandriftRegion exposed = sandriftExposedColumns(finest, c.before, c.after);
    EXPECT_EQ(exposed.firstColumn, c.firstColumn) << c.before << " to " << c.after;
    EXPECT_EQ(exposed.columns, c.columns) << c.before << " to " << c.after;
    EXPECT_EQ(exposed.firstRow, 0);
    EXPECT_EQ(exposed.rows, 2048u);
  }
}

TEST(SandriftScene, AMarkStampsOnlyTheSheetWindowItOverlaps) {
  const SandriftSheetShape& finest = kSandriftSheets[0];  // 2048 cells of 0.002 from column 0: x from 0 to 4.096
  struct Case {
    SandriftMark mark;
    bool stamped;
    SandriftRegion region;
  };
  // The first two values span x and the last two the other axis. The first three marks lie wholly
  // outside the 0 to 4.096 window, so nothing is stamped.
  const Case cases[] = {
      {{-1.0f, -0.5f, 0.5f, 0.6f}, false, {}},
      {{4.2f, 5.0f, 0.5f, 0.6f}, false, {}},
      {{1.0f, 1.1f, 5.0f, 5.5f}, false, {}},
      {{-0.0101f, 0.0101f, 0.001f, 0.0101f}, true, {0, 6, 0, 6}},
      {{4.001f, 4.5f, 4.001f, 4.5f}, true, {2000, 48, 2000, 48}},
  };
  for (const Case& c : cases) {
    // Filled with impossible values, so a stamped case that left the region untouched would fail.
    SandriftRegion region{-1, 0, -1, 0};
    EXPECT_EQ(sandriftMarkRegion(finest, 0, 0.0f, c.mark, region), c.stamped) << "mark from x " << c.mark.x0;
    if (!c.stamped) continue;
    EXPECT_EQ(region.firstColumn, c.region.firstColumn) << "mark from x " << c.mark.x0;
    EXPECT_EQ(region.columns, c.region.columns) << "mark from x " << c.mark.x0;
    EXPECT_EQ(region.firstRow, c.region.firstRow) << "mark from x " << c.mark.x0;
    EXPECT_EQ(region.rows, c.region.rows) << "mark from x " << c.mark.x0;
  }
}

TEST(SandriftScene, ARegionsSmallerLevelsHalveItDownToTheLastRowAndWrapBelowColumnZero) {
  std::array<SandriftRegion, 16> levels{};
  const SandriftSheetShape& coarsest = kSandriftSheets[3];  // 1024 by 512, 11 levels
  // The fields run first column, columns, first row, rows. The 11-level sheet gives 10 smaller
  // levels. At the first, -3 >> 1 = -2, covering three columns, and rows 500 and 12 halve to 250
  // and 6.
  ASSERT_EQ(sandriftLevelRegions(coarsest, {-3, 4, 500, 12}, levels), 10u);
  EXPECT_EQ(levels[0].firstColumn, -2) << "columns halve as arithmetic shifts";
  EXPECT_EQ(levels[0].columns, 3u);
  EXPECT_EQ(levels[0].firstRow, 250);
  EXPECT_EQ(levels[0].rows, 6u);
  EXPECT_EQ(levels[1].firstRow, 125);
  EXPECT_EQ(levels[1].rows, 3u);
  for (std::size_t i = 0; i < 10; ++i) {
    // At level i the rows end inside that level's height; at the last level, 512 >> 10 is 0, and
    // max(2, 1) = 2 leaves room for row 0 only.
    EXPECT_LT(std::uint32_t(levels[i].firstRow) + levels[i].rows, std::max(2u, (512u >> (i + 1)) + 1)) << i;
  }
  EXPECT_EQ(levels[9].firstRow, 0) << "the last level's one row";
  EXPECT_EQ(levels[9].rows, 1u);
  // An arithmetic shift never takes -1 past -1, so the negative start column stays put down to the
  // last level.
  EXPECT_EQ(levels[9].firstColumn, -1);
}

TEST(SandriftScene, MadeSizesKeepToThePixelBudget) {
  struct Case {
    std::uint32_t width, height;
    double budget;
    std::uint32_t madeWidth, madeHeight;
  };
  // Sizes within the budget come back as they are. 3840 × 2160 scales by about 0.72 to 2765 ×
  // 1555, or 4299575 pixels. 1920 × 1080 within a million becomes 1333 × 750. 10 × 5 comes out as
  // 16 × 16.
  for (const Case& c : {Case{1920, 1080, 4300000, 1920, 1080}, Case{2560, 1440, 4300000, 2560, 1440},
                        Case{3840, 2160, 4300000, 2765, 1555}, Case{10, 5, 4300000, 16, 16},
                        Case{1920, 1080, 1000000, 1333, 750}}) {
    const PixelSize made = madeSizeWithin(c.width, c.height, c.budget);
    EXPECT_EQ(made.width, c.madeWidth) << c.width << "x" << c.height << " within " << c.budget;
    EXPECT_EQ(made.height, c.madeHeight) << c.width << "x" << c.height << " within " << c.budget;
  }
}

}  // namespace
}  // namespace lum
