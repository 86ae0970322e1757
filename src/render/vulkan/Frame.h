#pragma once
// One frame of recorded GPU steps. Steps are only listed while the frame is filled; at submission they are
// recorded in order into one command buffer, with the barriers their declared uses call for, and submitted once.
// Completion (after `wait`, after a failed submission, or when a frame never submitted is destroyed) fills the
// read-backs, gives borrowed memory back and runs the handlers, each exactly once.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/Resources.h"
#include "render/vulkan/ReadBack.h"
#include "render/vulkan/VulkanNewer.h"

namespace lum {
class EncodeScope;
}

namespace lum::vulkan {

namespace detail {
class FrameRecorder;
class FrameSupport;
struct PictureRecord;
}  // namespace detail

// The frame's form of what a render pass declares. Load and store choices carry Vulkan's numbers.
struct RenderPassDescription {
  struct ColorAttachment {
    RenderTarget* target = nullptr;
    std::uint8_t load = 0;
    std::uint8_t store = 0;
    std::array<float, 4> clearColor{};
    bool readInPlace = false;
    RenderTarget* resolveTarget = nullptr;
  };
  // Depth and stencil share one shape: a picture that holds both is named in both, and a stencil target alone
  // takes both clear values from its own record.
  struct DepthStencilAttachment {
    RenderTarget* target = nullptr;
    std::uint8_t load = 0;
    std::uint8_t store = 0;
    float clearDepth = 1.0f;
    std::uint32_t clearStencil = 0;
  };

  std::string label;
  std::vector<ColorAttachment> colorAttachments;
  DepthStencilAttachment depth;
  DepthStencilAttachment stencil;
  std::vector<const RenderTarget*> reads;
  std::vector<Buffer*> buffersWritten;
};

// An empty description whose lists and label kept the memory they grew into in a pass of a frame that has
// completed; filling it and handing it to `addPass` asks the heap for nothing once frames are steady.
RenderPassDescription reusedPassDescription();
// Gives back a description that no frame was handed, for the next `reusedPassDescription`.
void reusePassDescription(RenderPassDescription description);

struct PieceTime {
  std::string name;
  double seconds = 0.0;
};

class Frame {
 public:
  // Waits for a frame in flight, completes a frame never submitted, then releases everything.
  virtual ~Frame() = default;

  virtual void addPass(RenderPassDescription description, std::function<void(EncodeScope&)> pass) = 0;
  // The buffer is not kept alive by the frame: its owner keeps it until the frame has completed.
  virtual std::shared_ptr<BufferReadBack> readBackBuffer(const Buffer& buffer) = 0;
  virtual std::shared_ptr<ReadBack> readBackTarget(const RenderTarget& target) = 0;
  virtual void makeLevels(const RenderTarget& target) = 0;
  virtual std::shared_ptr<ReadBack> readBackLevel(const TextureReadView& view, std::uint32_t level) = 0;
  virtual void whenDone(std::function<void()> handler) = 0;
  virtual void whenTimed(std::function<void(double)> handler) = 0;
  virtual void whenPiecesTimed(std::function<void(const std::vector<PieceTime>&)> handler) = 0;
  // True when the work was handed to the graphics; meant to be called once.
  virtual bool submit() = 0;
  // True when the work finished on the graphics.
  virtual bool wait() = 0;
  // Every barrier and levels note recorded so far, in order; kept until the frame is destroyed.
  virtual const std::vector<std::string>& barrierNotes() const = 0;
};

std::unique_ptr<Frame> newFrame(detail::FrameSupport& support);

namespace detail {

// What a frame that draws into a screen image waits on, signals, and leaves presentable.
struct ScreenHandoff {
  VkSemaphore imageAcquired = VK_NULL_HANDLE;
  VkSemaphore renderDone = VK_NULL_HANDLE;
  PictureRecord* picture = nullptr;
};

// Work recorded at submission; it declares its uses through the recorder and answers whether it recorded.
using RecordedWork = std::function<bool(VkCommandBuffer, FrameRecorder&)>;

// Both do nothing for a frame of another kind.
void handToScreen(Frame& frame, const ScreenHandoff& handoff);
void addStep(Frame& frame, RecordedWork work);

}  // namespace detail
}  // namespace lum::vulkan
