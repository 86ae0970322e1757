// The live place's frame: hearing, the effect's passes, the program's screen pass and the handlers that run
// once the frame's GPU work is done.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/LivePlace.h"
#include "effect/PlaceMedia.h"
#include "hearing/Listener.h"
#include "render/FramePasses.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::win {
namespace {

constexpr std::uint8_t kLoadClear = 1;
constexpr std::uint8_t kLoadDontCare = 2;
constexpr std::uint8_t kStore = 0;
constexpr std::uint8_t kDontStore = 1;
// A dark blue-black behind places that do not cover the picture.
constexpr std::array<float, 4> kClearColour{0.0039f, 0.0075f, 0.0222f, 1.0f};
// The step the unseen frames are heard with: one picture at sixty a second.
constexpr double kUnseenFrameSeconds = 1.0 / 60.0;
// A place's first frame often goes another road than the frames after it (a kept picture drawn once, then only
// the tiles of it that move), and the software graphics compile each road's code at its first draw: the second
// frame's road is compiled under the opening's notice too, not on the frame loop at the first real frame.
constexpr std::uint64_t kUnseenFrames = 2;
// The unseen frames are drawn small: the shader code the graphics compile for them is the same at any size, and
// a place's first frame at the picture's own size would cost as much again as the real first frame.
constexpr std::uint32_t kUnseenLongestSide = 160;

}  // namespace

void LivePlace::advance(Listener& listener, double hearingTime, double placeTime, double dt, std::uint64_t frame,
                        float capturePeak) {
  if (heardUnmade_) giveBackWatchers();
  heard_.capturePeak = capturePeak;
  listener.heardAt(heard_, hearingTime);
  hearing_->build(placeHeard_, FrameTime{hearingTime, dt, frame}, heard_);
  frame_->compose(hearingRecord_, FrameTime{placeTime, dt, frame}, heard_, placeHeard_, std::max(size_.width, 1u),
                  std::max(size_.height, 1u), false);
  hearingRecord_.gpuSeconds = gpu_->last.load(std::memory_order_relaxed);
  hearingRecord_.gpuTotal = gpu_->total.load(std::memory_order_relaxed);
  if (placeHeard_.phraseMark) media_->phraseEnded();
  effect_->hear(hearingRecord_);
  heardUnmade_ = true;
}

void LivePlace::giveBackWatchers() {
  for (const std::shared_ptr<DynamicBuffer>& buffer : effect_->frameWatchers()) {
    if (buffer) buffer->frameCompleted();
  }
  heardUnmade_ = false;
}

bool LivePlace::add(vulkan::Frame& frame, PixelSize size, std::string& why) {
  if (!(size == size_) && !makeTargets(size, why)) return false;
  if (!picture_) return true;
  // The screen pass reads what the effect's passes name, gathered straight into its description.
  vulkan::RenderPassDescription screenPass = vulkan::reusedPassDescription();
  if (std::unique_ptr<FramePasses> passes =
          vulkan::makeFramePasses(device_, frame, device_.compute(), screenPass.reads)) {
    effect_->encode(FrameEncoder{nullptr, size_, passes.get()});
  }
  shown_ = effect_->pictureAsDrawn();
  if (shown_ && shown_->description().width == size_.width && shown_->description().height == size_.height) {
    vulkan::reusePassDescription(std::move(screenPass));
  } else {
    shown_.reset();
    addScreenPass(frame, std::move(screenPass));
  }
  addWatchers(frame);
  heardUnmade_ = false;
  addTiming(frame);
  added_ = true;
  return true;
}

void LivePlace::countShown() {
  if (added_) frame_->countShown();
}

bool LivePlace::drawUnseenFrame(std::string& why) {
  if (!picture_) return true;
  const PixelSize opened = size_;
  Listener silence;
  for (std::uint64_t number = 0; number < kUnseenFrames; ++number) {
    const double time = static_cast<double>(number) * kUnseenFrameSeconds;
    advance(silence, time, time, kUnseenFrameSeconds, number, 0);
    std::unique_ptr<vulkan::Frame> frame = device_.newFrame();
    if (!add(*frame, unseenSize(opened), why)) return false;
    if (!frame->submit() || !frame->wait()) {
      why = "the graphics did not finish an unseen frame (said in the log)";
      return false;
    }
  }
  return makeTargets(opened, why);
}

PixelSize unseenSize(PixelSize picture) {
  const std::uint32_t longest = std::max(picture.width, picture.height);
  if (longest <= kUnseenLongestSide) return picture;
  const auto shrunk = [longest](std::uint32_t side) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(
                                          (std::uint64_t{side} * kUnseenLongestSide + longest / 2) / longest));
  };
  return {shrunk(picture.width), shrunk(picture.height)};
}

void LivePlace::addScreenPass(vulkan::Frame& frame, vulkan::RenderPassDescription description) {
  const EffectDescriptor& descriptor = *entry_->descriptor;
  description.label.assign("the program's screen pass (").append(descriptor.slug).append(")");
  vulkan::RenderPassDescription::ColorAttachment colour;
  colour.target = picture_.get();
  colour.load = descriptor.coversScreen == 1 ? kLoadDontCare : kLoadClear;
  colour.store = kStore;
  colour.clearColor = kClearColour;
  description.colorAttachments.assign(1, colour);
  if (depth_) {
    description.depth.target = depth_.get();
    description.depth.load = kLoadClear;
    description.depth.store = kDontStore;
    description.depth.clearDepth = 1.0f;
  }
  frame.addPass(std::move(description), vulkan::detail::recycledCall([effect = effect_.get(), states = depthStates_,
                                                                      size = size_](EncodeScope& scope) {
                  effect->drawToScreen(ScreenDraw{&scope, states[0], states[1], states[2], size});
                }));
}

void LivePlace::addWatchers(vulkan::Frame& frame) {
  const std::span<const std::shared_ptr<DynamicBuffer>> watchers = effect_->frameWatchers();
  if (watchers.empty()) return;
  // The list and the handler reuse the memory of earlier frames', so that a steady frame allocates nothing.
  vulkan::detail::ReusedList<std::vector<std::shared_ptr<DynamicBuffer>>> buffers;
  buffers->assign(watchers.begin(), watchers.end());
  frame.whenDone(vulkan::detail::recycledCall([buffers = std::move(buffers)] {
    for (const std::shared_ptr<DynamicBuffer>& buffer : *buffers) {
      if (buffer) buffer->frameCompleted();
    }
  }));
}

void LivePlace::addTiming(vulkan::Frame& frame) {
  frame.whenTimed(vulkan::detail::recycledCall([gpu = gpu_, deadlines = deadlines_](double seconds) {
    gpu->note(seconds);
    deadlines->noteGpu(seconds);
  }));
}

}  // namespace lum::win
