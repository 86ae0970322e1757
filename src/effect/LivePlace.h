#pragma once
// The one place that is open: the effect made from a registry row together with everything it was promised at
// `create` (its hearing, its frame composer, its frame budget, its door projector, the depth states and the
// picture it draws into). The shell opens it on its opening thread, then drives it on the main thread: `advance`
// once a frame, `add` when the presenter has a frame to fill, `countShown` after a frame reached the screen.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "effect/EffectRegistry.h"
#include "effect/GpuReadings.h"
#include "effect/MeasuredDeadlines.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "hearing/HearingRecord.h"
#include "hearing/PlaceHearing.h"
#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum {

class Listener;
struct DecodedImage;
class PictureChoice;
class VideoClipReader;

// The services that read the user's pictures and videos: a picture decoded by path to at most a height, and a
// video opened by path for frames of at most a height.
using PictureDecoder = DecodedImage (*)(const std::string& path, std::uint32_t height);
using VideoOpener = std::unique_ptr<VideoClipReader> (*)(const std::string& path, std::uint32_t height);

namespace vulkan {
class Frame;
struct RenderPassDescription;
class VulkanDevice;
}  // namespace vulkan

}  // namespace lum

namespace lum::win {

class PlaceMedia;

// The step at which an opening failed.
enum class OpenStep : std::uint8_t {
  row = 0,  // no descriptor, no factory, or the factory made nothing
  notReady = 1,  // the effect's `create` refused
  graphics = 2,  // the graphics refused the depth states or the targets
};

// The size the unseen first frame is drawn at: the picture's shape, its longest side at most 160 pixels.
PixelSize unseenSize(PixelSize picture);

class LivePlace {
 public:
  // What the shell hands to every opened place. Any of them may be absent: the place then gets an empty
  // slideshow or no video wall, and decides in its own `create`.
  struct Services {
    TextRasterizer* text = nullptr;
    PhotoSlideshow* emptyPhotos = nullptr;  // a slideshow that shows nothing
    // Whether a row may be drawn inside another place; absent, `mayRunHere` decides.
    const std::function<bool(const EffectEntry&)>* mayProject = nullptr;
    std::shared_ptr<PictureChoice> pictures;  // the user's chosen pictures
    PictureDecoder pictureReader = nullptr;
    std::shared_ptr<PictureChoice> userVideos;  // the user's chosen videos
    VideoOpener videoReader = nullptr;
    std::shared_ptr<PictureChoice> ownVideos;  // the program's own films
    std::string beatNetPath;  // the beat tracker's weights; the shell passes it as `open`'s path as well
    // Each melody analysis is waited for, so that a run driven in sound time rather than against the clock
    // repeats itself; the shell leaves it off.
    bool waitForMelody = false;
    // Raised when the opening is no longer wanted (the program is quitting): looked at between the opening's
    // steps, so that a place that is slow to make ready is not carried further than the step it is in.
    const std::atomic<bool>* stop = nullptr;
  };

  // Opens the row's place at `size` (0 by 0 opens it without a picture until a frame asks for a real size).
  // Empty, with one sentence in `why` and the step written to `step` when given, when it cannot; what was made
  // is destroyed before it returns.
  static std::unique_ptr<LivePlace> open(const EffectEntry& entry, vulkan::VulkanDevice& device, AppBundle* bundle,
                                         const Services& services, const std::string& beatNetPath,
                                         std::uint32_t launch, PixelSize size, std::string& why, OpenStep* step);

  LivePlace(const LivePlace&) = delete;
  LivePlace& operator=(const LivePlace&) = delete;
  // Releases the GPU readings, the targets, the depth states, the frame composer and the hearing, then the
  // effect while its deadlines and projector still exist, then those.
  ~LivePlace();

  // Makes the picture (and the depth target the row asks for) at `size`; a side of 0 changes nothing. False,
  // with the reason, when the graphics refuse; the old targets then stay.
  bool makeTargets(PixelSize size, std::string& why);

  // Once a frame on the main thread: the listener's snapshot at `hearingTime`, the place's own hearing, the
  // composed record at `placeTime`, then the effect's `hear`. `capturePeak` is the rings' open-stream peak.
  // When the frame heard before was never added, its watchers are given back their copies first, since no
  // frame that reads them will complete.
  void advance(Listener& listener, double hearingTime, double placeTime, double dt, std::uint64_t frame,
               float capturePeak);

  // Lets the effect record its passes into `frame`, then adds the program's screen pass and the handlers that
  // run when the frame is done. False, with the reason, when the picture for `size` cannot be made; true
  // without adding anything while there is no picture. The screen pass calls the effect when the frame is
  // recorded, so the frame is submitted (or dropped) before the place is destroyed.
  bool add(vulkan::Frame& frame, PixelSize size, std::string& why);

  // Counts a frame that reached the screen; nothing before the first added frame.
  void countShown();

  // Once, on the opening thread, right after `open`: two frames of silence heard, each drawn small (`unseenSize`)
  // and waited for, never shown; the picture is then made again at the size it was opened at. What only the
  // first frames cost (the software graphics compile a pipeline's code at its first draw or dispatch, a place
  // builds its scene at its first `hear` and may draw its second frame another way than its first) is paid
  // while the opening's notice is up, not on the frame loop. Nothing without a picture. False, with the reason,
  // when a frame could not be drawn; the place is still whole, and its first real frame meets the same trouble.
  bool drawUnseenFrame(std::string& why);

  EffectModule& effect() const { return *effect_; }
  const EffectEntry& entry() const { return *entry_; }
  // The picture the screen pass draws into (RGBA16Float at `size()`), or the effect's canvas the last frame showed
  // as drawn; empty before the first real size.
  const std::shared_ptr<RenderTarget>& picture() const { return shown_ ? shown_ : picture_; }
  PixelSize size() const { return size_; }
  // The record of the last `advance`.
  const Hearing& hearingRecord() const { return hearingRecord_; }
  const GpuReadings& gpu() const { return *gpu_; }
  const MeasuredDeadlines& deadlines() const { return *deadlines_; }

 private:
  LivePlace(vulkan::VulkanDevice& device, const EffectEntry& entry);

  bool makeDepthStates(std::string& why);
  void addScreenPass(vulkan::Frame& frame, vulkan::RenderPassDescription description);
  void addWatchers(vulkan::Frame& frame);
  // Tells the watchers of a heard frame that no frame will read what they were given.
  void giveBackWatchers();
  void addTiming(vulkan::Frame& frame);

  // Destroyed in reverse: everything the effect was promised outlives the effect.
  vulkan::VulkanDevice& device_;
  const EffectEntry* entry_;
  std::unique_ptr<EffectProjector> projector_;
  std::shared_ptr<MeasuredDeadlines> deadlines_;
  std::unique_ptr<PlaceMedia> media_;  // the slideshow and video walls the effect was given
  std::unique_ptr<EffectModule> effect_;
  std::unique_ptr<PlaceHearing> hearing_;
  std::unique_ptr<PlaceFrame> frame_;
  Heard heard_;
  PlaceHeard placeHeard_;
  Hearing hearingRecord_;
  // No test and no write; test less-or-equal with write; test less-or-equal without write.
  std::array<std::shared_ptr<DepthState>, 3> depthStates_;
  std::shared_ptr<RenderTarget> picture_;
  std::shared_ptr<RenderTarget> depth_;
  // The effect's canvas shown in place of `picture_` when the last added frame drew no screen pass.
  std::shared_ptr<RenderTarget> shown_;
  PixelSize size_;
  bool added_ = false;
  // The last heard frame was not added to a frame (its acquire failed while resizing, or there was no picture),
  // so no completed frame will give back the copies its watchers took.
  bool heardUnmade_ = false;
  std::shared_ptr<GpuReadings> gpu_;
};

}  // namespace lum::win
