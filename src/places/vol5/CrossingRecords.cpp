// The walkers as the crossing's shader reads them: one record of 32 floats each, posed at the present phase,
// with the looks drawn from the walker's identity and the radii that bound its figure.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol5/CrossingBlock.h"
#include "places/vol5/CrossingCrowd.h"

namespace lum {
namespace {

// Each key gives the same walker a separate value from crossingUniform that repeats every frame.
float unit(std::uint32_t identity, std::uint32_t key) { return float(crossingUniform(identity + key)); }

float look(std::uint32_t identity) {
  const double u = crossingUniform(identity + 1046269535u);
  // Cut points at 0.35, 0.6 and 0.85 map u to looks 0 to 3.
  return u < 0.35 ? 0.0f : u < 0.6 ? 1.0f : u < 0.85 ? 2.0f : 3.0f;
}

// A walker that is not stepping stands with both feet flat at ankle height 0.08 size.
CrossingPose standing(const CrossingWalker& w) {
  CrossingPose pose;
  pose.body = {w.body[0], w.body[1], w.heading, w.hip};
  for (std::size_t f = 0; f < 2; ++f) {
    pose.feet[f] = {w.feet[f][0], 0.08 * w.size, w.feet[f][1], w.feet[f][2], 0, 0, true};
  }
  return pose;
}

// Slots 0..7 hold the body, 8..15 each foot's forward, height, sideways offset and pitch in the
// walker's frame, 16..19 toe bend and yaw per foot, 20..27 looks and 28..29 reach. 30 and 31 stay
// zero after the brace assignment.
void writeRecord(const CrossingWalker& w, std::array<float, 32>& r) {
  const CrossingPose pose = w.stepping ? w.step.pose(w.phase, CrossingMeasures::of(w.size)) : standing(w);
  const double h = pose.body.heading, ch = std::cos(h), sh = std::sin(h);
  const std::uint32_t id = w.identity;
  // r[7] holds this drawn size, between 1.35 and 1.62, and crossingReach measures from it rather
  // than from w.size.
  const float size = 1.5f * (0.9f + 0.18f * unit(id, 1071229915u));
  r = {float(pose.body.x), float(pose.body.z), float(ch), float(sh),
       float(id), float(std::clamp(w.laneCode, 0, 8)), float(pose.body.hip), size};
  for (std::size_t f = 0; f < 2; ++f) {
    const CrossingFoot& foot = pose.feet[f];
    const double dx = foot.x - pose.body.x, dz = foot.z - pose.body.z;
    // Rotates the foot's offset into the walker's frame: forward along (cos h, sin h), sideways
    // along (-sin h, cos h).
    r[8 + 4 * f] = float(ch * dx + sh * dz);
    r[9 + 4 * f] = float(foot.height);
    r[10 + 4 * f] = float(ch * dz - sh * dx);
    r[11 + 4 * f] = float(foot.pitch);
    r[16 + 2 * f] = float(foot.toeBend);
    r[17 + 2 * f] = float(crossingWrap(foot.yaw - h));
  }
  r[20] = 0.94f + 0.12f * unit(id, 2672842292u);
  r[21] = 0.12f * unit(id, 127880910u);
  r[22] = 0.12f * (unit(id, 260803382u) - 0.5f);
  r[23] = std::numbers::pi_v<float> / 4 * unit(id, 1795018525u);
  r[24] = look(id);
  r[25] = std::floor(10 * unit(id, 553617573u));
  r[26] = std::floor(6 * unit(id, 782747238u));
  r[27] = std::floor(8 * unit(id, 1494465422u));
  // Reach is computed last because it reads the size, identity and umbrella values already
  // written.
  const std::array<float, 2> reach = crossingReach(r);
  r[28] = reach[0];
  r[29] = reach[1];
}

using Flat = std::array<float, 2>;  // forward, sideways in the walker's frame

float across(Flat p) { return std::hypot(p[0], p[1]); }

// The farthest the leg of one foot reaches from the body point, seen from above.
float legReach(const std::array<float, 32>& r, std::size_t f) {
  const float s = r[7];
  const float thigh = 0.43f * s, side = (f == 0 ? -1.0f : 1.0f) * 0.085f * s;
  const std::array<float, 3> hip{0, r[6], side};
  const std::array<float, 3> ankle{r[8 + 4 * f], r[9 + 4 * f], r[10 + 4 * f]};
  std::array<float, 3> line{ankle[0] - hip[0], ankle[1] - hip[1], ankle[2] - hip[2]};
  const float length = std::hypot(line[0], line[1], line[2]);
  const float d = std::clamp(length, 0.001f, 0.86f * s - 0.0001f);
  for (float& c : line) c /= std::max(length, 1e-6f);
  std::array<float, 3> bend{1 - line[0] * line[0], -line[0] * line[1], -line[0] * line[2]};
  const float bendLength = std::max(std::hypot(bend[0], bend[1], bend[2]), 1e-6f);
  const float rise = std::sqrt(std::max(0.0f, thigh * thigh - 0.25f * d * d));
  const Flat knee{hip[0] + 0.5f * d * line[0] + rise * bend[0] / bendLength,
                  hip[2] + 0.5f * d * line[2] + rise * bend[2] / bendLength};
  float most = std::max({across({hip[0], hip[2]}), across(knee), across({ankle[0], ankle[2]})}) + 0.086f * s;
  const float pitch = r[11 + 4 * f], toe = r[16 + 2 * f], angle = r[17 + 2 * f];
  const Flat way{std::cos(angle), std::sin(angle)}, aside{-way[1], way[0]};
  const float ahead = 0.12f * s * std::cos(pitch) + 0.08f * s * std::sin(pitch);
  const Flat ball{ankle[0] + ahead * way[0], ankle[2] + ahead * way[1]};
  const auto corner = [&](float along, float up, float turn, float sideways) {
    const float reach = along * std::cos(turn) - up * std::sin(turn);
    most = std::max(most, across({ball[0] + reach * way[0] + sideways * aside[0],
                                  ball[1] + reach * way[1] + sideways * aside[1]}));
  };
  for (const float sideways : {-0.05f * s, 0.05f * s}) {
    for (const float up : {0.0f, 0.087f * s}) {
      corner(-0.201f * s, up, pitch, sideways);
      corner(0, up, pitch, sideways);
      corner(0, up, toe, sideways);
      corner(0.091f * s, up, toe, sideways);
    }
  }
  return most;
}

}  // namespace

std::array<float, 2> crossingReach(const std::array<float, 32>& r) {
  const float s = r[7];
  // The legs count for at least 0.25 size. The umbrella's radius comes from r[20..22] and a side
  // picked from the identity. NaN falls back to the caps 1.29 and 0.99.
  const float legs = std::max({0.25f * s, legReach(r, 0), legReach(r, 1)});
  const float g = r[20], p = r[21], q = r[22];
  const float sign = crossingUniform(std::uint32_t(r[4]) + 1534179274u) < 0.5 ? -1.0f : 1.0f;
  const float o = 0.06f * s + 0.87f * s * p, t = sign * 0.09f * s + 0.87f * s * q;
  const float umbrella =
      0.52f * g * s + 0.17f * g * s * std::hypot(p, q) / std::sqrt(1 + p * p + q * q) + std::hypot(o, t);
  const float first = std::max(umbrella, legs) + 0.005f, second = legs + 0.005f;
  return {std::isnan(first) ? 1.29f : std::min(first, 1.29f), std::isnan(second) ? 0.99f : std::min(second, 0.99f)};
}

std::int32_t CrossingCrowd::writeWalkers(CrossingBlock& block) const {
  const std::int32_t live = std::min(count_, kMost);
  for (std::int32_t i = 0; i < kMost; ++i) {
    std::array<float, 32>& record = block.walkers[std::size_t(i)];
    if (i < live) {
      writeRecord(walkers_[std::size_t(i)], record);
    } else {
      // Unused records are parked at -10000 so they lie far from every tile.
      record = {-10000, -10000, 1, 0};
    }
  }
  block.walkersWritten = float(live);
  block.cells.fill(CrossingBlock::kEmptyCell);
  std::int32_t notDrawn = 0;
  for (std::int32_t i = 0; i < live; ++i) {
    // A negative cell lies outside the grid. Each cell word packs up to four 7-bit walker indices,
    // with 127 marking a free slot. Walkers off the grid or past four in one cell are counted as
    // not drawn.
    const std::int32_t cell = crossingCell(block.walkers[std::size_t(i)][0], block.walkers[std::size_t(i)][1]);
    std::uint32_t* word = cell >= 0 ? &block.cells[std::size_t(cell)] : nullptr;
    std::uint32_t slot = 0;
    while (word != nullptr && slot < 4 && (*word >> (7 * slot) & 127u) != 127u) ++slot;
    if (word == nullptr || slot == 4) {
      ++notDrawn;
      continue;
    }
    *word = (*word & ~(127u << (7 * slot))) | std::uint32_t(i) << (7 * slot);
  }
  return notDrawn;
}

}  // namespace lum
