// Pipelines drawn for real and read back: the settings reach the picture (a specialised constant, blending, the
// channels a described pipeline writes), pipelines made together on pool threads draw as ones built alone, a pass's load and store bytes outside their names fall back to keeping
// and discarding, and a tessellated draw runs the program's own patch stages, which read each patch's half-float
// levels.
#include <algorithm>
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PipelinesAtOnce.h"
#include "render/vulkan/PipelineBuilder.h"
#include "render/vulkan/PipelineMaking.h"
#include "render/vulkan/RenderPassRunner.h"

namespace lum {
namespace {

using vulkan::detail::makePipelineTimed;

constexpr std::uint32_t kSide = 8;

class PipelineDrawsTest : public testing::DeviceTest {
 protected:
  // Clears a target to blue in one pass, draws with the pipeline in a second pass opened with `secondLoad` (its
  // clear colour green), and reads back the centre and a corner.
  std::vector<std::uint8_t> draw(const std::shared_ptr<Pipeline>& pipeline,
                                 const std::function<void(PassScope&)>& record,
                                 LoadAction secondLoad = LoadAction::Load) {
    auto picture = device().createRenderTarget(describePicture(kSide, kSide, PixelFormat::RGBA8Unorm));
    EXPECT_TRUE(picture);
    std::shared_ptr<PixelsBack> centre, corner;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "a test draw";
      pass.colorAttachments.push_back({picture.get(), LoadAction::Clear, StoreAction::Store, {0.0, 0.0, 1.0, 1.0}});
      passes.renderPass(pass).reset();
      pass.colorAttachments[0].load = secondLoad;
      pass.colorAttachments[0].clearColor = {0.0, 1.0, 0.0, 1.0};
      auto scope = passes.renderPass(pass);
      scope->setPipeline(pipeline);
      record(*scope);
      scope.reset();
      centre = passes.readBack(*picture, PixelRect{kSide / 2, kSide / 2, 1, 1});
      corner = passes.readBack(*picture, PixelRect{0, 0, 1, 1});
    }));
    EXPECT_TRUE(centre && centre->ready && corner && corner->ready);
    std::vector<std::uint8_t> both = centre->pixels;
    both.insert(both.end(), corner->pixels.begin(), corner->pixels.end());
    return both;
  }
};

TEST_F(PipelineDrawsTest, ASpecialisedConstantAndBlendingReachThePicture) {
  PipelineSettings settings;
  settings.colors = {PixelFormat::RGBA8Unorm};
  auto plain = makePipelineTimed(device(), "testTriangleVertex", "testSolidFragment", settings);
  settings.constants = {{7, 1, 0x3F000000}};  // testRed = 0.5
  auto half = makePipelineTimed(device(), "testTriangleVertex", "testSolidFragment", settings);
  settings.constants.clear();
  settings.blend = settings.additive = true;
  auto added = makePipelineTimed(device(), "testTriangleVertex", "testSolidFragment", settings);
  ASSERT_TRUE(plain && half && added);
  auto triangle = [](PassScope& scope) { scope.drawTriangles(3, 0); };
  EXPECT_EQ(draw(plain, triangle), (std::vector<std::uint8_t>{255, 128, 64, 255, 0, 0, 255, 255}));
  EXPECT_EQ(draw(half, triangle), (std::vector<std::uint8_t>{128, 128, 64, 255, 0, 0, 255, 255}));
  EXPECT_EQ(draw(added, triangle), (std::vector<std::uint8_t>{255, 128, 255, 255, 0, 0, 255, 255}));
}

// Made together on pool threads, each pipeline draws what the same recipe built alone on this thread draws.
TEST_F(PipelineDrawsTest, PipelinesMadeAtOnceDrawAsOnesBuiltAlone) {
  const std::vector<PipelineAsked> asked = {
      {"testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, 0, 0},
      {"testTriangleVertex", "testSecondSolidFragment", PixelFormat::RGBA8Unorm, 0, 0},
      {"testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm, 0, 1},
      {"testTriangleVertex", "testSecondSolidFragment", PixelFormat::RGBA8Unorm, 0, 1},
  };
  const auto together = pipelinesAtOnce(device(), asked);
  ASSERT_EQ(together.size(), asked.size());
  auto triangle = [](PassScope& scope) { scope.drawTriangles(3, 0); };
  for (std::size_t i = 0; i < asked.size(); ++i) {
    PipelineSettings settings;
    settings.colors = {asked[i].colour};
    settings.blend = asked[i].blend != 0;
    const auto alone = vulkan::detail::buildGraphicsPipeline(device(), asked[i].vertex, asked[i].fragment, settings);
    ASSERT_TRUE(together[i] && alone) << i;
    EXPECT_NE(together[i], alone) << i;
    EXPECT_EQ(draw(together[i], triangle), draw(alone, triangle)) << asked[i].fragment << " blend " << int(asked[i].blend);
  }
  EXPECT_EQ(draw(together[0], triangle), (std::vector<std::uint8_t>{255, 128, 64, 255, 0, 0, 255, 255}));
  EXPECT_NE(draw(together[1], triangle), draw(together[0], triangle));
}

TEST_F(PipelineDrawsTest, ADescribedPipelineWritesTheChannelsItsMasksNameAndTheRestWhole) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> masks;
    std::vector<std::uint8_t> seen;  // centre, then a corner the triangle misses
  };
  const std::vector<Case> cases{
      {"no masks: the one target is written whole", {}, {255, 128, 64, 255, 0, 0, 255, 255}},
      {"red alone", {1}, {255, 0, 255, 255, 0, 0, 255, 255}},
      {"nothing", {0}, {0, 0, 255, 255, 0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineDescription description;
    description.vertex = "testTriangleVertex";
    description.fragment = "testSolidFragment";
    description.colors = {PixelFormat::RGBA8Unorm};
    description.writeMasks = c.masks;
    auto pipeline = device().createDescribedPipeline(description);
    ASSERT_TRUE(pipeline) << said();
    EXPECT_EQ(draw(pipeline, [](PassScope& scope) { scope.drawTriangles(3, 0); }), c.seen);
  }
}

TEST_F(PipelineDrawsTest, LoadAndStoreBytesOutsideTheirNamesKeepAndDiscard) {
  PipelineSettings settings;
  settings.colors = {PixelFormat::RGBA8Unorm};
  auto plain = makePipelineTimed(device(), "testTriangleVertex", "testSolidFragment", settings);
  ASSERT_TRUE(plain);
  const auto nothing = [](PassScope&) {};
  // The first pass clears to blue; the second clears to green only when its load byte means clearing.
  EXPECT_EQ(draw(plain, nothing, static_cast<LoadAction>(7)), (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 255}))
      << "a load byte of 7 keeps what the target holds";
  EXPECT_EQ(draw(plain, nothing, LoadAction::Clear), (std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255}));
  EXPECT_EQ(vulkan::detail::storeOp(2), VK_ATTACHMENT_STORE_OP_DONT_CARE);
  EXPECT_EQ(vulkan::detail::storeOp(0), VK_ATTACHMENT_STORE_OP_STORE);
}

TEST_F(PipelineDrawsTest, APatchIsCutByTheLevelsItsBufferHolds) {
  if (!state().facts.tessellation) GTEST_SKIP() << "these graphics do not tessellate";
  auto patches = device().createTessellationPipeline("testPatchVertex", "testSolidFragment", PixelFormat::RGBA8Unorm,
                                                     false, 4, false);
  ASSERT_TRUE(patches) << onlyRefusal();
  // Six half floats a patch: outer 0 to 3, inner 0 and 1; 1.0 is 0x3C00, and 100.0 is lowered to the ceiling.
  const std::uint16_t ones[6] = {0x3C00, 0x3C00, 0x5640, 0x3C00, 0x3C00, 0x3C00};
  const std::uint16_t zeros[6] = {0, 0, 0, 0, 0, 0};
  auto drawPatch = [&](const std::uint16_t* levels) {
    auto factors = device().createBuffer(levels, 12);
    return draw(patches, [&](PassScope& scope) {
      scope.setTessellationFactorBuffer(factors);
      scope.drawQuadPatches(1, 0);
    });
  };
  EXPECT_EQ(drawPatch(ones), (std::vector<std::uint8_t>{255, 128, 64, 255, 255, 128, 64, 255}));
  EXPECT_EQ(drawPatch(zeros), (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 255}))
      << "an outer level of 0 culls the patch";

  // A draw from a first patch reads that patch's levels, not the buffer's first: patch 0 is culled, patch 1 cut.
  std::uint16_t both[12];
  std::copy(zeros, zeros + 6, both);
  std::copy(ones, ones + 6, both + 6);
  auto pair = device().createBuffer(both, sizeof both);
  const auto drawFrom = [&](std::uint32_t first) {
    return draw(patches, [&](PassScope& scope) {
      scope.setTessellationFactorBuffer(pair);
      scope.drawQuadPatches(1, first);
    });
  };
  EXPECT_EQ(drawFrom(1), drawPatch(ones)) << "the second patch is drawn by its own levels";
  EXPECT_EQ(drawFrom(0), drawPatch(zeros)) << "the first patch alone stays culled";
}

}  // namespace
}  // namespace lum
