/*
 * Keeps a frame's work as a list of steps until `submit`, then records every step in order into
 * one command buffer from a pool made for this frame alone, brackets each step with timestamps
 * when timing was asked for, and hands the buffer to the queue with a fence. `wait` blocks on that
 * fence, and `complete` then fills the read-backs, returns the borrowed descriptor pools and
 * uniform blocks, destroys the frame's Vulkan objects and runs the handlers. The lists come from a
 * shared recycler and go back to it emptied, so a steady stream of frames reuses their memory.
 * While recording, steps reach the frame through its recorder side: `stage` for uniform bytes,
 * `barrier` for layout and access changes, and `keepShared` for objects that must outlive the
 * work.
 */
#include "render/vulkan/FrameImpl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/FrameOwnSteps.h"
#include "render/vulkan/FreedMemory.h"
#include "render/vulkan/GpuTiming.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/RenderPassRunner.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {

std::unique_ptr<Frame> newFrame(detail::FrameSupport& support) { return std::make_unique<detail::FrameImpl>(support); }

namespace detail {
namespace {

// Five seconds per wait on the fence, so that a slow frame can be noticed between waits.
constexpr std::uint64_t kWaitSliceNanoseconds = 5'000'000'000ull;
// Thirty seconds, matching the warning text in `wait`; the warning is given once per wait.
constexpr std::int64_t kSlowFrameNanoseconds = 30'000'000'000ll;

// The name depends on the step's alternative index in FrameStep, so reordering that variant's
// kinds changes which text each step is given; a pass with a label never reaches here.
const char* pieceName(const FrameStep& step) {
  switch (step.index()) {
    case 1: return "(a picture read back)";
    case 2: return "(a buffer read back)";
    case 3: return "(work recorded outside the frame: a compute pass)";
    case 4: return "(a target's levels made)";
    default: return "(a pass with no name)";
  }
}

// Handlers added while the handlers run wait for the next run; `running` is the list they run from.
template <typename Handler, typename... Arguments>
void runEach(std::vector<Handler>& handlers, std::vector<Handler>& running, bool run, const Arguments&... arguments) {
  // `running` is empty on entry because every run ends by clearing it, so after the swap
  // `handlers` is empty and collects only what the handlers add.
  running.swap(handlers);
  // When `run` is false the handlers are dropped uncalled, so each handler is offered exactly one
  // chance.
  if (run) {
    for (Handler& handler : running) handler(arguments...);
  }
  running.clear();
}

Recycler<FrameLists>& spareLists() { return Recycler<FrameLists>::shared(); }

// `clear` keeps each list's capacity, which is what lets the next `reusedPassDescription` fill it
// without asking the heap; depth and stencil go back to their default clear values.
void giveBackDescription(RenderPassDescription& description) {
  description.label.clear();
  description.colorAttachments.clear();
  description.depth = {};
  description.stencil = {};
  description.reads.clear();
  description.buffersWritten.clear();
  Recycler<RenderPassDescription>::shared().giveBack(std::move(description));
}

// The steady clock does not jump when the wall clock is set, so differences between two readings
// are true elapsed times.
std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

}  // namespace detail

RenderPassDescription reusedPassDescription() { return detail::Recycler<RenderPassDescription>::shared().take(); }

void reusePassDescription(RenderPassDescription description) { detail::giveBackDescription(description); }

namespace detail {

void handToScreen(Frame& frame, const ScreenHandoff& handoff) {
  // The cast yields null for any other kind of frame, which is how these calls do nothing for it.
  if (auto* impl = dynamic_cast<FrameImpl*>(&frame)) impl->handToScreen(handoff);
}

void addStep(Frame& frame, RecordedWork work) {
  if (auto* impl = dynamic_cast<FrameImpl*>(&frame)) impl->addRecordedStep(std::move(work));
}

void FrameLists::empty() {
  // Pass descriptions go back to their own recycler before the steps are cleared; otherwise their
  // grown lists would be freed with the steps.
  for (FrameStep& step : steps) {
    if (auto* pass = std::get_if<PassStep>(&step)) giveBackDescription(pass->description);
  }
  steps.clear();
  doneHandlers.clear();
  runningHandlers.clear();
  timedHandlers.clear();
  runningTimed.clear();
  pieceHandlers.clear();
  runningPieces.clear();
  pieceNames.clear();
  notes.clear();
  descriptorPools.clear();
  uniformBlocks.clear();
  kept.clear();
  declaredStates.forget();
}

void barrierPictures(FrameImpl& frame, VkCommandBuffer commands, const std::vector<PictureUse>& pictures,
                     std::string_view label) {
  // An empty buffer list, so only image barriers and picture notes come out.
  frame.barrier(commands, pictures, {}, label);
}

// The lists come from the shared recycler, with whatever capacity an earlier frame left them.
FrameImpl::FrameImpl(FrameSupport& support)
    : support_(&support), context_(&support.context()), lists_(spareLists().take()) {}

FrameImpl::~FrameImpl() {
  // A submitted frame not yet waited for is waited for here, and `wait` completes it; a frame
  // whose completion already ran is left as it is.
  if (submitted_ && !completed_) {
    wait();
  } else if (!submitted_) {
    // A frame never submitted still completes, as failed, so its read-backs are answered and its
    // handlers run once.
    complete(false);
  }
  lists_.empty();
  spareLists().giveBack(std::move(lists_));
}

void FrameImpl::keepTarget(const RenderTarget* target) {
  // A null target and a target with no owner are both skipped.
  if (target == nullptr) return;
  std::shared_ptr<PictureOwner> owner = targetOwner(*target);
  if (owner) lists_.kept.push_back(std::move(owner));
}

void FrameImpl::addPass(RenderPassDescription description, std::function<void(EncodeScope&)> pass) {
  // Every target the pass names is kept alive until completion; the buffers it writes are not kept
  // here.
  for (const RenderPassDescription::ColorAttachment& colour : description.colorAttachments) {
    keepTarget(colour.target);
    keepTarget(colour.resolveTarget);
  }
  keepTarget(description.depth.target);
  keepTarget(description.stencil.target);
  for (const RenderTarget* read : description.reads) keepTarget(read);
  lists_.steps.emplace_back(PassStep{std::move(description), std::move(pass)});
}

std::shared_ptr<BufferReadBack> FrameImpl::readBackBuffer(const Buffer& buffer) {
  auto result = std::make_shared<BufferReadBack>();
  // The buffer is held by pointer only; its owner keeps it until the frame completes.
  lists_.steps.emplace_back(BufferReadStep{&buffer, result, {}, 0});
  return result;
}

std::shared_ptr<ReadBack> FrameImpl::readBackTarget(const RenderTarget& target) {
  auto result = std::make_shared<ReadBack>();
  keepTarget(&target);
  lists_.steps.emplace_back(PictureReadStep{targetPicture(target), 0, result, {}});
  return result;
}

void FrameImpl::makeLevels(const RenderTarget& target) {
  keepTarget(&target);
  lists_.steps.emplace_back(LevelsStep{&target});
}

std::shared_ptr<ReadBack> FrameImpl::readBackLevel(const TextureReadView& view, std::uint32_t level) {
  auto result = std::make_shared<ReadBack>();
  std::shared_ptr<PictureOwner> owner = viewOwner(view);
  if (owner) lists_.kept.push_back(std::move(owner));
  const auto* vulkanView = dynamic_cast<const VulkanReadView*>(&view);
  // A view of another kind gives a step with a null picture.
  lists_.steps.emplace_back(PictureReadStep{vulkanView ? vulkanView->picture : nullptr, level, result, {}});
  return result;
}

void FrameImpl::whenDone(std::function<void()> handler) {
  // Empty handlers are dropped here, so the runs in `complete` never call an empty function.
  if (handler) lists_.doneHandlers.push_back(std::move(handler));
}

void FrameImpl::whenTimed(std::function<void(double)> handler) {
  if (handler) lists_.timedHandlers.push_back(std::move(handler));
}

void FrameImpl::whenPiecesTimed(std::function<void(const std::vector<PieceTime>&)> handler) {
  if (handler) lists_.pieceHandlers.push_back(std::move(handler));
}

// A non-null picture makes `submit` move it to the present layout and `handOver` wait on and
// signal the two semaphores.
void FrameImpl::handToScreen(const ScreenHandoff& handoff) {
  waitSemaphore_ = handoff.imageAcquired;
  signalSemaphore_ = handoff.renderDone;
  screenPicture_ = handoff.picture;
}

void FrameImpl::addRecordedStep(RecordedWork work) { lists_.steps.emplace_back(RecordedStep{std::move(work)}); }

bool FrameImpl::submit() {
  // `submitted_` is set before any failure below, so a second call is refused however the first
  // ended.
  if (submitted_) {
    context_->refuse("A frame was submitted twice; the second was ignored.  This is a fault in the program.");
    return false;
  }
  submitted_ = true;
  // Read again in `complete` to judge whether the frame ran long.
  submittedAt_ = steadyNanoseconds();
  // A lost device refuses the frame before anything is made, and the frame completes as failed.
  if (context_->lost.load()) {
    context_->refuse("A frame was refused: the graphics were lost earlier, and the device must be made again.");
    return failSubmission();
  }
  VkCommandBuffer commands = VK_NULL_HANDLE;
  if (!beginRecording(commands)) return failSubmission();
  beginTimestamps(commands);
  for (std::size_t m = 0; m < lists_.steps.size(); ++m) {
    // Step m owns queries 2m and 2m+1; for example step 3 writes 6 before and 7 after, within the
    // 2 × steps queries the piece pool was made with.
    const auto query = static_cast<std::uint32_t>(2 * m);
    if (pieceTimestamps_ != VK_NULL_HANDLE) {
      vkCmdWriteTimestamp2(commands, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, pieceTimestamps_, query);
    }
    recordStep(commands, lists_.steps[m]);
    if (pieceTimestamps_ != VK_NULL_HANDLE) {
      vkCmdWriteTimestamp2(commands, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, pieceTimestamps_, query + 1);
    }
  }
  // The present barrier comes after every step, so the last layout any step declared is judged
  // against the present layout.
  if (screenPicture_ != nullptr) {
    // The scratch list is reused so this one use does not allocate each frame.
    std::vector<PictureUse>& uses = lists_.scratch.pictureUses;
    uses.assign(1, PictureUse{screenPicture_, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 0, 0, false});
    barrierPictures(*this, commands, uses, "handed to the screen");
  }
  if (frameTimestamps_ != VK_NULL_HANDLE) {
    // Query 0 was written at the top by `beginTimestamps`; this closes the frame's span after the
    // present barrier.
    vkCmdWriteTimestamp2(commands, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, frameTimestamps_, 1);
  }
  // Any failure from here on restores the declared states and completes as failed; the handles
  // made so far are destroyed in `complete`.
  if (!context_->checkResult(vkEndCommandBuffer(commands), "Ending a frame's recording")) return failSubmission();
  if (!handOver(commands)) return failSubmission();
  return true;
}

bool FrameImpl::beginRecording(VkCommandBuffer& commands) {
  VkDevice device = context_->device;
  auto poolInfo = vkRecord<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
  // The pool serves this one frame and is destroyed in `complete`, which frees its command buffer
  // with it.
  poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  poolInfo.queueFamilyIndex = context_->queueFamily;
  if (!context_->checkResult(vkCreateCommandPool(device, &poolInfo, nullptr, &commandPool_),
                             "Making a frame's command pool")) {
    return false;
  }
  auto allocation = vkRecord<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
  allocation.commandPool = commandPool_;
  allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  allocation.commandBufferCount = 1;
  if (!context_->checkResult(vkAllocateCommandBuffers(device, &allocation, &commands),
                             "Taking a frame's command buffer")) {
    return false;
  }
  // No flags, so the fence starts unsignalled and `wait` blocks until this frame's submission
  // signals it.
  auto fenceInfo = vkRecord<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
  if (!context_->checkResult(vkCreateFence(device, &fenceInfo, nullptr, &fence_), "Making a frame's fence")) {
    return false;
  }
  auto begin = vkRecord<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  return context_->checkResult(vkBeginCommandBuffer(commands, &begin), "Beginning to record a frame");
}

void FrameImpl::beginTimestamps(VkCommandBuffer commands) {
  // Zero valid timestamp bits means the queue cannot write timestamps, so neither pool is made and
  // no timing handler will run.
  if (context_->facts.timestampBits == 0) return;
  auto queries = vkRecord<VkQueryPoolCreateInfo>(VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO);
  queries.queryType = VK_QUERY_TYPE_TIMESTAMP;
  // The two-query pool is made only when someone asked for the frame's time; if making it fails,
  // `frameTimestamps_` stays null and timing is skipped, not the frame.
  if (!lists_.timedHandlers.empty()) {
    queries.queryCount = 2;
    VkQueryPool pool = VK_NULL_HANDLE;
    if (context_->checkResult(vkCreateQueryPool(context_->device, &queries, nullptr, &pool),
                              "Making a frame's two timestamps (its time on the graphics is then not measured)")) {
      frameTimestamps_ = pool;
      // The reset is recorded ahead of the writes, as queries must be reset before they are
      // written.
      vkCmdResetQueryPool(commands, frameTimestamps_, 0, 2);
      vkCmdWriteTimestamp2(commands, VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT, frameTimestamps_, 0);
    }
  }
  // Pieces are timed only with handlers for them and at least one step to time.
  if (lists_.pieceHandlers.empty() || lists_.steps.empty()) return;
  queries.queryCount = static_cast<std::uint32_t>(2 * lists_.steps.size());
  VkQueryPool pool = VK_NULL_HANDLE;
  if (!context_->checkResult(vkCreateQueryPool(context_->device, &queries, nullptr, &pool),
                             "Making the timestamps of each piece of a frame (its pieces are then not timed)")) {
    return;
  }
  pieceTimestamps_ = pool;
  vkCmdResetQueryPool(commands, pieceTimestamps_, 0, queries.queryCount);
  lists_.pieceNames.clear();
  for (const FrameStep& step : lists_.steps) {
    const auto* pass = std::get_if<PassStep>(&step);
    // One name per step, in step order, matching the query pairs: the pass label when there is
    // one, otherwise a name for the step's kind.
    lists_.pieceNames.emplace_back(pass && !pass->description.label.empty() ? pass->description.label : pieceName(step));
  }
}

void FrameImpl::recordStep(VkCommandBuffer commands, FrameStep& step) {
  std::visit(
      [&](auto& held) {
        using Kind = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Kind, PassStep>) {
          runRenderPass(PassFrame{*this, *support_, lists_.descriptorPools, lists_.notes, lists_.scratch}, commands,
                        held.description, held.pass);
        } else if constexpr (std::is_same_v<Kind, PictureReadStep>) {
          recordPictureRead(*this, commands, held);
        } else if constexpr (std::is_same_v<Kind, BufferReadStep>) {
          recordBufferRead(*this, commands, held);
        } else if constexpr (std::is_same_v<Kind, RecordedStep>) {
          if (held.work) held.work(commands, *this);
        } else {
          // The remaining kind reaching this branch is the levels step.
          recordTargetLevels(*this, commands, held);
        }
      },
      step);
}

bool FrameImpl::handOver(VkCommandBuffer commands) {
  auto commandInfo = vkRecord<VkCommandBufferSubmitInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO);
  commandInfo.commandBuffer = commands;
  auto waitInfo = vkRecord<VkSemaphoreSubmitInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO);
  // The wait blocks only colour output, so earlier stages can start before the screen image is
  // acquired.
  waitInfo.semaphore = waitSemaphore_;
  waitInfo.stageMask = VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
  auto signalInfo = vkRecord<VkSemaphoreSubmitInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO);
  signalInfo.semaphore = signalSemaphore_;
  signalInfo.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  auto submitInfo = vkRecord<VkSubmitInfo2>(VK_STRUCTURE_TYPE_SUBMIT_INFO_2);
  submitInfo.commandBufferInfoCount = 1;
  submitInfo.pCommandBufferInfos = &commandInfo;
  // The semaphores are attached only for a frame handed to the screen; otherwise they stay null
  // and unused.
  if (screenPicture_ != nullptr) {
    submitInfo.waitSemaphoreInfoCount = 1;
    submitInfo.pWaitSemaphoreInfos = &waitInfo;
    submitInfo.signalSemaphoreInfoCount = 1;
    submitInfo.pSignalSemaphoreInfos = &signalInfo;
  }
  // Vulkan requires submissions to one queue to be serialised, and other frames submit to the same
  // queue.
  std::lock_guard lock(context_->submitLock);
  return context_->checkResult(vkQueueSubmit2(context_->queue, 1, &submitInfo, fence_),
                               "Handing a frame to the graphics");
}

bool FrameImpl::failSubmission() {
  // The recorded work will never run, so the picture and buffer states its barriers touched are
  // put back to what they were remembered as before.
  lists_.declaredStates.restore(*context_);
  complete(false);
  // Set after `complete`, so `wait` returns the stored failure and the destructor does not
  // complete again.
  completed_ = true;
  return false;
}

bool FrameImpl::wait() {
  if (!submitted_) {
    context_->refuse("A frame was waited for before it was submitted.  This is a fault in the program.");
    return false;
  }
  // A second `wait`, or a wait after a failed submission, returns the stored answer without
  // touching the fence.
  if (completed_) return succeeded_;
  const std::int64_t start = steadyNanoseconds();
  bool warned = false;
  VkResult result = vkWaitForFences(context_->device, 1, &fence_, VK_TRUE, kWaitSliceNanoseconds);
  // Only a timeout keeps waiting; success and errors such as a lost device end the loop and are
  // judged by `checkResult`.
  while (result == VK_TIMEOUT) {
    if (!warned && steadyNanoseconds() - start > kSlowFrameNanoseconds) {
      warned = true;
      context_->report(MessageKind::Warning, MessageSource::Backend, std::string{},
                       "A frame has taken the graphics more than 30 seconds and is still being waited for.  If the "
                       "picture has stopped, the graphics driver will reset the graphics, and this is said then.");
    }
    result = vkWaitForFences(context_->device, 1, &fence_, VK_TRUE, kWaitSliceNanoseconds);
  }
  // Marked before completing, so anything `complete` runs sees the frame as completed.
  completed_ = true;
  complete(context_->checkResult(result, "Waiting for a frame"));
  return succeeded_;
}

void FrameImpl::complete(bool ok) {
  succeeded_ = ok;
  // Read-backs are filled first, so done handlers that run later find their results in place.
  for (FrameStep& step : lists_.steps) {
    if (auto* picture = std::get_if<PictureReadStep>(&step)) finishPictureRead(*context_, *picture, ok);
    if (auto* buffer = std::get_if<BufferReadStep>(&step)) finishBufferRead(*context_, *buffer, ok);
  }
  for (VkDescriptorPool pool : lists_.descriptorPools) support_->returnDescriptorPool(pool);
  lists_.descriptorPools.clear();
  for (const UniformBlock& block : lists_.uniformBlocks) support_->returnUniformMemory(block);
  lists_.uniformBlocks.clear();
  // The fence and pool may be null when recording failed early; both are nulled so a later call
  // cannot destroy them twice.
  if (fence_ != VK_NULL_HANDLE) vkDestroyFence(context_->device, fence_, nullptr);
  if (commandPool_ != VK_NULL_HANDLE) vkDestroyCommandPool(context_->device, commandPool_, nullptr);
  fence_ = VK_NULL_HANDLE;
  commandPool_ = VK_NULL_HANDLE;
  lists_.kept.clear();
  lists_.declaredStates.forget();
  const double seconds = frameSeconds(ok);
  // A missing or failed measurement comes back as -1, which fails the check, so timed handlers are
  // dropped uncalled rather than given a wrong time.
  runEach(lists_.timedHandlers, lists_.runningTimed, std::isfinite(seconds) && seconds >= 0.0, seconds);
  const std::vector<PieceTime> pieces = pieceTimes(ok);
  runEach(lists_.pieceHandlers, lists_.runningPieces, !pieces.empty(), pieces);
  // Done handlers run last and always, after memory is returned and the timing handlers ran.
  runEach(lists_.doneHandlers, lists_.runningHandlers, true);
  if (steadyNanoseconds() - submittedAt_ >= kLongFrameNanoseconds) handBackFreedMemory(context_->facts.isCpu);
}

double FrameImpl::frameSeconds(bool ok) {
  double seconds = -1.0;
  if (frameTimestamps_ == VK_NULL_HANDLE) return seconds;
  std::uint64_t stamps[2] = {0, 0};
  // Read only after a successful wait; the pool is destroyed either way below.
  if (ok && vkGetQueryPoolResults(context_->device, frameTimestamps_, 0, 2, sizeof(stamps), stamps,
                                  sizeof(std::uint64_t), VK_QUERY_RESULT_64_BIT) == VK_SUCCESS) {
    const TimestampCounter counter{context_->facts.timestampBits, context_->properties.limits.timestampPeriod};
    seconds = timedFrameSeconds(counter, stamps[0], stamps[1], context_->lastFrameEnd);
  }
  vkDestroyQueryPool(context_->device, frameTimestamps_, nullptr);
  frameTimestamps_ = VK_NULL_HANDLE;
  return seconds;
}

std::vector<PieceTime> FrameImpl::pieceTimes(bool ok) {
  std::vector<PieceTime> pieces;
  if (pieceTimestamps_ == VK_NULL_HANDLE) return pieces;
  if (ok && !lists_.pieceNames.empty()) {
    std::vector<std::uint64_t> stamps(2 * lists_.pieceNames.size());
    // Pair i is read from queries 2i and 2i+1, in the order the names were listed; a failed read
    // leaves the list empty, so the piece handlers are not called.
    if (vkGetQueryPoolResults(context_->device, pieceTimestamps_, 0, static_cast<std::uint32_t>(stamps.size()),
                              stamps.size() * sizeof(std::uint64_t), stamps.data(), sizeof(std::uint64_t),
                              VK_QUERY_RESULT_64_BIT) == VK_SUCCESS) {
      const TimestampCounter counter{context_->facts.timestampBits, context_->properties.limits.timestampPeriod};
      for (std::size_t i = 0; i < lists_.pieceNames.size(); ++i) {
        pieces.push_back({lists_.pieceNames[i], pieceSeconds(counter, stamps[2 * i], stamps[2 * i + 1])});
      }
    }
  }
  vkDestroyQueryPool(context_->device, pieceTimestamps_, nullptr);
  pieceTimestamps_ = VK_NULL_HANDLE;
  lists_.pieceNames.clear();
  return pieces;
}

bool FrameImpl::stage(const void* bytes, std::uint64_t length, VkBuffer& buffer, std::uint64_t& offset) {
  // No caller stages more than a few kilobytes; more than a whole block could never be copied into one.
  if (length > kFrameUniformBlockBytes) return false;
  // At least 16 bytes, or the device's storage offset alignment when larger, so the offset suits
  // either use of the block.
  const std::uint64_t alignment =
      std::max<std::uint64_t>(16, context_->properties.limits.minStorageBufferOffsetAlignment);
  std::uint64_t position = 0;
  bool fits = false;
  if (!lists_.uniformBlocks.empty()) {
    // Rounds the used end up to the alignment: used 40 with alignment 64 gives (40 + 63) / 64 × 64
    // = 64, and 64 + length must stay within the block.
    position = (lists_.uniformBlocks.back().used + alignment - 1) / alignment * alignment;
    fits = position + length <= kFrameUniformBlockBytes;
  }
  // With no block yet, or no room in the last one, a fresh block starts at offset 0; earlier
  // blocks stay borrowed until `complete` returns them all.
  if (!fits) {
    UniformBlock block;
    if (!support_->uniformMemory(block)) return false;
    block.used = 0;
    lists_.uniformBlocks.push_back(block);
    position = 0;
  }
  UniformBlock& block = lists_.uniformBlocks.back();
  // A zero length copies nothing but still reserves the aligned position.
  if (length != 0) std::memcpy(static_cast<std::uint8_t*>(block.memory.mapped) + position, bytes, length);
  block.used = position + length;
  offset = position;
  buffer = block.buffer;
  return true;
}

void FrameImpl::barrier(VkCommandBuffer commands, const std::vector<PictureUse>& pictures,
                        const std::vector<TrackedBufferUse>& buffers, std::string_view label) {
  // The frame's own lists are reused, cleared each call, so barriers do not allocate once frames
  // are steady.
  std::vector<VkImageMemoryBarrier2>& imageBarriers = lists_.imageBarriers;
  std::vector<VkBufferMemoryBarrier2>& bufferBarriers = lists_.bufferBarriers;
  imageBarriers.clear();
  bufferBarriers.clear();
  for (const PictureUse& use : pictures) {
    PictureRecord& picture = *use.picture;
    // Each state is remembered before it is judged, so a failed submission can restore what this
    // frame changed.
    lists_.declaredStates.remember(&picture);
    const BarrierDecision decision =
        judgePictureUse(picture.layout, picture.access, use.layout, use.stages, use.access, use.discard);
    // Uses already in the needed layout and access add neither a barrier nor a note.
    if (!decision.needed) continue;
    imageBarriers.push_back(imageBarrier(decision, picture.image, picture.aspect));
    writePictureNote(lists_.notes.add(), label, picture.label, decision);
  }
  for (const TrackedBufferUse& use : buffers) {
    TrackedBuffer& buffer = *use.buffer;
    lists_.declaredStates.remember(&buffer);
    const BarrierDecision decision = judgeBufferUse(buffer.access(), use.stages, use.access);
    if (!decision.needed) continue;
    bufferBarriers.push_back(bufferBarrier(decision, buffer.buffer()));
    writeBufferNote(lists_.notes.add(), label, buffer.label(), decision);
  }
  // No barrier command is recorded when nothing changed; otherwise all image and buffer barriers
  // go in one call.
  if (imageBarriers.empty() && bufferBarriers.empty()) return;
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.bufferMemoryBarrierCount = static_cast<std::uint32_t>(bufferBarriers.size());
  dependency.pBufferMemoryBarriers = bufferBarriers.data();
  dependency.imageMemoryBarrierCount = static_cast<std::uint32_t>(imageBarriers.size());
  dependency.pImageMemoryBarriers = imageBarriers.data();
  vkCmdPipelineBarrier2(commands, &dependency);
}

void FrameImpl::keepShared(std::shared_ptr<void> object) {
  // Null objects are dropped; the rest are released in `complete`, after the frame's work has
  // finished.
  if (object) lists_.kept.push_back(std::move(object));
}

void FrameImpl::whenDoneRecorder(std::function<void()> handler) { whenDone(std::move(handler)); }

}  // namespace detail
}  // namespace lum::vulkan
