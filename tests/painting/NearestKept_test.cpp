// The kept sizes a painting may start from when it traces at a size nothing was kept at: the folders' names read
// as sizes, the other shapes, files and the traced size itself passed over, the nearest in scale first.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "painting/NearestKept.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

TEST(NearestKeptTest, AFoldersNameIsASizeOnlyWhenItIsDigitsAnXAndDigits) {
  struct Case {
    const char* tag;
    std::optional<RaysSize> size;
  };
  const Case cases[] = {
      {"1280x800", RaysSize{1280, 800, 1}},
      {"64x40", RaysSize{64, 40, 1}},
      {"16384x10240", RaysSize{16384, 10240, 1}},
      {"16385x800", std::nullopt},
      {"0x800", std::nullopt},
      {"1280X800", std::nullopt},
      {"1280x", std::nullopt},
      {"x800", std::nullopt},
      {"1280x800x2", std::nullopt},
      {"-128x80", std::nullopt},
      {"wide", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sizeOfTag(c.tag), c.size) << c.tag;
}

TEST(NearestKeptTest, TheSizesOfTheSameShapeComeNearestInScaleFirst) {
  TempFolder kept;
  for (const char* name : {"1920x1200", "640x400", "1024x640", "1280x800", "1366x854", "4266x1200", "notes"}) {
    std::filesystem::create_directories(kept.file(name));
  }
  writeFile(kept.file("1600x1000"), "a file, not a folder of kept pictures");
  const std::vector<RaysSize> sizes = keptSizesNearest(kept.path(), 1280, 800, 8);
  std::vector<std::uint32_t> widths;
  for (const RaysSize& size : sizes) widths.push_back(size.width);
  // 1366 by 854 is 16 by 10 to within a pixel; a fifth smaller is nearer in scale than half as large again.
  EXPECT_EQ(widths, (std::vector<std::uint32_t>{1366, 1024, 1920, 640})) << "not 1280 itself, nor 32 by 9";
  EXPECT_EQ(keptSizesNearest(kept.path(), 1280, 800, 2).size(), 2u);
  EXPECT_TRUE(keptSizesNearest(kept.path() + "/missing", 1280, 800, 8).empty());
  EXPECT_TRUE(keptSizesNearest("", 1280, 800, 8).empty());
}

TEST(NearestKeptTest, AsNearLargerAndSmallerTheLargerComesFirst) {
  TempFolder kept;
  for (const char* name : {"500x250", "2000x1000"}) std::filesystem::create_directories(kept.file(name));
  const std::vector<RaysSize> sizes = keptSizesNearest(kept.path(), 1000, 500, 8);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].width, 2000u);
  EXPECT_EQ(sizes[1].width, 500u);
}

}  // namespace
}  // namespace lum::testing
