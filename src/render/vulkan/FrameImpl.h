#pragma once
// The one implementation of a frame and of its recorder. While the frame is submitted the render pass runner
// and the immediate encode scope reach its notes and the descriptor pools they borrow through it, and its
// uniform memory and keep-alive list through the recorder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/vulkan/Frame.h"
#include "render/vulkan/FrameNotes.h"
#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/FrameScratch.h"
#include "render/vulkan/FrameStates.h"
#include "render/vulkan/FrameSteps.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan::detail {

// What a frame fills anew each time. A destroyed frame gives it back emptied, and the next frame takes it with
// the memory its lists grew into.
struct FrameLists {
  std::vector<FrameStep> steps;
  std::vector<std::function<void()>> doneHandlers;
  std::vector<std::function<void()>> runningHandlers;
  std::vector<std::function<void(double)>> timedHandlers;
  std::vector<std::function<void(double)>> runningTimed;
  std::vector<std::function<void(const std::vector<PieceTime>&)>> pieceHandlers;
  std::vector<std::function<void(const std::vector<PieceTime>&)>> runningPieces;
  std::vector<std::string> pieceNames;
  FrameNotes notes;
  std::vector<VkDescriptorPool> descriptorPools;
  std::vector<UniformBlock> uniformBlocks;
  std::vector<std::shared_ptr<void>> kept;
  std::vector<VkImageMemoryBarrier2> imageBarriers;
  std::vector<VkBufferMemoryBarrier2> bufferBarriers;
  FrameScratch scratch;
  FrameStates declaredStates;

  void empty();
};

class FrameImpl final : public Frame, public FrameRecorder, public RecycledStorage<FrameImpl> {
 public:
  explicit FrameImpl(FrameSupport& support);
  ~FrameImpl() override;
  FrameImpl(const FrameImpl&) = delete;
  FrameImpl& operator=(const FrameImpl&) = delete;

  // lum::vulkan::Frame
  void addPass(RenderPassDescription description, std::function<void(EncodeScope&)> pass) override;
  std::shared_ptr<BufferReadBack> readBackBuffer(const Buffer& buffer) override;
  std::shared_ptr<ReadBack> readBackTarget(const RenderTarget& target) override;
  void makeLevels(const RenderTarget& target) override;
  std::shared_ptr<ReadBack> readBackLevel(const TextureReadView& view, std::uint32_t level) override;
  void whenDone(std::function<void()> handler) override;
  void whenTimed(std::function<void(double)> handler) override;
  void whenPiecesTimed(std::function<void(const std::vector<PieceTime>&)> handler) override;
  bool submit() override;
  bool wait() override;
  const std::vector<std::string>& barrierNotes() const override { return lists_.notes.all(); }

  // FrameRecorder
  DeviceState& context() override { return *context_; }
  bool stage(const void* bytes, std::uint64_t length, VkBuffer& buffer, std::uint64_t& offset) override;
  void barrier(VkCommandBuffer commands, const std::vector<PictureUse>& pictures,
               const std::vector<TrackedBufferUse>& buffers, std::string_view label) override;
  void keepShared(std::shared_ptr<void> object) override;
  void whenDoneRecorder(std::function<void()> handler) override;

  // What the pass runner and the encode scope use while the frame is submitted.
  FrameSupport& support() { return *support_; }
  FrameNotes& notes() { return lists_.notes; }
  std::vector<VkDescriptorPool>& descriptorPools() { return lists_.descriptorPools; }
  FrameScratch& scratch() { return lists_.scratch; }

  void handToScreen(const ScreenHandoff& handoff);
  void addRecordedStep(RecordedWork work);

 private:
  void keepTarget(const RenderTarget* target);

  bool beginRecording(VkCommandBuffer& commands);
  void beginTimestamps(VkCommandBuffer commands);
  void recordStep(VkCommandBuffer commands, FrameStep& step);
  bool handOver(VkCommandBuffer commands);
  bool failSubmission();

  void complete(bool ok);
  double frameSeconds(bool ok);
  std::vector<PieceTime> pieceTimes(bool ok);

  FrameSupport* support_;
  DeviceState* context_;
  FrameLists lists_;
  VkQueryPool frameTimestamps_ = VK_NULL_HANDLE;
  VkQueryPool pieceTimestamps_ = VK_NULL_HANDLE;
  VkCommandPool commandPool_ = VK_NULL_HANDLE;
  VkFence fence_ = VK_NULL_HANDLE;
  bool submitted_ = false;
  std::int64_t submittedAt_ = 0;  // steady nanoseconds
  bool completed_ = false;
  bool succeeded_ = false;
  VkSemaphore waitSemaphore_ = VK_NULL_HANDLE;
  VkSemaphore signalSemaphore_ = VK_NULL_HANDLE;
  PictureRecord* screenPicture_ = nullptr;
};

// The picture rule over the uses in order, the image barriers in one vkCmdPipelineBarrier2, the notes into the
// frame's notes: `barrier` without buffer uses.
void barrierPictures(FrameImpl& frame, VkCommandBuffer commands, const std::vector<PictureUse>& pictures,
                     std::string_view label);

}  // namespace lum::vulkan::detail
