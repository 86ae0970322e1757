#pragma once
// A place opened for the frame benchmarks as the program runs it: a live place hearing a click track through the
// analysis pump, drawn whole each frame and put on an 8-bit screen by the output pass.
#include <cstdint>
#include <memory>
#include <string>

#include "effect/LivePlace.h"
#include "lum-place/SoundFeed.h"
#include "render/Geometry.h"
#include "support/FrameCosts.h"
#include "win/ShellBundle.h"

namespace lum::vulkan {
class OffscreenOutput;
}

namespace lum::bench {

struct TimedPlace {
  // The program's resources in the build folder, where the paintings find their framings and kept pictures.
  std::unique_ptr<win::ShellBundle> bundle;
  std::unique_ptr<place::SoundFeed> feed;
  std::unique_ptr<win::LivePlace> place;
  PixelSize picture;  // the size the place draws at; the output pass stretches it to the screen
  std::uint64_t number = 0;
};

// Opens `entry` at `screen` with `services` (the beat tracker's weights are found in the build folder); empty,
// after a line starting with `tool`, when it does not open.
std::unique_ptr<TimedPlace> timedPlace(const EffectEntry& entry, RenderDevice& device,
                                       win::LivePlace::Services services, PixelSize screen, PixelSize picture,
                                       const char* tool);

// Makes `timed` hear a song of kicks, snares, hats, a bass and a melody from now on instead of the clicks.
void playSong(TimedPlace& timed);

// One whole frame of `timed`: its advance over the clicks, its passes and screen pass, then the output pass onto
// `screen`. Sets `failed`, with the reason in `why`, when a frame cannot be filled.
FillFrame wholeFrame(TimedPlace& timed, vulkan::OffscreenOutput& output, PixelSize screen, bool& failed,
                     std::string& why);

}  // namespace lum::bench
