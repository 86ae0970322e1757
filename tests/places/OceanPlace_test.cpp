// What the Sea works out on the processor around its passes: the drawing size capped at about 3.7 million
// pixels, and this frame's instances grouped by shape for one instanced draw a shape.
#include <gtest/gtest.h>

#include <vector>

#include "places/common/DrawingSize.h"
#include "places/vol2/OceanPasses.h"

namespace lum {
namespace {

TEST(OceanPlace, TheDrawingSizeStaysUnderAboutThreePointSevenMillionPixelsAndAtLeastSixteen) {
  struct Case {
    std::uint32_t width, height, drawWidth, drawHeight;
  };
  const Case cases[] = {
      {3840, 2160, 2565, 1443}, {10, 10, 16, 16}, {1280, 720, 1280, 720}, {2560, 1440, 2560, 1440},
      {0, 0, 16, 16},           {40000, 5, 40000, 16},
  };
  for (const Case& c : cases) {
    const PixelSize size = cappedDrawingSize(c.width, c.height);
    EXPECT_EQ(size.width, c.drawWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.drawHeight) << c.width << "x" << c.height;
  }
}

OceanInstance withShape(float shape, float tag) {
  OceanInstance instance;
  instance.shape = shape;
  instance.size = tag;
  return instance;
}

TEST(OceanPlace, InstancesAreGroupedByShapeInTheirOrderUpToTheCap) {
  const std::vector<OceanInstance> given = {withShape(3, 1), withShape(0, 2), withShape(2.2f, 3), withShape(0, 4),
                                            withShape(3, 5), withShape(1.6f, 6)};
  std::vector<OceanInstance> sorted;
  const ShapeRuns runs = sortInstancesByShape(given, sorted, 48);
  ASSERT_EQ(sorted.size(), given.size());
  const float order[] = {2, 4, 3, 6, 1, 5};  // fish, fish, orca (2.2), orca (1.6 rounds to 2), birds
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i].size, order[i]) << i;
  EXPECT_EQ(runs.first, (std::array<std::uint32_t, 5>{0, 2, 2, 4, 6}));
  EXPECT_EQ(runs.count, (std::array<std::uint32_t, 5>{2, 0, 2, 2, 0}));

  const std::vector<OceanInstance> many(60, withShape(1, 0));
  const ShapeRuns capped = sortInstancesByShape(many, sorted, 48);
  EXPECT_EQ(sorted.size(), 48u);
  EXPECT_EQ(capped.count[1], 48u);
  EXPECT_EQ(capped.first[4], 48u);
}

}  // namespace
}  // namespace lum
