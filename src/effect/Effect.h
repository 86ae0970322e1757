#pragma once
// The interface every place implements, and the records its host hands it. A place is made by its registry
// factory, readied once by `create` on the opening thread, then each frame on the main thread hears, encodes
// its passes and draws its finished picture inside the program's screen pass.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "effect/MachineTier.h"
#include "effect/StatLine.h"
#include "render/Geometry.h"

namespace lum {

struct Hearing;
class AppBundle;
class DepthState;
class DynamicBuffer;
class EffectProjector;
class EncodeScope;
class FrameDeadlines;
class FramePasses;
class PhotoSlideshow;
class RenderDevice;
class RenderTarget;
class SectionSource;
class TextRasterizer;
class VideoWall;

// The answer of `command` and `toggle`. The default, not handled with empty texts, means the place ignored it.
struct CommandResult {
  bool handled = false;
  bool on = false;  // a switch's state after the command
  std::int32_t value = 0;  // such as the number of the scene stepped to
  std::string message;  // a sentence for the user
  std::string detail;
};

// How far a place's bake has come. The shell counts a place as settled when `state` is 0, or 2 with `steady`.
struct BakeProgress {
  std::uint8_t state = 0;  // 0 nothing being baked; 1 to 3 baking, as each place says
  std::int32_t secondsLeft = 0;  // at least 1 while baking
  std::int32_t percent = -1;  // 0 to 99 while baking; -1 without an estimate
  bool steady = false;
};

// What `create` receives. A place that needs a service that is absent refuses with its own message.
struct EffectContext {
  const void* reserved[2] = {nullptr, nullptr};  // always empty; traced places hand them on to their keepers
  RenderDevice* device = nullptr;
  FrameDeadlines* deadlines = nullptr;  // the host's frame budget; absent for a place drawn inside another
  TextRasterizer* text = nullptr;
  SectionSource* sectionSource = nullptr;  // absent from every host this program has
  PhotoSlideshow* photos = nullptr;  // only for a place whose descriptor has a picture size
  AppBundle* bundle = nullptr;
  EffectProjector* projector = nullptr;  // absent for a place drawn inside another
  VideoWall* videos = nullptr;  // the user's chosen videos
  VideoWall* ownVideo = nullptr;  // the program's own films
  std::uint32_t launch = 0;  // every random choice of the place is seeded from it
  PixelSize size;  // the picture size at opening; {0, 0} for a place drawn inside another
  DeviceTier tier;  // the device's starting tier; `processor` asks for the sizes made for a processor
};

// What `encode` receives: the picture being drawn and this frame's pass factory (absent: record nothing).
struct FrameEncoder {
  const void* reserved = nullptr;  // always empty from the live place
  PixelSize size;
  FramePasses* passes = nullptr;
};

// What `drawToScreen` receives: the screen pass (absent: draw nothing), the host's three depth states and the
// picture size.
struct ScreenDraw {
  EncodeScope* scope = nullptr;
  std::shared_ptr<DepthState> depthOff;  // no test, no write
  std::shared_ptr<DepthState> depthOn;  // less-or-equal test, writes
  std::shared_ptr<DepthState> depthTestOnly;  // less-or-equal test, no write
  PixelSize size;
};

class EffectModule {
 public:
  virtual ~EffectModule() = default;

  // Builds pipelines and resources; false, after one log line saying why, when the place cannot run.
  virtual bool create(const EffectContext& context) = 0;
  // The place's step for one frame, before it encodes.
  virtual void hear(const Hearing& hearing) = 0;
  // The per-frame buffers the place updated this frame; each moves to its next copy once the frame completes.
  virtual std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() { return {}; }
  virtual void encode(const FrameEncoder&) {}
  virtual void drawToScreen(const ScreenDraw&) {}
  // Asked after `encode`: a place whose `drawToScreen` would only copy a finished canvas of the picture's size
  // answers that canvas, kept for the frame through its passes, and the program shows it as the frame's picture
  // without a screen pass (the copy costs a full pass on a software device). None, the default, draws the
  // screen pass.
  virtual std::shared_ptr<RenderTarget> pictureAsDrawn() { return nullptr; }
  // Appends the place's named counts and readings.
  virtual void statistics(std::vector<StatLine>&) {}
  // Keeps what the place baked (plates, kept pictures) before it is closed.
  virtual void keepBeforeClosing() {}
  // True asks the shell to open the place again for a picture of this size.
  virtual bool wantsWiderPicture(std::uint32_t /*width*/, std::uint32_t /*height*/) { return false; }
  // True makes the place's frame clock follow its own time rather than the wall clock.
  virtual void setOwnClock(bool) {}
  virtual std::string_view nowShowing() { return {}; }
  virtual const char* modeName() { return nullptr; }
  // A user command; `direction` is +1 or -1 for stepping commands.
  virtual CommandResult command(std::uint8_t /*code*/, std::int32_t /*direction*/) { return {}; }
  // A short hint for the user, such as which keys step the pictures.
  virtual std::string_view hint() { return {}; }
  // How far a slowly converging place has come, 0 to 1; -1 when it has nothing to report.
  virtual float readiness() { return -1.0f; }
  virtual BakeProgress bakeProgress() { return {}; }
  // The state of a switch, without changing it.
  virtual CommandResult toggle(std::uint8_t /*code*/) { return {}; }
};

}  // namespace lum
