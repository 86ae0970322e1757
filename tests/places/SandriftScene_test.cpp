#include "places/vol2/SandriftScene.h"

#include <gtest/gtest.h>

#include "places/common/MadeSize.h"

namespace lum {
namespace {

TEST(SandriftScene, TheSheetsAndSkyPicturesComeToTheBytesTheLogLineReports) {
  const std::uint32_t levels[4] = {12, 12, 12, 11};
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < kSandriftSheets.size(); ++i) {
    EXPECT_EQ(sandriftLevels(kSandriftSheets[i]), levels[i]) << "sheet " << i;
    bytes += sandriftSheetBytes(kSandriftSheets[i]);
  }
  EXPECT_EQ(bytes + kSandriftSkyPictureBytes, 306883088u);
  EXPECT_EQ((bytes + kSandriftSkyPictureBytes) / 1048576, 292u) << "logged as 293 MB, rounded";
}

TEST(SandriftScene, SheetsLieAroundTheViewpointAndSlideWithItsTravel) {
  SandriftScene scene = SandriftScene::from({}, 0.0f);
  // Row 0 lies on a whole cell at most one cell below the sheet's offset less half its rows.
  const float origin = sandriftZOrigin(kSandriftSheets[0], scene);
  EXPECT_LE(origin, 0.6f - 2.048f + 1e-5f);
  EXPECT_GE(origin, 0.6f - 2.048f - 0.002f - 1e-5f);
  EXPECT_EQ(sandriftStartColumn(kSandriftSheets[3], scene), -1002) << "floor((-cos 12° × 200 - 204.8) / 0.4)";
  // At a quarter of a unit a second the finest sheet moves about two columns a frame at 60 frames a second and
  // the coarsest one column every 1.6 s.
  struct Case {
    std::size_t sheet;
    float seconds;
    std::int32_t columns;
  };
  for (const Case& c : {Case{0, 1.0f / 60, 2}, Case{3, 1.6f, 1}, Case{3, 16.0f, 10}}) {
    const std::int32_t before = sandriftStartColumn(kSandriftSheets[c.sheet], scene);
    SandriftScene later = scene;
    later.clock += c.seconds;
    EXPECT_NEAR(before - sandriftStartColumn(kSandriftSheets[c.sheet], later), c.columns, 1)
        << "sheet " << c.sheet << " after " << c.seconds << " s";
  }
}

TEST(SandriftScene, MadeSizesKeepToThePixelBudget) {
  struct Case {
    std::uint32_t width, height;
    double budget;
    std::uint32_t madeWidth, madeHeight;
  };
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
