// Two festive paintings' own scenes traced small on the software graphics through their shipped framings, every
// light at once, and read back where a feature belongs: the calendar's door openings show niches lit warm from
// within, brighter than the plaster between them, and the workshop's windows show the green of the northern lights
// where its wall beside them shows none.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "painting/PaintingParameters.h"
#include "painting/ThingPlace.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/ShippedFraming.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 90;

struct TraceBlock {
  std::array<float, 32> header{};
  PaintingParameters scene;
};

class FestiveScenesTest : public DeviceTest {
 protected:
  // One pass of `rays` rays a pixel of the painting's trace fragment, every light traced, as linear light.
  std::vector<float> trace(const char* fragment, const Framing& framing, int rays) {
    TraceBlock block;
    paintingParameters(block.scene, framing, -1.0f, namedGroupCount(framing));
    block.header[0] = static_cast<float>(kWidth) / kHeight;
    block.header[1] = 1, block.header[2] = 1, block.header[5] = static_cast<float>(rays);
    block.header[6] = kWidth, block.header[7] = kHeight;
    const std::shared_ptr<RenderTarget> film =
        device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    std::shared_ptr<Pipeline> pipeline =
        device().createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
    EXPECT_TRUE(pipeline && film) << fragment << ": " << said();
    if (!pipeline || !film) return {};
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = fragment;
      ColorAttachment colour;
      colour.target = film.get();
      colour.load = LoadAction::Clear;
      colour.readInPlace = 1;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      scope->setUniforms(&block, sizeof block);
      scope->drawFullscreenTriangle();
    }));
    return readHalves(*film);
  }

  // The mean light of the 3 by 3 pixels round a picture point (fractions, y down).
  static std::array<float, 3> around(const std::vector<float>& picture, const SeenPoint& at) {
    const int cx = static_cast<int>(at.x * kWidth), cy = static_cast<int>(at.y * kHeight);
    std::array<float, 3> sum{};
    for (int y = cy - 1; y <= cy + 1; ++y) {
      for (int x = cx - 1; x <= cx + 1; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        for (int c = 0; c < 3; ++c) sum[c] += picture[i + c] / 9.0f;
      }
    }
    return sum;
  }
  static float luminance(const std::array<float, 3>& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
  static float aspect() { return static_cast<float>(kWidth) / kHeight; }
};

TEST_F(FestiveScenesTest, TheCalendarsDoorOpeningsShowNichesLitFromWithin) {
  const Framing framing = shippedFraming("advent");
  const std::vector<float> picture = trace("adventTraceFragment", framing, 12);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  const FramingThing& house = framing.things[2];
  const float face = house.z + 0.5f * house.depth;
  const float cellWidth = 0.84f * house.width / 6, cellHeight = (house.height - 1.4f) / 4;
  const float left = house.x - 0.42f * house.width;
  for (const std::array<int, 2> cell : {std::array<int, 2>{1, 0}, {4, 1}, {2, 3}}) {
    SCOPED_TRACE("column " + std::to_string(cell[0]) + ", row " + std::to_string(cell[1]));
    const float y = 0.9f + cellHeight * (static_cast<float>(cell[1]) + 0.6f);
    const float middle = left + cellWidth * (static_cast<float>(cell[0]) + 0.5f);
    const float between = left + cellWidth * static_cast<float>(cell[0] + 1);
    const std::array<float, 3> niche = around(picture, seenPoint(framing, {middle, y, face}, aspect()));
    const std::array<float, 3> plaster = around(picture, seenPoint(framing, {between, y, face}, aspect()));
    EXPECT_GT(luminance(niche), 2.0f * luminance(plaster)) << "the opening is lit from within";
    EXPECT_GT(niche[0], 1.3f * niche[2]) << "and warm";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(FestiveScenesTest, TheWorkshopsWindowsShowTheNorthernLights) {
  const Framing framing = shippedFraming("workshop");
  const std::vector<float> picture = trace("workshopTraceFragment", framing, 8);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  for (int i = 7; i <= 9; ++i) {
    SCOPED_TRACE(framing.thingNames[i]);
    const FramingThing& w = framing.things[i];
    const float y = w.y + 0.72f * w.height;
    const std::array<float, 3> pane = around(picture, seenPoint(framing, {w.x - 0.25f * w.width, y, w.z}, aspect()));
    const std::array<float, 3> wall = around(picture, seenPoint(framing, {w.x + 0.75f * w.width, y, w.z}, aspect()));
    EXPECT_GT(pane[1], 1.5f * pane[0]) << "green above all";
    EXPECT_LT(wall[1], wall[0]) << "where the wall beside it is lamplit, not green";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
