// The presenter's making, its presenting, the wait for the display and the move to a new native window.
#include <mutex>

#include "render/vulkan/BuiltInModules.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/PresenterImpl.h"
#include "render/vulkan/VulkanRecord.h"
#include "render/vulkan/WindowSurface.h"

namespace lum::vulkan {
namespace detail {
namespace {

// A stopped window system skips frames rather than hanging the loop.
constexpr std::uint64_t kAcquireTimeoutNanoseconds = 1'000'000'000;

constexpr std::string_view kNoImage =
    "The screen gave no image to draw into within a second, so a frame was skipped.  If the window has stopped, the "
    "window system is busy or stopped; nothing is needed of you.";

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// Maps the present result to status, out-of-date and lost: not-ready and timeout still count as
// shown, suboptimal is shown but rebuilds the swap chain next frame, and any unlisted code loses
// the presenter.
PresentOutcome presentOutcome(VkResult presented) {
  switch (presented) {
    case VK_SUCCESS:
    case VK_NOT_READY:
    case VK_TIMEOUT:
      return {PresentStatus::shown, false, false};
    case VK_SUBOPTIMAL_KHR:
      return {PresentStatus::shown, true, false};
    // The display refused the picture: it was drawn but never shown, and the caller must not count it.
    case VK_ERROR_OUT_OF_DATE_KHR:
    case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
      return {PresentStatus::notShown, true, false};
    default:
      return {PresentStatus::lost, false, true};
  }
}

// The earliest rectangle of the largest area wins: for 100x50 and 70x70 the answer is 100x50,
// since 5000 beats 4900; an empty list gives a default PixelSize.
PixelSize largestChunk(const std::vector<PixelRect>& rects) {
  PixelSize largest;
  std::uint64_t largestArea = 0;
  bool any = false;
  for (const PixelRect& rect : rects) {
    if (!any || rect.area() > largestArea) {
      largest = {rect.width, rect.height};
      largestArea = rect.area();
      any = true;
    }
  }
  return largest;
}

// Display pacing is offered only when the device reports present wait and its wait function was
// loaded; the present mode is fixed to FIFO.
PresenterImpl::PresenterImpl(RenderDevice& device, DeviceState& context, WindowSurface& window,
                             const PresenterOptions& options)
    : device_(&device),
      context_(&context),
      window_(&window),
      options_(options),
      pacing_(context.facts.presentWait && context.waitForPresent != nullptr, options.waitsForDisplay) {
  facts_.deviceName = context.facts.deviceName;
  facts_.windowDescription = window.describe();
  facts_.framesInFlight = options.framesInFlight;
  facts_.presentMode = VK_PRESENT_MODE_FIFO_KHR;
}

// Frames are finished before anything is destroyed; when the device handle is already gone nothing
// more is destroyed.
PresenterImpl::~PresenterImpl() {
  finishFrames();
  if (context_->device == VK_NULL_HANDLE) return;
  dropSwapChain();
  destroySlotSemaphores();
}

// The output shaders are registered before their pipelines are made, and the slot semaphores exist
// before the swap chain; a failure at any step sets reason and returns false.
bool PresenterImpl::prepare(std::string& reason) {
  std::string refusal;
  if (!OutputPipelines::registerShaders(*device_, refusal)) {
    reason = "the presenter's own shader could not be used: " + refusal + ".  This is a fault in the program's build.";
    return false;
  }
  output_ = OutputPipelines::make(*device_);
  if (!output_) {
    reason =
        "the output pass's pipeline could not be made (the device's messages say why).  Updating the graphics driver "
        "is the remedy.";
    return false;
  }
  slots_.resize(options_.framesInFlight);
  if (!makeSlotSemaphores("Making a frame's semaphore for its screen image")) {
    reason = "a semaphore could not be made (the device's messages say why)";
    return false;
  }
  return makeSwapChain(reason);
}

// Runs readyToDraw, acquire, drawAndSubmit and show in turn, stopping at the first that fails; a
// step may stop without setting status, as for a zero-sized window.
PresentResult PresenterImpl::present(const DrawFrame& drawFrame, bool readBack) {
  PresentResult result;
  result.framesBefore = framesPresented_;
  if (lost_) {
    result.status = PresentStatus::lost;
    return result;
  }
  const Clock::time_point start = Clock::now();
  if (!readyToDraw(result)) return result;
  std::uint32_t index = 0;
  if (!acquire(result, start, index)) return result;
  const Clock::time_point imageInHand = Clock::now();
  std::unique_ptr<Frame> frame;
  if (!drawAndSubmit(result, index, drawFrame, readBack, frame)) return result;
  show(result, index, std::move(frame));
  result.secondsToPresent = secondsBetween(imageInHand, Clock::now());
  return result;
}

bool PresenterImpl::readyToDraw(PresentResult& result) {
  result.size = window_->pixelSize();
  if (result.size.empty()) return false;
  // The swap chain is made again when missing, marked out of date or made for another size;
  // makeSwapChain may succeed yet make nothing, and then the frame is skipped without losing the
  // presenter.
  if (swapChain_ == VK_NULL_HANDLE || !swapChainMade_ || outOfDate_ || !(result.size == madeFor_)) {
    std::string why;
    if (!makeSwapChain(why)) {
      loseWith("The window's swap chain could not be made again: " + why);
      result.status = PresentStatus::lost;
      return false;
    }
    if (!swapChainMade_) return false;
  }
  // The size reported is the swap chain's extent, which may differ from the window's pixel size.
  result.size = {extent_.width, extent_.height};
  return true;
}

bool PresenterImpl::acquire(PresentResult& result, Clock::time_point start, std::uint32_t& index) {
  // Slots cycle with the frame count: with two slots, frame 5 uses slot 1 and first waits for
  // frame 3, whose acquire semaphore it is about to reuse.
  FrameSlot& slot = slots_[framesPresented_ % slots_.size()];
  if (slot.frame) {
    slot.frame->wait();
    slot.frame.reset();
  }
  const Clock::time_point asked = Clock::now();
  const VkResult acquired = vkAcquireNextImageKHR(context_->device, swapChain_, kAcquireTimeoutNanoseconds,
                                                  slot.imageAcquired, VK_NULL_HANDLE, &index);
  switch (acquired) {
    // A timed-out acquire skips the frame and warns once per presenter.
    case VK_NOT_READY:
    case VK_TIMEOUT:
      if (!toldNoImage_) context_->report(MessageKind::Warning, MessageSource::Backend, {}, std::string{kNoImage});
      toldNoImage_ = true;
      return false;
    case VK_ERROR_OUT_OF_DATE_KHR:
    case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
      outOfDate_ = true;
      return false;
    // A suboptimal image is still drawn and shown; the flag makes the next frame rebuild the swap
    // chain.
    case VK_SUBOPTIMAL_KHR:
      outOfDate_ = true;
      break;
    case VK_SUCCESS:
      break;
    default:
      context_->checkResult(acquired, "Taking a screen image to draw into");
      lost_ = true;
      result.status = PresentStatus::lost;
      return false;
  }
  // An index outside the images this presenter holds loses the presenter rather than reading past
  // screenImages_.
  if (index >= screenImages_.size()) {
    loseWith("The screen handed over image " + std::to_string(index) + " of " + std::to_string(screenImages_.size()) +
             ", which this program never made.  Updating the graphics driver is the remedy.");
    result.status = PresentStatus::lost;
    return false;
  }
  const Clock::time_point inHand = Clock::now();
  result.secondsToImage = secondsBetween(start, inHand);
  result.secondsAcquiring = secondsBetween(asked, inHand);
  return true;
}

bool PresenterImpl::drawAndSubmit(PresentResult& result, std::uint32_t index, const DrawFrame& drawFrame,
                                  bool readBack, std::unique_ptr<Frame>& frame) {
  const auto notHanded = [this] {
    return "A frame could not be handed to the graphics (the device's messages say why), so nothing more is shown "
           "in " +
           facts_.windowDescription + ".";
  };
  frame = device_->newFrame();
  if (!frame) {
    loseWith(notHanded());
    result.status = PresentStatus::lost;
    return false;
  }
  ScreenImage& image = screenImages_[index];
  // The frame's barriers start from what the display left: nothing written that the frame must wait for.
  image.picture->layout = image.presentedBefore ? VK_IMAGE_LAYOUT_PRESENT_SRC_KHR : VK_IMAGE_LAYOUT_UNDEFINED;
  image.picture->access = AccessRecord{VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, 0, 0, 0};
  const FrameSlot& slot = slots_[framesPresented_ % slots_.size()];
  // The frame waits on the slot's acquire semaphore and signals the image's renderDone, which show
  // then waits on.
  handToScreen(*frame, ScreenHandoff{slot.imageAcquired, image.renderDone, image.picture});

  // With tiles set, the draw is asked for the largest tile's size instead of the whole screen.
  const PixelSize asked = askedSize(result.size);
  std::shared_ptr<RenderTarget> picture = drawFrame ? drawFrame(*frame, asked) : nullptr;
  // A picture from another device is dropped, as if drawFrame had given none.
  if (picture && !targetPicture(*picture)) {
    context_->refuse(
        "The picture handed to the window was not made by this Vulkan device, so the window is shown black.  This is "
        "a fault in the program.");
    picture.reset();
  }
  addOutputPass(*frame, *image.target, picture, asked);
  if (readBack && facts_.screenUsage == VK_IMAGE_USAGE_TRANSFER_SRC_BIT) result.grab = frame->readBackTarget(*image.target);

  // On a failed submit the read-back grab goes with the frame; presentedBefore is set only after a
  // submit succeeds, so an image never drawn still starts from undefined.
  if (!frame->submit()) {
    loseWith(notHanded());
    frame.reset();
    result.grab.reset();
    result.status = PresentStatus::lost;
    return false;
  }
  if (options_.keepBarrierNotes) result.barrierNotes = frame->barrierNotes();
  image.presentedBefore = true;
  return true;
}

void PresenterImpl::show(PresentResult& result, std::uint32_t index, std::unique_ptr<Frame> frame) {
  ScreenImage& image = screenImages_[index];
  auto info = vkRecord<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &image.renderDone;
  info.swapchainCount = 1;
  info.pSwapchains = &swapChain_;
  info.pImageIndices = &index;
  // Id 0 means pacing is not in use, and then no present id record is chained.
  const std::uint64_t id = pacing_.issueId();
  auto presentId = vkRecord<VkPresentIdKHR>(VK_STRUCTURE_TYPE_PRESENT_ID_KHR);
  if (id != 0) {
    presentId.swapchainCount = 1;
    presentId.pPresentIds = &id;
    info.pNext = &presentId;
  }
  VkResult presented = VK_SUCCESS;
  {
    // The queue is shared with the device's submissions, hence the lock.
    std::lock_guard lock(context_->submitLock);
    presented = vkQueuePresentKHR(context_->queue, &info);
  }
  // The frame is kept in its slot and the count advances whatever the present answered, so the
  // slot's next use waits on this frame.
  slots_[framesPresented_ % slots_.size()].frame = std::move(frame);
  ++framesPresented_;
  const PresentOutcome outcome = presentOutcome(presented);
  result.status = outcome.status;
  outOfDate_ = outOfDate_ || outcome.outOfDate;
  if (outcome.lost) {
    context_->checkResult(presented, "Showing a frame");
    lost_ = true;
  }
}

PixelSize PresenterImpl::askedSize(PixelSize screen) const {
  if (tiles_.empty()) return screen;
  const PixelSize largest = largestChunk(tiles_);
  return largest.empty() ? screen : largest;
}

// Waits for every frame a slot still holds; the queue itself is waited on only while the device is
// neither lost nor destroyed.
void PresenterImpl::finishFrames() {
  for (FrameSlot& slot : slots_) {
    if (!slot.frame) continue;
    slot.frame->wait();
    slot.frame.reset();
  }
  if (context_->lost.load() || context_->device == VK_NULL_HANDLE) return;
  waitForQueue();
}

// Serialised with submissions and presents through submitLock.
void PresenterImpl::waitForQueue() {
  std::lock_guard lock(context_->submitLock);
  vkQueueWaitIdle(context_->queue);
}

// Waits for the picture idToAwait names, bounded by four refresh intervals; nothing is waited when
// pacing is off, nothing is due, the presenter is lost or there is no swap chain. A give-up turns
// pacing off in the facts and warns only the first time.
ShownWait PresenterImpl::waitShown(double refreshHz, bool countTimeouts) {
  ShownWait answer;
  answer.usedDisplayWait = pacing_.inUse();
  if (!answer.usedDisplayWait) return answer;
  const std::uint64_t id = pacing_.idToAwait();
  if (id == 0 || lost_ || swapChain_ == VK_NULL_HANDLE) return answer;
  const Clock::time_point start = Clock::now();
  const VkResult waited =
      context_->waitForPresent(context_->device, swapChain_, id, displayWaitNanoseconds(refreshHz));
  answer.seconds = secondsBetween(start, Clock::now());
  const WaitVerdict verdict = pacing_.settle(id, waited, countTimeouts);
  answer.shown = verdict.shown;
  if (verdict.outOfDate) outOfDate_ = true;
  if (verdict.gaveUp) {
    answer.usedDisplayWait = false;
    facts_.waitsForDisplay = false;
    if (verdict.firstGiveUp) {
      context_->report(MessageKind::Warning, MessageSource::Backend, {}, displayStoppedNotice(waited));
    }
  }
  return answer;
}

void PresenterImpl::setWaitsForDisplay(bool on) {
  pacing_.setWanted(on);
  refreshPacingFacts();
}

void PresenterImpl::refreshPacingFacts() {
  // Before the first swap chain the facts say nothing of pacing, so a description made then has no pacing words.
  if (facts_.format != 0) facts_.waitsForDisplay = pacing_.inUse();
}

// Frames and the queue are finished and the swap chain destroyed before the old surface goes,
// since a swap chain must not outlive its surface, and the slot semaphores are made anew. Any
// failure marks the presenter lost; on success outOfDate_ makes the next present build a swap
// chain for the new surface.
bool PresenterImpl::moveToWindow(std::string& why) {
  finishFrames();
  waitForQueue();
  dropSwapChain();
  swapChainMade_ = false;
  destroySlotSemaphores();
  if (!makeSlotSemaphores("Making a frame's semaphore for its screen image again")) {
    lost_ = true;
    why = "a semaphore could not be made (the device's messages say why)";
    return false;
  }
  if (context_->surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(context_->instance, context_->surface, nullptr);
  std::string reason;
  context_->surface = window_->makeSurface(context_->instance, reason);
  if (context_->surface == VK_NULL_HANDLE) {
    lost_ = true;
    why = "no surface could be made for the new window: " + reason;
    return false;
  }
  VkBool32 supported = VK_FALSE;
  // The queue family must be able to present to the new surface.
  const VkResult asked = vkGetPhysicalDeviceSurfaceSupportKHR(context_->physicalDevice, context_->queueFamily,
                                                              context_->surface, &supported);
  if (asked != VK_SUCCESS || supported != VK_TRUE) {
    lost_ = true;
    why = "the graphics cannot show in the new window; start the program again";
    return false;
  }
  outOfDate_ = true;
  lost_ = false;
  facts_.windowDescription = window_->describe();
  return true;
}

// On failure the handle is set to null so later destruction skips it.
bool PresenterImpl::makeSemaphore(VkSemaphore& semaphore, std::string_view step) {
  const auto info = vkRecord<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
  if (context_->checkResult(vkCreateSemaphore(context_->device, &info, nullptr, &semaphore), step)) return true;
  semaphore = VK_NULL_HANDLE;
  return false;
}

bool PresenterImpl::makeSlotSemaphores(std::string_view step) {
  for (FrameSlot& slot : slots_) {
    if (!makeSemaphore(slot.imageAcquired, step)) return false;
  }
  return true;
}

void PresenterImpl::destroySlotSemaphores() {
  for (FrameSlot& slot : slots_) {
    if (slot.imageAcquired != VK_NULL_HANDLE) vkDestroySemaphore(context_->device, slot.imageAcquired, nullptr);
    slot.imageAcquired = VK_NULL_HANDLE;
  }
}

// Each image's renderDone semaphore goes with it; swapChainsReplaced counts only swap chains that
// existed.
void PresenterImpl::dropSwapChain() {
  for (ScreenImage& image : screenImages_) {
    if (image.renderDone != VK_NULL_HANDLE) vkDestroySemaphore(context_->device, image.renderDone, nullptr);
  }
  screenImages_.clear();
  if (swapChain_ == VK_NULL_HANDLE) return;
  vkDestroySwapchainKHR(context_->device, swapChain_, nullptr);
  swapChain_ = VK_NULL_HANDLE;
  ++facts_.swapChainsReplaced;
}

// Reports the text through the device and marks the presenter lost, so later presents return at
// once.
void PresenterImpl::loseWith(std::string text) {
  context_->refuse(std::move(text));
  lost_ = true;
}

}  // namespace detail

// Refuses before making anything: a device from another backend, one made without this window or
// for another, frames in flight outside 1 to 3, or a lost device; the presenter is returned only
// once prepare succeeds.
std::unique_ptr<VulkanPresenter> makePresenter(RenderDevice& device, WindowSurface& window,
                                               const PresenterOptions& options, std::string& why) {
  detail::DeviceState* context = deviceHandles(device).state;
  if (context == nullptr) {
    why = "The device was not made by this Vulkan backend, so it cannot show pictures in a window.  This is a fault "
          "in the program.";
    return nullptr;
  }
  if (context->surface == VK_NULL_HANDLE || context->surfaceWindow != &window) {
    why = std::string{"The device was made "} +
          (context->surface != VK_NULL_HANDLE ? "for another window" : "without a window") +
          ", so it cannot show pictures in " + window.describe() +
          ".  Make the device with this window (DeviceOptions::window).  This is a fault in the program.";
    return nullptr;
  }
  if (options.framesInFlight < 1 || options.framesInFlight > 3) {
    why = "A presenter was asked for " + std::to_string(options.framesInFlight) +
          " frames in flight; 1, 2 or 3 are allowed.  This is a fault in the program.";
    return nullptr;
  }
  if (device.isLost()) {
    why = "The graphics were lost earlier, and the device must be made again before anything is shown.";
    return nullptr;
  }
  auto presenter = std::make_unique<detail::PresenterImpl>(device, *context, window, options);
  std::string reason;
  if (!presenter->prepare(reason)) {
    why = "Nothing can be shown in " + window.describe() + ": " + reason;
    return nullptr;
  }
  return presenter;
}

}  // namespace lum::vulkan
