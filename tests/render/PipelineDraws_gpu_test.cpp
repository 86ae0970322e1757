// Pipelines drawn for real and read back: the settings reach the picture (a specialised constant, blending),
// and a tessellated draw runs the program's own patch stages, which read each patch's half-float levels.
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/vulkan/PipelineMaking.h"

namespace lum {
namespace {

using vulkan::detail::makePipelineTimed;

constexpr std::uint32_t kSide = 8;

class PipelineDrawsTest : public testing::DeviceTest {
 protected:
  // Draws with the pipeline into a cleared target and reads back the centre and a corner.
  std::vector<std::uint8_t> draw(const std::shared_ptr<Pipeline>& pipeline,
                                 const std::function<void(PassScope&)>& record) {
    auto picture = device().createRenderTarget(describePicture(kSide, kSide, PixelFormat::RGBA8Unorm));
    EXPECT_TRUE(picture);
    std::shared_ptr<PixelsBack> centre, corner;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "a test draw";
      pass.colorAttachments.push_back({picture.get(), LoadAction::Clear, StoreAction::Store, {0.0, 0.0, 1.0, 1.0}});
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
      scope.drawQuadPatches(1);
    });
  };
  EXPECT_EQ(drawPatch(ones), (std::vector<std::uint8_t>{255, 128, 64, 255, 255, 128, 64, 255}));
  EXPECT_EQ(drawPatch(zeros), (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 255}))
      << "an outer level of 0 culls the patch";
}

}  // namespace
}  // namespace lum
