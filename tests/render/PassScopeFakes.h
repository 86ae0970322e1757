/*
 * Records what the recorded scopes hand over, so that tests can replay it later. PassesKept and
 * KernelPassesKept store each pass in call order, together with its description and replay
 * function; their other overrides give null, false or nothing. RefusalsKept sends each device
 * message into a list of strings. SceneOfThree is both a TracedScene and a DoorScene, and it binds
 * three buffers whose lengths differ so they can be told apart. KernelOfGroup only reports the
 * name and group size it was built with.
 */
#pragma once
// Stand-ins for what the recorded scopes hand their passes to: a frame that keeps the passes it is given, a
// compute device that keeps its kernel passes, a scope that writes down every call replayed on it, and a
// traced scene with three buffers of its own.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/PassScope.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/Frame.h"

namespace lum::testing {

// A device context that makes nothing and keeps every refusal.
struct RefusalsKept {
  vulkan::detail::DeviceState state;
  std::vector<std::string> refusals;
  RefusalsKept() {
    // The sink captures this, so the object must stay where it was built. A copy's state would
    // still write into the original's refusals.
    state.messageSink = [this](const vulkan::DeviceMessage& message) { refusals.push_back(message.text); };
  }
};

class PassesKept final : public vulkan::Frame {
 public:
  struct Pass {
    vulkan::RenderPassDescription description;
    std::function<void(EncodeScope&)> replay;
  };
  std::vector<Pass> passes;

  // Tests reach the passes by position, so passes[0] is the first pass the scope under test let
  // go.
  void addPass(vulkan::RenderPassDescription description, std::function<void(EncodeScope&)> pass) override {
    passes.push_back({std::move(description), std::move(pass)});
  }
  std::shared_ptr<vulkan::BufferReadBack> readBackBuffer(const Buffer&) override { return nullptr; }
  std::shared_ptr<vulkan::ReadBack> readBackTarget(const RenderTarget&) override { return nullptr; }
  void makeLevels(const RenderTarget&) override {}
  std::shared_ptr<vulkan::ReadBack> readBackLevel(const TextureReadView&, std::uint32_t) override { return nullptr; }
  void whenDone(std::function<void()>) override {}
  void whenTimed(std::function<void(double)>) override {}
  void whenPiecesTimed(std::function<void(const std::vector<vulkan::PieceTime>&)>) override {}
  // Submit and wait both report failure, so nothing handed to this frame ever counts as run.
  bool submit() override { return false; }
  bool wait() override { return false; }
  // Always the empty list, because nothing adds to notes_.
  const std::vector<std::string>& barrierNotes() const override { return notes_; }

 private:
  std::vector<std::string> notes_;
};

class KernelPassesKept final : public vulkan::ComputeDevice {
 public:
  struct Pass {
    vulkan::Frame* frame = nullptr;
    vulkan::ComputePassDescription description;
    std::function<void(vulkan::ComputeScope&)> replay;
  };
  std::vector<Pass> passes;

  std::shared_ptr<vulkan::ComputePipeline> makeKernelPipeline(std::string_view) override { return nullptr; }
  std::shared_ptr<Buffer> createStorageBuffer(const void*, std::size_t) override { return nullptr; }
  std::shared_ptr<RenderTarget> createStorageTarget(const TextureDescription&) override { return nullptr; }
  std::shared_ptr<RenderTarget> createMippedStorageTarget(const TextureDescription&, unsigned) override {
    return nullptr;
  }
  void addPass(vulkan::Frame& frame, vulkan::ComputePassDescription description,
               std::function<void(vulkan::ComputeScope&)> pass) override {
    // Keeps only the frame's address; the frame must outlive any use of the stored pass.
    passes.push_back({&frame, std::move(description), std::move(pass)});
  }
};

// Has no storage; length() just reports the count given at construction.
struct BufferOfLength final : Buffer {
  explicit BufferOfLength(std::size_t bytes) : bytes(bytes) {}
  std::size_t length() const override { return bytes; }
  std::size_t bytes;
};

class SceneOfThree final : public TracedScene, public vulkan::detail::DoorScene {
 public:
  // Lengths 1, 2 and 3 make three separate objects, so a test can match replayed buffers to this
  // array by pointer and index.
  std::array<std::shared_ptr<Buffer>, 3> buffers{std::make_shared<BufferOfLength>(1),
                                                 std::make_shared<BufferOfLength>(2),
                                                 std::make_shared<BufferOfLength>(3)};
  bool doorBegin(vulkan::Frame&) override { return true; }
  bool build(vulkan::Frame&) override { return true; }
  void doorEnd() override {}
  // Returns a copy of the array, so the caller shares ownership of the same three buffers.
  std::array<std::shared_ptr<Buffer>, 3> binding() override { return buffers; }
};

class KernelOfGroup final : public vulkan::ComputePipeline {
 public:
  KernelOfGroup(std::string name, GridSize group) : name_(std::move(name)), group_(group) {}
  const std::string& name() const override { return name_; }
  GridSize groupSize() const override { return group_; }

 private:
  std::string name_;
  GridSize group_;
};

}  // namespace lum::testing
