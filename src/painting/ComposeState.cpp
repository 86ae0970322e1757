/*
 * Fills and compares the record a composed picture is made from. fillComposeHead writes rows 0..4
 * and 9 of a draw's uniform block from the framing and weights, and copyComposeHead copies those
 * rows into later draws. composedAgainBy compares the last frame's record with this one, group by
 * group, and returns the first difference, which sameCompose turns into a yes or no. scissorOfBox
 * turns a draw's float box into a pixel rectangle, and partIsOff reads an environment variable
 * once a run.
 */
#include "painting/ComposeState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lum {
namespace {

constexpr float kDegrees = 0.017453292f;

float finiteOr0(float value) { return std::isfinite(value) ? value : 0.0f; }

bool sameValues(const std::vector<float>& a, const std::vector<float>& b) {
  // Compared byte by byte, so 0 and -0, or two NaNs with different bits, count as different; equal
  // empty vectors skip memcmp and the data pointer it would be given.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

bool sameDraw(const ComposeDraw& a, const ComposeDraw& b) {
  // The whole 160-byte uniform block is compared as bytes.
  return a.on == b.on && a.levelA == b.levelA && a.levelB == b.levelB &&
         std::memcmp(&a.uniforms, &b.uniforms, sizeof(ComposeUniforms)) == 0;
}

}  // namespace

void fillComposeHead(ComposeUniforms& uniforms, const Framing& framing, std::span<const float> weights, int groups,
                     int namedGroups) {
  auto& rows = uniforms.rows;
  // One stop doubles the exposure; stops that are not finite give exposure 0.
  const float exposure = std::isfinite(framing.stops) ? std::exp2(framing.stops) : 0.0f;
  rows[0] = {exposure * 0.82f, 1.0f, static_cast<float>(std::clamp(namedGroups, 0, 16)),
             static_cast<float>(std::clamp(groups, 0, 16))};
  for (std::size_t g = 0; g < 16; ++g) {
    const float weight = g < weights.size() ? weights[g] : 0.0f;
    // Weight g goes to row 1 + g / 4, lane g % 4, so weight 5 lands in row 2, lane 1; weights past
    // the span are written 0.
    rows[1 + g / 4][g % 4] = std::isfinite(weight) && weight > 0 ? weight : 0.0f;
  }
  const float azimuth = finiteOr0(framing.light[0]) * kDegrees;
  const float elevation = finiteOr0(framing.light[1]) * kDegrees;
  // Azimuth and elevation in radians give a unit direction: elevation 90 gives (0, 1, 0), and
  // azimuth 0 with elevation 0 gives (0, 0, -1). Lane 3 holds the strength, with a negative one
  // taken as 0.
  rows[9] = {std::cos(elevation) * std::sin(azimuth), std::sin(elevation), -std::cos(elevation) * std::cos(azimuth),
             std::max(finiteOr0(framing.light[2]), 0.0f)};
}

void copyComposeHead(ComposeUniforms& to, const ComposeUniforms& from) {
  // Rows 5 to 8 of `to` are left as they are.
  for (std::size_t row = 0; row < 5; ++row) to.rows[row] = from.rows[row];
  to.rows[9] = from.rows[9];
}

// A draw kept to its box leaves what the draws before it made elsewhere; a box's fractional right or lower edge
// still reaches into the pixel it ends in.
PixelRect scissorOfBox(const std::array<float, 4>& box) {
  const auto x0 = static_cast<std::uint32_t>(std::max(box[0], 0.0f));
  const auto y0 = static_cast<std::uint32_t>(std::max(box[1], 0.0f));
  const auto x1 = static_cast<std::uint32_t>(std::max(std::ceil(box[2]), 0.0f));
  const auto y1 = static_cast<std::uint32_t>(std::max(std::ceil(box[3]), 0.0f));
  // Left and top truncate, while right and bottom round up. For example box (10.5, 4, 20.2, 4)
  // gives x 10, y 4, width 11 and height 1, so a box of no height still keeps one row.
  return {x0, y0, std::max(x1, x0 + 1) - x0, std::max(y1, y0 + 1) - y0};
}

bool sameCompose(const ComposeState& a, const ComposeState& b) { return composedAgainBy(a, b).empty(); }

std::string composedAgainBy(const ComposeState& last, const ComposeState& now) {
  // The checks run in a fixed order (size, picture count, each picture, live rows, draws), so the
  // reason named is the earliest group that differs.
  if (last.width != now.width || last.height != now.height) return "size";
  if (last.pictures.size() != now.pictures.size()) return "pictures' count";
  for (std::size_t i = 0; i < now.pictures.size(); ++i) {
    if (last.pictures[i].values != now.pictures[i].values) return "picture " + std::to_string(i);
  }
  for (std::size_t row = 0; row < 2; ++row) {
    if (!sameValues(last.liveValues[row], now.liveValues[row])) return "live row " + std::to_string(row);
  }
  // draws is a fixed array of 5, so both records have the same count.
  for (std::size_t d = 0; d < now.draws.size(); ++d) {
    if (!sameDraw(last.draws[d], now.draws[d])) return "draw " + std::to_string(d);
  }
  return {};
}

bool namesPart(const char* value, std::string_view part) { return value != nullptr && part == value; }

bool partIsOff(std::string_view part) {
  // The variable is read on the first call and kept for the rest of the run, so changing it later
  // has no effect.
  static const char* const named = std::getenv("LUM_PAINTING_NO_PART");
  return namesPart(named, part);
}

}  // namespace lum
