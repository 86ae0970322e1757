#pragma once
// What one composed picture of a painting is made from: its size, the uniform blocks of its draws and the
// progress of every picture it reads. The frame composes again only when this record changes, and names the
// first difference when asked why.
#include <array>
#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "painting/Framing.h"
#include "render/Geometry.h"

namespace lum {

// The 160-byte block of a compose draw: the exposure and group count, the 16 weights, the moving thing's box,
// its blend, what the painted thing shows, and the far light.
struct ComposeUniforms {
  std::array<std::array<float, 4>, 10> rows{};
};
static_assert(sizeof(ComposeUniforms) == 160);

struct ComposeDraw {
  std::uint8_t on = 0;
  std::int32_t levelA = 0, levelB = 0;
  ComposeUniforms uniforms;
};

// For a bake: its picture's handle, its smoothing round, its rays a pixel and its passes, so the entry changes
// whenever the bake traced, was taken up or smoothed.
struct ComposePicture {
  std::array<std::uint64_t, 4> values{};
};

struct ComposeState {
  std::uint32_t width = 0, height = 0;
  std::array<ComposeDraw, 5> draws{};
  std::vector<ComposePicture> pictures;
  std::array<std::vector<float>, 2> liveValues;
};

// Rows 0 to 4 and 9 of a draw's block: the framing's exposure, the group count (0..16), the weights (a weight
// that is negative or not finite counts 0) and the far light; `namedGroups` is the count of groups that share
// the far light at their different hours.
void fillComposeHead(ComposeUniforms& uniforms, const Framing& framing, std::span<const float> weights, int groups,
                     int namedGroups);

// A later draw's head: the first draw's exposure, group count, all sixteen weights and far light.
void copyComposeHead(ComposeUniforms& to, const ComposeUniforms& from);
// The pixels a draw shown only inside its box (left, top, right, bottom in pixels) is kept to: every pixel the
// box touches, at least one, none left of or above the picture.
PixelRect scissorOfBox(const std::array<float, 4>& box);

bool sameCompose(const ComposeState& a, const ComposeState& b);
// The first difference between the last state drawn and this frame's, as the log line names it; empty when none.
std::string composedAgainBy(const ComposeState& last, const ComposeState& now);

// Whether `value` (of LUM_PAINTING_NO_PART) names exactly this part of the composed picture.
bool namesPart(const char* value, std::string_view part);
// The same for the environment's value, read once a run.
bool partIsOff(std::string_view part);

}  // namespace lum
