#pragma once
// The rules the composed picture's draws follow: the levels a moving thing is shown between at its phase, whether
// a live-thing row is awake and how many of its values reach its fragment, the block its fragment reads, and the
// scale its live draws are made at.
#include <array>
#include <cstdint>
#include <span>

#include "painting/GatheringSteps.h"
#include "painting/PaintingRows.h"
#include "render/FramePasses.h"
#include "render/Geometry.h"

namespace lum {

// The two gathering levels a phase lies between and the blend from the first to the second.
struct StirLevels {
  std::int32_t levelA = 0, levelB = 1;
  float blend = 0;
};
// `phase` (0..1; not finite counts 0) of a thing traced at `levels` steps (clamped to 1..24); without a box the
// blend is 0.
StirLevels stirLevels(float phase, std::int32_t levels, bool hasBox);
// The phase clamped to 0..1 and eased in and out, as the second moving thing asks where its hook says so.
float easedPhase(float phase);

// A row is awake while one of the values that wake it is away from rest.
bool liveRowAwake(const LiveThingRow& row, std::span<const float, 64> values);
// An asleep row is still drawn, as part of the still picture, at rest: the values that wake it set exactly to
// rest among those `kept` (its first values), so that its drawing holds still and is composed once.
void restLiveValues(const LiveThingRow& row, std::span<float> kept);
// How many of a row's values its fragment reads, and so how many the composed picture follows (at most 64).
std::uint32_t liveValuesKept(const LiveThingRow& row);

// What a live fragment, the held fragment and the cast read besides the frame's block: the values (not finite:
// 0), the moving thing's box in pixels, and the count given, the divisor and the corner of the row's box.
struct LiveBytes {
  std::array<float, 64> values{};
  std::array<float, 4> box{};
  std::array<float, 4> info{};
};
static_assert(sizeof(LiveBytes) == 288);
// The divisor is clamped to 1..4, one not finite counting 1.
LiveBytes liveBytes(std::span<const float> values, const std::array<float, 4>& box, float divisor);
// The same for the cast, whose divisor below 2 counts 1.
LiveBytes castBytes(std::span<const float> values, const std::array<float, 4>& box, std::int32_t divisor);

// The scale the live things are drawn at: the rows' divisor (1..4), or, for rows that follow the trace, the share
// by which the traced picture is larger than the one shown when that is at least 1.1 (at most 4).
float liveScaleFor(std::int32_t divisor, bool followsTrace, PixelSize traced, PixelSize shown);
// The picture the live things are drawn on at that scale: each side at least 1.
PixelSize smallerLiveSize(PixelSize traced, float scale);

// A live-thing row's boxes in the traced picture: the part its live things reach, and the part its cloth may
// cover; placed once a traced size.
struct RowBoxes {
  PixelBox second, cloth;
  std::uint32_t forWidth = 0, forHeight = 0;
};

// A composing pass onto one picture: its old content cleared to transparent black or not needed (`load`), the
// picture stored, and read in place by the pass's fragments where asked.
void describePicturePass(PassDescription& pass, const char* label, RenderTarget* target, LoadAction load,
                         bool readInPlace);

}  // namespace lum
