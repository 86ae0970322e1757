#pragma once
// The one implementation of a frame and of its recorder. While the frame is submitted the render pass runner
// and the immediate encode scope reach its notes and the descriptor pools they borrow through it, and its
// uniform memory and keep-alive list through the recorder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/vulkan/Frame.h"
#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/FrameStates.h"
#include "render/vulkan/FrameSteps.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan::detail {

class FrameImpl final : public Frame, public FrameRecorder {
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
  const std::vector<std::string>& barrierNotes() const override { return notes_; }

  // FrameRecorder
  DeviceState& context() override { return *context_; }
  bool stage(const void* bytes, std::uint64_t length, VkBuffer& buffer, std::uint64_t& offset) override;
  void barrier(VkCommandBuffer commands, const std::vector<PictureUse>& pictures,
               const std::vector<TrackedBufferUse>& buffers, const std::string& label) override;
  void keepShared(std::shared_ptr<void> object) override;
  void whenDoneRecorder(std::function<void()> handler) override;

  // What the pass runner and the encode scope use while the frame is submitted.
  FrameSupport& support() { return *support_; }
  std::vector<std::string>& notes() { return notes_; }
  std::vector<VkDescriptorPool>& descriptorPools() { return descriptorPools_; }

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
  std::vector<FrameStep> steps_;
  std::vector<std::function<void()>> doneHandlers_;
  std::vector<std::function<void(double)>> timedHandlers_;
  VkQueryPool frameTimestamps_ = VK_NULL_HANDLE;
  std::vector<std::function<void(const std::vector<PieceTime>&)>> pieceHandlers_;
  VkQueryPool pieceTimestamps_ = VK_NULL_HANDLE;
  std::vector<std::string> pieceNames_;
  std::vector<std::string> notes_;
  std::vector<VkDescriptorPool> descriptorPools_;
  std::vector<UniformBlock> uniformBlocks_;
  std::vector<std::shared_ptr<void>> kept_;
  VkCommandPool commandPool_ = VK_NULL_HANDLE;
  VkFence fence_ = VK_NULL_HANDLE;
  bool submitted_ = false;
  bool completed_ = false;
  bool succeeded_ = false;
  VkSemaphore waitSemaphore_ = VK_NULL_HANDLE;
  VkSemaphore signalSemaphore_ = VK_NULL_HANDLE;
  PictureRecord* screenPicture_ = nullptr;
  FrameStates declaredStates_;
};

// The picture rule over the uses in order, the image barriers in one vkCmdPipelineBarrier2, the notes into the
// frame's notes: `barrier` without buffer uses.
void barrierPictures(FrameImpl& frame, VkCommandBuffer commands, const std::vector<PictureUse>& pictures,
                     const std::string& label);

}  // namespace lum::vulkan::detail
