/*
 * Opens a registry place as the program's live place. It makes the place's hearing and effect,
 * then fills the context with the services, the place's media and a `DoorProjector` for places
 * drawn inside it. Next it asks the effect to `create`, and only then makes the frame clock, depth
 * states and picture targets. `open` reports failure by returning null, with `why` set and the
 * step it stopped at. A stop flag, checked between the stages, abandons the opening.
 */
#include "effect/LivePlace.h"

#include <utility>

#include "effect/DoorProjector.h"
#include "effect/PlaceMedia.h"
#include "effect/PlaceSeeds.h"
#include "render/Rightsizer.h"
#include "render/TextureDescription.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::win {
namespace {

// Maps the descriptor's three switches in the same order `DoorProjection::open` uses.
HearingWants wantsOf(const EffectDescriptor& descriptor) {
  return HearingWants{descriptor.wantsBeats != 0, descriptor.beatUniformsTracked != 0, descriptor.wantsMelody != 0};
}

// The last field turns the place's own clock off, matching `setOwnClock(false)` after `create`.
PlaceFrame::Setup frameSetup(const EffectDescriptor& descriptor, std::uint32_t launch) {
  const PlaceSeeds seeds = placeSeeds(launch);
  return PlaceFrame::Setup{wantsOf(descriptor), launch, seeds.beatOffset, seeds.seedTimeOffset, false};
}

}  // namespace

LivePlace::LivePlace(vulkan::VulkanDevice& device, const EffectEntry& entry)
    : device_(device),
      entry_(&entry),
      deadlines_(std::make_shared<MeasuredDeadlines>()),
      media_(std::make_unique<PlaceMedia>()),
      gpu_(std::make_shared<GpuReadings>()) {}

LivePlace::~LivePlace() = default;

std::unique_ptr<LivePlace> LivePlace::open(const EffectEntry& entry, vulkan::VulkanDevice& device, AppBundle* bundle,
                                           const Services& services, const std::string& beatNetPath,
                                           std::uint32_t launch, PixelSize size, std::string& why, OpenStep* step) {
  // When the caller passes no step, failures write into this local instead.
  OpenStep unused = OpenStep::row;
  OpenStep& failedAt = step != nullptr ? *step : unused;
  // A null stop flag never stops the opening; a raised one counts as `notReady`.
  const auto stopped = [&services, &why, &failedAt] {
    if (services.stop == nullptr || !services.stop->load()) return false;
    why = "the opening was stopped";
    failedAt = OpenStep::notReady;
    return true;
  };
  const EffectDescriptor* descriptor = entry.descriptor;
  if (descriptor == nullptr || entry.factory == nullptr) {
    why = "the table's row has no effect";
    failedAt = OpenStep::row;
    return nullptr;
  }
  std::unique_ptr<LivePlace> place(new LivePlace(device, entry));
  place->hearing_ = std::make_unique<PlaceHearing>(
      PlaceHearing::Settings{beatNetPath, descriptor->wantsMelody != 0, services.waitForMelody});
  place->effect_ = entry.factory();
  if (!place->effect_) {
    why = std::string("the table made nothing for ") + effectSlug(&entry);
    failedAt = OpenStep::row;
    return nullptr;
  }

  // Checked again after `create` and before the frame clock, so a stop lands at the next stage
  // boundary.
  if (stopped()) return nullptr;
  EffectContext context;
  context.device = &device;
  context.deadlines = place->deadlines_.get();
  context.text = services.text;
  context.bundle = bundle;
  context.launch = launch;
  context.size = size;
  context.tier = MachineTier::forDevice(device.facts().deviceName, device.facts().isCpu);
  setLowestRungsOnly(context.tier.processor);
  place->media_->open(*descriptor, device, services, launch, context);
  // Left empty when the services give none, and `DoorProjector` then falls back to `mayRunHere`.
  std::function<bool(const EffectEntry&)> mayProject;
  if (services.mayProject != nullptr) mayProject = *services.mayProject;
  // The live place's launch is the host launch, so its projections are numbered from `launch + 1`,
  // and they never follow their own clock.
  place->projector_ = std::make_unique<DoorProjector>(device, beatNetPath, launch, false,
                                                      DoorProjector::Services{services.text, bundle},
                                                      std::move(mayProject));
  context.projector = place->projector_.get();

  if (stopped()) return nullptr;
  // The effect is dropped on refusal, and the step is `notReady` rather than `graphics`.
  if (!place->effect_->create(context)) {
    why = std::string(effectSlug(&entry)) +
          " could not be made ready (said in the log); its shaders are looked for in the program's Shaders folder, "
          "its framing in its Resources folder";
    place->effect_.reset();
    failedAt = OpenStep::notReady;
    return nullptr;
  }
  place->effect_->setOwnClock(false);
  if (stopped()) return nullptr;
  place->frame_ = std::make_unique<PlaceFrame>(frameSetup(*descriptor, launch));
  // `||` skips the targets when the depth states fail; both failures set `why` themselves.
  if (!place->makeDepthStates(why) || !place->makeTargets(size, why)) {
    failedAt = OpenStep::graphics;
    return nullptr;
  }
  return place;
}

bool LivePlace::makeDepthStates(std::string& why) {
  depthStates_ = {device_.createDepthState(false, false), device_.createDepthState(true, true),
                  device_.createDepthState(false, true)};
  for (const std::shared_ptr<DepthState>& state : depthStates_) {
    if (!state) {
      why = "the graphics refused the depth states (said in the log)";
      return false;
    }
  }
  return true;
}

// The picture, depth target and size are assigned only after every target is made. A refusal
// leaves the previous ones and `size_` as they were.
bool LivePlace::makeTargets(PixelSize size, std::string& why) {
  // A window of no size keeps what it had, so the next frame with a real size tries again.
  if (size.empty()) return true;
  std::shared_ptr<RenderTarget> picture =
      device_.createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
  if (!picture) {
    why = "the graphics refused a picture " + std::to_string(size.width) + " by " + std::to_string(size.height) +
          " (said in the log)";
    return false;
  }
  std::shared_ptr<RenderTarget> depth;
  // A depth target is made only for a place whose descriptor asks for one, as in
  // `DoorProjection::makeDepth`, and otherwise `depth_` becomes null.
  if (entry_->descriptor->screenDepth == 1) {
    TextureDescription description = describePicture(size.width, size.height, PixelFormat::Depth32Float);
    description.tileOnly = 1;
    depth = device_.createRenderTarget(description);
    if (!depth) {
      why = "the graphics refused the depth target (said in the log)";
      return false;
    }
  }
  picture_ = std::move(picture);
  depth_ = std::move(depth);
  size_ = size;
  return true;
}

}  // namespace lum::win
