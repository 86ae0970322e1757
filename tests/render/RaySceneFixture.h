#pragma once
// A software device under the validation layer with the structure maker attached, and the small meshes and
// frames the ray scene tests trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/RayScene.h"
#include "render/vulkan/TracedScene.h"

namespace lum::testing {

class RaySceneTest : public DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    options_.synchronisationChecks = true;
    DeviceTest::SetUp();
    if (!device_) return;
    maker_ = vulkan::makeStructureMaker(device());
    device().attachStructures(maker_.get());
  }
  // The picture and the structure maker hold the device's objects, so they go before it does.
  void TearDown() override {
    if (device_) device().attachStructures(nullptr);
    target_.reset();
    maker_.reset();
    DeviceTest::TearDown();
  }

  std::unique_ptr<vulkan::VulkanRayScene> scene(std::uint64_t capacity) {
    std::string why;
    auto made = vulkan::VulkanRayScene::make(device(), capacity, why);
    EXPECT_TRUE(made) << why;
    return made;
  }

  std::unique_ptr<vulkan::StructureMaker> maker_;
  std::shared_ptr<RenderTarget> target_;
  std::vector<const RenderTarget*> screenReads_;
  std::vector<std::string> notes_;
  // The compute device the frames' kernel passes run on; none unless a test makes one.
  vulkan::ComputeDevice* compute_ = nullptr;

 public:
  // A right triangle of side `side` in the plane z = 0, its right angle at (x, 0).
  static std::vector<RayVertex> triangle(float side, float x = 0.0f) {
    std::vector<RayVertex> vertices(3);
    vertices[0].position = {x, 0.0f, 0.0f};
    vertices[1].position = {x + side, 0.0f, 0.0f};
    vertices[2].position = {x, side, 0.0f};
    return vertices;
  }

 protected:

  // Fills one frame through its passes, submits it and waits; the barrier notes are kept.
  bool runFrame(const std::function<void(FramePasses&)>& fill) {
    std::unique_ptr<vulkan::Frame> frame = device().newFrame();
    {
      std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device(), *frame, compute_, screenReads_);
      if (!passes) return false;
      fill(*passes);
    }
    const bool done = frame->submit() && frame->wait();
    notes_ = frame->barrierNotes();
    return done;
  }

  // Draws one fullscreen triangle of `fragment` into a 64 by 64 picture of four floats and reads it back.
  std::shared_ptr<PixelsBack> trace(FramePasses& passes, const std::string& fragment,
                                    const std::function<void(PassScope&)>& bind) {
    if (!target_) target_ = device().createRenderTarget(describePicture(64, 64, PixelFormat::RGBA32Float));
    auto pipeline = device().createPipeline("raysFullscreenVertex", fragment, PixelFormat::RGBA32Float, false, false,
                                            false, false, 1);
    EXPECT_TRUE(pipeline);
    PassDescription pass;
    pass.label = "rays";
    pass.colorAttachments.push_back({target_.get(), LoadAction::Clear});
    {
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      scope->setPipeline(pipeline);
      bind(*scope);
      scope->drawFullscreenTriangle();
    }
    return passes.readBack(*target_, PixelRect{});
  }

  static std::vector<float> floatsOf(const PixelsBack& back) {
    std::vector<float> floats(back.pixels.size() / 4);
    std::memcpy(floats.data(), back.pixels.data(), floats.size() * 4);
    return floats;
  }

  bool noteHas(const std::string& words) const {
    for (const std::string& note : notes_) {
      if (note.find(words) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace lum::testing
