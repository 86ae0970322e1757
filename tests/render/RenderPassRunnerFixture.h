#pragma once
// Passes drawn for real on the software device: targets and pipelines from the scope tests' shaders, frames
// recorded through the frame's passes, submitted and waited for, and the pixels they leave.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"

namespace lum::testing {

class PassTest : public DeviceTest {
 protected:
  std::shared_ptr<RenderTarget> target(std::uint32_t width, std::uint32_t height, PixelFormat format,
                                       const std::function<void(TextureDescription&)>& adjust = {}) {
    TextureDescription description = describePicture(width, height, format);
    if (adjust) adjust(description);
    auto made = device().createRenderTarget(description);
    EXPECT_TRUE(made) << "a target of " << pixelFormatName(format);
    return made;
  }

  std::shared_ptr<Pipeline> pipeline(const char* fragment, PixelFormat colour = PixelFormat::RGBA8Unorm,
                                     const char* vertex = "scopesFullscreenVertex") {
    auto made = device().createPipeline(vertex, fragment, colour, false, false, false, false, 1);
    EXPECT_TRUE(made) << vertex << "/" << fragment;
    return made;
  }

  // Records `work` into a frame of its own, submits it and waits for it; answers the frame's notes.
  std::vector<std::string> runFrame(const std::function<void(FramePasses&)>& work) {
    auto frame = device().newFrame();
    EXPECT_TRUE(frame);
    if (!frame) return {};
    std::vector<const RenderTarget*> screenReads;
    {
      auto passes = vulkan::makeFramePasses(device(), *frame, nullptr, screenReads);
      work(*passes);
    }
    EXPECT_TRUE(frame->submit());
    EXPECT_TRUE(frame->wait());
    return frame->barrierNotes();
  }

  static ColorAttachment cleared(RenderTarget& target, std::array<double, 4> colour) {
    ColorAttachment attachment;
    attachment.target = &target;
    attachment.load = LoadAction::Clear;
    attachment.clearColor = colour;
    return attachment;
  }

  // One pass into one cleared target, drawn by `draw`.
  static void drawPass(FramePasses& passes, RenderTarget& into, std::array<double, 4> clear,
                       const std::function<void(PassScope&)>& draw, const std::string& label = "test",
                       bool readInPlace = false) {
    PassDescription description;
    description.label = label;
    description.colorAttachments.push_back(cleared(into, clear));
    description.colorAttachments.back().readInPlace = readInPlace ? 1 : 0;
    auto scope = passes.renderPass(description);
    ASSERT_TRUE(scope);
    if (draw) draw(*scope);
  }

  // The four bytes of one pixel of an RGBA8 read-back.
  static std::array<int, 4> pixelAt(const PixelsBack& back, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = back.pixels.data() + y * back.rowBytes + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

}  // namespace lum::testing
