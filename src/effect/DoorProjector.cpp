/*
 * Opens another place of the registry at a fixed size and, once a frame, runs it on the host's
 * hearing and draws its screen pass into one of the host's targets. `DoorProjector::project` looks
 * the slug up, checks the row and the size, hands out the next launch number and opens a
 * `DoorProjection`. That projection readies its depth states, optional depth target, hearing,
 * frame clock and effect in that order. Each frame it builds its own hearing from the host's
 * snapshot and lets the effect encode through a `ComposeReadsKept` wrapper. It then opens a pass
 * whose reads are the targets that wrapper kept, and has the place's watched buffers advance once
 * the frame completes.
 */
#include "effect/DoorProjector.h"

#include <array>
#include <utility>
#include <vector>

#include "effect/ComposeReadsKept.h"
#include "effect/EffectRegistry.h"
#include "effect/PlaceSeeds.h"
#include "hearing/HearingRecord.h"
#include "hearing/PlaceHearing.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "render/vulkan/DeviceOptions.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

constexpr const char* kTag = "DoorProjector 1.0";
// The door's pass clears to this colour only when the place's descriptor does not mark it as
// covering the screen.
constexpr std::array<double, 4> kDoorClear{0.0039, 0.0075, 0.0222, 1.0};

// `%.*s` takes an int precision, and a `string_view` need not end in a null, so the logs print
// exactly the slug's characters.
int slugLength(std::string_view slug) { return static_cast<int>(slug.size()); }

// One place drawn inside another: its own hearing and frame clock, fed the host's snapshot, its screen pass
// drawn into the host's target.
class DoorProjection final : public ProjectedEffect {
 public:
  // The pass label is formed once here; a slug `tide` gives "the projected tide".
  DoorProjection(std::string_view slug, const EffectEntry& entry, PixelSize size)
      : name_(slug), entry_(entry), size_(size), passLabel_("the projected " + name_) {}

  // The place keeps what it baked before it goes; the rest goes in the reverse order of the fields.
  ~DoorProjection() override {
    // `effect_` is null when `open` stopped before the factory or when `create` refused it, so no
    // keeping is asked then. Declared last, `effect_` is destroyed before the depth states, depth
    // target, frame and hearing.
    if (effect_) effect_->keepBeforeClosing();
  }

  const std::string& name() const override { return name_; }
  bool projectThroughDoor(const Hearing& host, FramePasses& passes, RenderTarget& target) override;
  std::string_view nowShowing() override { return effect_ ? effect_->nowShowing() : std::string_view{}; }

  // Readies the place at `launch`; false after one log line.
  bool open(RenderDevice& device, const DoorProjector::Services& services, const std::string& beatNetPath,
            std::uint32_t launch, bool ownClock);

 private:
  bool makeDepth(RenderDevice& device);
  bool targetFits(const RenderTarget& target);
  bool drawDoor(FramePasses& passes, RenderTarget& target, const ComposeReadsKept& wrapper);
  void watchBuffers(FramePasses& passes);
  const EffectDescriptor& descriptor() const { return *entry_.descriptor; }

  std::string name_;
  const EffectEntry& entry_;
  PixelSize size_;
  std::string passLabel_;
  std::unique_ptr<PhotoSlideshow> photos_;
  std::unique_ptr<PlaceHearing> hearing_;
  std::unique_ptr<PlaceFrame> frame_;
  // In the order `ScreenDraw` takes them: no test or write, test and write, test only.
  std::array<std::shared_ptr<DepthState>, 3> depthStates_;
  // Made only when the descriptor's `screenDepth` is 1; otherwise null, and the door's pass has no
  // depth attachment.
  std::shared_ptr<RenderTarget> depth_;
  // Rebuilt from the host's snapshot each frame by `hearing_`, then composed with the frame clock
  // into `record_`, which is what the effect hears.
  PlaceHeard heard_;
  Hearing record_;
  // Set on the first size or format mismatch, so that mismatch is logged once for each projection.
  bool warned_ = false;
  std::unique_ptr<EffectModule> effect_;
};

// Each step needs the one before it. On any failure one line is logged and false is returned, and
// `project` then discards the projection.
bool DoorProjection::open(RenderDevice& device, const DoorProjector::Services& services,
                          const std::string& beatNetPath, std::uint32_t launch, bool ownClock) {
  depthStates_ = {device.createDepthState(false, false), device.createDepthState(true, true),
                  device.createDepthState(false, true)};
  if (!depthStates_[0] || !depthStates_[1] || !depthStates_[2]) {
    logErr("%s: the projected %s could not be shown: the device refused the host's depth states (said above).\n",
           kTag, name_.c_str());
    return false;
  }
  if (!makeDepth(device)) return false;
  // The melody tracker runs only for a place that wants melody; the third setting is always false
  // for a projection.
  hearing_ = std::make_unique<PlaceHearing>(
      PlaceHearing::Settings{beatNetPath, descriptor().wantsMelody != 0, false});
  const win::PlaceSeeds seeds = win::placeSeeds(launch);
  const HearingWants wants{descriptor().wantsBeats != 0, descriptor().beatUniformsTracked != 0,
                           descriptor().wantsMelody != 0};
  // Seeds come from the launch number, so each projection, having its own number, gets its own
  // offsets. `ownClock` reaches both the frame clock and, below, the effect.
  frame_ = std::make_unique<PlaceFrame>(
      PlaceFrame::Setup{wants, launch, seeds.beatOffset, seeds.seedTimeOffset, ownClock});
  effect_ = entry_.factory();
  if (!effect_) {
    logErr("%s: the table's factory for the projected %s made nothing.\n", kTag, name_.c_str());
    return false;
  }
  // `deadlines`, `projector` and `size` stay at their defaults: a projected place has no frame
  // budget, cannot project further places, and sees the size {0, 0}.
  EffectContext context;
  context.device = &device;
  context.text = services.text;
  context.bundle = services.bundle;
  // `photos_` owns the slideshow and is declared before `effect_`, so it outlives the place that
  // holds its pointer.
  if (descriptor().pictureSize != 0) {
    photos_ = std::make_unique<NoPicturesChosen>();
    context.photos = photos_.get();
  }
  context.launch = launch;
  context.tier = MachineTier::forDevice(device.facts().deviceName, device.facts().isCpu);
  // On refusal the effect is dropped, so the destructor does not ask it to keep anything.
  if (!effect_->create(context)) {
    logErr("%s: the projected %s refused to start (said above).\n", kTag, name_.c_str());
    effect_.reset();
    return false;
  }
  effect_->setOwnClock(ownClock);
  return true;
}

// A place without `screenDepth` 1 needs no depth target and succeeds with `depth_` left null.
bool DoorProjection::makeDepth(RenderDevice& device) {
  if (descriptor().screenDepth != 1) return true;
  TextureDescription description = describePicture(size_.width, size_.height, PixelFormat::Depth32Float);
  description.tileOnly = 1;
  depth_ = device.createRenderTarget(description);
  if (depth_) return true;
  logErr("%s: the projected %s could not be shown: the device refused its depth target, %u by %u (said above).\n",
         kTag, name_.c_str(), size_.width, size_.height);
  return false;
}

// Returns false without drawing when the host has no heard snapshot, the place never became ready,
// or the target does not fit. The order matters. `encode` fills the wrapper's kept targets, which
// `drawDoor` reads, and `hear` must come before `encode`.
bool DoorProjection::projectThroughDoor(const Hearing& host, FramePasses& passes, RenderTarget& target) {
  if (!host.heard || !effect_) return false;
  if (!targetFits(target)) return false;
  const FrameTime time{host.seconds, host.dt, host.frame};
  hearing_->build(heard_, time, *host.heard);
  frame_->compose(record_, time, *host.heard, heard_, size_.width, size_.height, false);
  effect_->hear(record_);
  // Lives only for this call; `kept()` is copied into the pass description before it goes.
  ComposeReadsKept wrapper(passes);
  effect_->encode(FrameEncoder{nullptr, size_, &wrapper});
  const bool opened = drawDoor(passes, target, wrapper);
  // Runs even when the pass did not open, since the buffers were already updated during this
  // frame's `encode`.
  watchBuffers(passes);
  frame_->countShown();
  return opened;
}

// The door keeps its last picture when the host's target is not the one the place was started for.
bool DoorProjection::targetFits(const RenderTarget& target) {
  const TextureDescription& description = target.description();
  if (description.width == size_.width && description.height == size_.height &&
      description.format == PixelFormat::RGBA16Float) {
    return true;
  }
  if (!warned_) {
    warned_ = true;
    logErr("%s: the projected %s was started at %u by %u and draws in RGBA16Float; its target is %u by %u, so it "
           "stays as it was.\n",
           kTag, name_.c_str(), size_.width, size_.height, description.width, description.height);
  }
  return false;
}

// With `coversScreen` 1 the colour is not cleared, because the place draws over all of it;
// otherwise it starts from `kDoorClear`. Depth clears to 1.0 and is not stored. False when the
// host gives no pass, and then `drawToScreen` is not called.
bool DoorProjection::drawDoor(FramePasses& passes, RenderTarget& target, const ComposeReadsKept& wrapper) {
  PassDescription description;
  description.label = passLabel_;
  ColorAttachment colour;
  colour.target = &target;
  colour.load = descriptor().coversScreen == 1 ? LoadAction::DontCare : LoadAction::Clear;
  colour.store = StoreAction::Store;
  colour.clearColor = kDoorClear;
  description.colorAttachments.push_back(colour);
  if (depth_) description.depth = DepthAttachment{depth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  description.reads = wrapper.kept();
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return false;
  effect_->drawToScreen(ScreenDraw{scope.get(), depthStates_[0], depthStates_[1], depthStates_[2], size_});
  return true;
}

// The buffers the place rewrote this frame move on to their next copies once the frame has completed.
void DoorProjection::watchBuffers(FramePasses& passes) {
  const std::span<const std::shared_ptr<DynamicBuffer>> watched = effect_->frameWatchers();
  if (watched.empty()) return;
  passes.whenDone([buffers = std::vector<std::shared_ptr<DynamicBuffer>>(watched.begin(), watched.end())] {
    for (const std::shared_ptr<DynamicBuffer>& buffer : buffers) {
      if (buffer) buffer->frameCompleted();
    }
  });
}

}  // namespace

// Launch numbers follow the host's: with `hostLaunch` 7 the first projection gets 8, the next 9.
DoorProjector::DoorProjector(RenderDevice& device, std::string beatNetPath, std::uint32_t hostLaunch,
                             bool ownClock, Services services, std::function<bool(const EffectEntry&)> mayProject)
    : device_(device),
      beatNetPath_(std::move(beatNetPath)),
      nextLaunch_(hostLaunch + 1),
      ownClock_(ownClock),
      services_(services),
      mayProject_(std::move(mayProject)) {}

DoorProjector::~DoorProjector() = default;

// A row without a descriptor or factory is refused even when the caller's `mayProject` would allow
// it.
bool DoorProjector::mayProjectRow(const EffectEntry& entry) const {
  if (!entry.descriptor || !entry.factory) return false;
  return mayProject_ ? mayProject_(entry) : mayRunHere(&entry);
}

// `&&` stops before `*entry` when no row matched, so the null pointer is never read.
bool DoorProjector::mayProject(std::string_view slug) const {
  const EffectEntry* entry = nullptr;
  return findEffect(slug, entry) && mayProjectRow(*entry);
}

// Each refusal logs one line and returns null. The launch number is taken only after every check
// passes, but it is used up even when `open` fails: if launch 8 fails, the next projection gets 9.
std::unique_ptr<ProjectedEffect> DoorProjector::project(std::string_view slug, std::uint32_t width,
                                                        std::uint32_t height) {
  const EffectEntry* entry = nullptr;
  if (!findEffect(slug, entry)) {
    logErr("%s: no visualizer named '%.*s' in this program's table to project.\n", kTag, slugLength(slug),
           slug.data());
    return nullptr;
  }
  if (!mayProjectRow(*entry)) {
    logErr("%s: '%.*s' may not be drawn inside another place here.\n", kTag, slugLength(slug), slug.data());
    return nullptr;
  }
  if (width == 0 || height == 0) {
    logErr("%s: '%.*s' cannot be projected at %u by %u.\n", kTag, slugLength(slug), slug.data(), width, height);
    return nullptr;
  }
  const std::uint32_t launch = nextLaunch_++;
  auto projection = std::make_unique<DoorProjection>(slug, *entry, PixelSize{width, height});
  if (!projection->open(device_, services_, beatNetPath_, launch, ownClock_)) return nullptr;
  return projection;
}

}  // namespace lum
