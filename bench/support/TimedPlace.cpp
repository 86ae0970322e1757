/*
 * Opens a place from its effect entry with the build's resources and beat-tracker weights, feeds
 * it a click track, and builds the per-frame fill that drives it. Each filled frame steps the
 * sound feed by the frame number, advances the place to that time, records the place's passes and
 * then the output pass onto the screen.
 */
#include "support/TimedPlace.h"

#include <cstdio>
#include <utility>

#include "lum-sounds/TestSounds.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "win/PictureDecoding.h"
#include "win/RadianceReader.h"

namespace lum::bench {
namespace {

constexpr int kSoundRate = 48000;
constexpr double kSoundSeconds = 120;

}  // namespace

std::unique_ptr<TimedPlace> timedPlace(const EffectEntry& entry, RenderDevice& device,
                                       win::LivePlace::Services services, PixelSize screen, PixelSize picture,
                                       const char* tool) {
  // `services` is a copy, so the caller's services keep their own path.
  services.beatNetPath = buildFolder() + "/beatnet_ballroom.bin";
  auto timed = std::make_unique<TimedPlace>();
  std::string why;
  timed->bundle = std::make_unique<win::ShellBundle>(buildFolder() + "/Resources", std::string(),
                                                     win::decodePictureHalf, readRadianceFile);
  timed->place = win::LivePlace::open(entry, static_cast<vulkan::VulkanDevice&>(device), timed->bundle.get(), services,
                                      services.beatNetPath, 1, screen, why, nullptr);
  if (!timed->place) {
    std::fprintf(stderr, "%s: %s did not open: %s\n", tool, entry.descriptor->slug, why.c_str());
    return nullptr;
  }
  // Two minutes of clicks at 120 beats a minute, 48000 samples a second.
  timed->feed = std::make_unique<place::SoundFeed>(sounds::clicks(kSoundRate, kSoundSeconds, 120), kSoundRate);
  timed->picture = picture;
  return timed;
}

void playSong(TimedPlace& timed) {
  // The new feed starts from its own beginning, but the frame number carries on from where it was.
  timed.feed = std::make_unique<place::SoundFeed>(sounds::song(kSoundRate, kSoundSeconds, 120).samples, kSoundRate);
}

FillFrame wholeFrame(TimedPlace& timed, vulkan::OffscreenOutput& output, PixelSize screen, bool& failed,
                     std::string& why) {
  // The frame takes `timed`, `output`, `failed` and `why` by reference, so they must outlive the
  // returned function; only `screen` is copied.
  return FillFrame{[&timed, &output, screen, &failed, &why](vulkan::Frame& frame) {
    ++timed.number;
    // Time moves in the feed's fixed frame steps, so frame n is at n × dt seconds whatever the
    // wall clock says.
    const double dt = 1.0 / place::SoundFeed::framesPerSecond;
    failed = failed || !timed.feed->step(timed.number);
    timed.place->advance(timed.feed->listener(), timed.feed->seconds(), static_cast<double>(timed.number) * dt, dt,
                         timed.number, timed.feed->openPeak());
    // After a failure the advance still runs each frame, but the short-circuit skips the place's
    // passes and the output pass.
    failed = failed || !timed.place->add(frame, timed.picture, why) ||
             !output.add(frame, timed.place->picture(), screen, nullptr, why);
    timed.place->countShown();
  }};
}

}  // namespace lum::bench
