#pragma once
// Which of the station hall's three eyes (fixed viewpoints, each with a bake of its own) works in a frame: the
// shown eye gets every other frame while it needs rays, the other two share the rest in an order that turns every
// two frames; how many pixels the working eye may trace; which eye is smoothed; and when an eye's grain is
// looked at again. Eyes are numbered 0..2 here.
#include <array>
#include <cstdint>

#include "rays/FilmSize.h"
#include "rays/TracePace.h"
#include "render/Geometry.h"

namespace lum {

// What a frame knows of one eye's bake.
struct EyeProgress {
  bool fits = false;  // its film is at this frame's bake size
  double seconds = 0;  // seconds of building
  std::uint64_t rays = 0;  // rays a pixel
  bool midSweep = false;
  double timeLimit = 60;  // see eyeTimeLimit
};

enum class EyeNeed : std::uint8_t { Unready, Refining, Finished };

struct EyeChoice {
  int eye = -1;  // -1: none
  bool unready = false;
};

// One look at an eye's grain: the rays a pixel and carry count it was asked at (0 rays: never looked).
struct EyeLookMark {
  std::uint64_t rays = 0;
  std::uint64_t carries = 0;
};

namespace DepartureEyes {

constexpr double kPresentableSeconds = 60;
constexpr std::uint64_t kEnoughRays = 4096;
// On a device that draws with the processor each traced pixel costs tens of microseconds: the working eye traces
// about this many pixels a frame at most, a sweep cut into as many parts as that takes.
constexpr double kProcessorPixels = 2000;
constexpr std::int32_t kProcessorPartsMost = 256;

// 60 s, or with the settle flag taken the settle seconds (120 when not above 0).
double eyeTimeLimit(bool settles, double settleSeconds);
EyeNeed need(const EyeProgress& eye);
bool presentable(const EyeProgress& eye);

// `turn`: the frame's turn before it steps; `shown`: the shown eye.
EyeChoice toBake(const std::array<EyeNeed, 3>& needs, int shown, std::uint64_t turn);
// The eye whose smoothing goes on this frame: `underWay` (0..2) while its rounds are under way, else the first eye
// with rays in the same rotation as the bake's; -1 with none.
int toSmooth(int underWay, const std::array<bool, 3>& hasRays, int shown, std::uint64_t turn);
// Whether a presentable, unfinished eye with rays needs its grain looked at again.
bool needsLook(const EyeLookMark& last, std::uint64_t rays, std::uint64_t carries);

// The live frame's size: half the frame's width and height, rounded up.
PixelSize liveFrameSize(PixelSize frame);
// The picture size the three bakes trace at for a frame size: the common shapes' large size (or, following the
// frame, the live frame's size, which is all that is shown of it), then the divisor chosen by pixel count (a 16:9
// frame bakes at 1280 by 720).
RaysSize bakeSize(PixelSize frame, bool followsFrame = false);
// The pixels the working eye may trace this frame.
std::uint32_t pixelsThisFrame(const TracePace& pace, const EyeChoice& choice, double workingSeconds,
                              RaysSize bakeSize);

}  // namespace DepartureEyes
}  // namespace lum
