/*
 * Draws a fragment function once over a new RGBA32Float target of the given size, inside a
 * blocking runNow frame. It then reads the whole target back and repacks its rows into a tight
 * vector of four floats a texel. Any failure to build, draw or read is reported as a test failure
 * and yields an empty vector.
 */
#include "FloatProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum::testing {

std::vector<float> drawFloats(RenderDevice& device, const char* fragment, std::uint32_t width, std::uint32_t height,
                              const void* uniforms, std::size_t bytes, const std::function<void(PassScope&)>& bind) {
  std::shared_ptr<RenderTarget> into = device.createRenderTarget(describePicture(width, height, PixelFormat::RGBA32Float));
  std::shared_ptr<Pipeline> pipeline =
      device.createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA32Float, false, false, false, false, 1);
  if (!into || !pipeline) {
    ADD_FAILURE() << fragment << " could not be made ready to draw";
    return {};
  }
  std::shared_ptr<PixelsBack> back;
  EXPECT_TRUE(device.runNow([&](FramePasses& passes) {
    PassDescription description;
    description.label = fragment;
    ColorAttachment colour;
    colour.target = into.get();
    colour.load = LoadAction::Clear;
    description.colorAttachments.push_back(colour);
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    ASSERT_TRUE(scope);
    scope->setPipeline(pipeline);
    scope->setUniforms(uniforms, bytes);
    if (bind) bind(*scope);
    scope->drawFullscreenTriangle();
    scope.reset();
    back = passes.readBack(*into, PixelRect{});
  }));
  // Read-back rows may be padded: three texels need only 48 bytes a row, but rowBytes can be
  // larger. So the size check uses rowBytes, and the copy below drops the padding.
  if (!back || back->pixels.size() < std::size_t{back->rowBytes} * height) {
    ADD_FAILURE() << "nothing came back from " << fragment;
    return {};
  }
  std::vector<float> floats(std::size_t{width} * height * 4);
  for (std::uint32_t row = 0; row < height; ++row) {
    std::memcpy(floats.data() + std::size_t{row} * width * 4, back->pixels.data() + std::size_t{row} * back->rowBytes,
                std::size_t{width} * 16);
  }
  return floats;
}

}  // namespace lum::testing
