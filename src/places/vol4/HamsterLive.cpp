#include "places/vol4/HamsterLive.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "places/vol4/HamsterCage.h"

namespace lum {
namespace {

constexpr float kTanHalfView = 0.19438f;  // 22 degrees from top to bottom
constexpr float kPitchCos = 0.99155784f;
constexpr float kPitchSin = 0.12966524f;
constexpr float kFocus = 1.3110682f;
// The wheel hamster's dash runs on the cage floor, on the lane in front of the wheel where it steps off, out to
// short of the bowl and back, twice: it leaves the wheel and comes back to it where it stood.
constexpr float kWheelFootX = -0.12f;
constexpr float kDashLane = -0.07f;
constexpr float kDashReach = 0.18f;
// The wanderer sits across the dash's lane when its middle is this near the lane in depth (the runner's half
// width and the sitter's half length, facing the eye as it does while the runner is off the wheel). The runner
// then turns back with its nose this far short of the sitter's middle: its own nose reach, the sitter's half
// span and a hand's gap.
constexpr float kDashPassing = 0.1f;
constexpr float kDashClearance = 0.122f;

// The fixed areas: the wheel with its runner on it or beside it, the bowl at spot 3, the pendulum.
constexpr HamsterBox kWheelArea{-0.27f, -0.01f, -0.07f, 0.0f, 0.3f, 0.07f};
constexpr HamsterBox kBowlArea{0.09f, -0.01f, -0.16f, 0.25f, 0.06f, -0.01f};
constexpr HamsterBox kPendulumArea{0.14f, 0.16f, 0.02f, 0.24f, 0.3f, 0.1f};

float fraction(double x) { return float(x - std::floor(x)); }

HamsterRect widened(HamsterRect rect, float aspect, float height, float pad) {
  const float down = pad / std::max(height, 1.0f);
  const float across = down / std::max(aspect, 1e-3f);
  rect.left = std::clamp(rect.left - across, 0.0f, 1.0f);
  rect.right = std::clamp(rect.right + across, 0.0f, 1.0f);
  rect.top = std::clamp(rect.top - down, 0.0f, 1.0f);
  rect.bottom = std::clamp(rect.bottom + down, 0.0f, 1.0f);
  return rect;
}

float dashTurn(const HamsterCage& cage) { return 4 * std::numbers::pi_v<float> * cage.dashProgress(); }

// How far the run goes out from the wheel's foot: short of the bowl, or short of the wanderer when it sits in
// the way, so the runner turns before it rather than running through it.
float dashReach(const HamsterCage& cage) {
  const HamsterFloorPoint sitter = wandererPathPoint(cage.wanderer.pathPos);
  if (std::fabs(sitter.z - kDashLane) >= kDashPassing) return kDashReach;
  return std::clamp(sitter.x - kDashClearance - kWheelFootX, 0.0f, kDashReach);
}

float dashX(const HamsterCage& cage) { return kWheelFootX + dashReach(cage) * 0.5f * (1 - std::cos(dashTurn(cage))); }

// Which way the dashing hamster faces: along its run, toward the eye where it turns; a little toward the eye
// while it only stands off the wheel.
float dashFacing(const HamsterCage& cage) {
  if (!cage.inDash(cage.lastBeats)) return 0.2f;
  return std::clamp(3 * std::sin(dashTurn(cage)), -1.0f, 1.0f);
}

void put(HamsterLiveValues& block, std::size_t at, const HamsterRect& rect) {
  block.words[at] = rect.left;
  block.words[at + 1] = rect.top;
  block.words[at + 2] = rect.right;
  block.words[at + 3] = rect.bottom;
}

}  // namespace

HamsterProjected projectHamsterPoint(float x, float y, float z, float aspect) {
  const float py = y - 0.32f;
  const float pz = z + 1.3f;
  const float up = py * kPitchCos + pz * kPitchSin;
  const float depth = pz * kPitchCos - py * kPitchSin;
  const float scale = depth * kTanHalfView;
  if (depth <= 0) return {0.5f, 0.5f, depth};
  return {0.5f + 0.5f * x / scale / std::max(aspect, 1e-3f), 0.5f - 0.5f * up / scale, depth};
}

HamsterRect projectBounds(const HamsterBox& box, float aspect, float height, float pad) {
  HamsterRect rect{1, 1, 0, 0};
  for (int corner = 0; corner < 8; ++corner) {
    const HamsterProjected p = projectHamsterPoint(corner & 1 ? box.x1 : box.x0, corner & 2 ? box.y1 : box.y0,
                                                   corner & 4 ? box.z1 : box.z0, aspect);
    rect.left = std::min(rect.left, p.x);
    rect.right = std::max(rect.right, p.x);
    rect.top = std::min(rect.top, p.y);
    rect.bottom = std::max(rect.bottom, p.y);
  }
  return widened(rect, aspect, height, pad);
}

float hamsterBlur(float distance) {
  return 0.035f * std::min(1.3f, std::fabs(1 - kFocus / std::max(distance, 0.01f)) / 0.6549821f);
}

std::array<HamsterRect, 6> hamsterRects(const HamsterCage& cage, float aspect, float height) {
  constexpr float kPad = 3;
  std::array<HamsterRect, 6> rects{};
  rects[0] = projectBounds(kWheelArea, aspect, height, kPad);
  const HamsterFloorPoint at = wandererPathPoint(cage.wanderer.pathPos);
  rects[1] = projectBounds({at.x - 0.084f, -0.008f, at.z - 0.084f, at.x + 0.084f, 0.16f, at.z + 0.084f}, aspect,
                           height, kPad);
  const bool rolling = std::any_of(cage.wanderer.pellets.begin(), cage.wanderer.pellets.end(),
                                   [](const HamsterPellet& pellet) { return pellet.live; });
  if (rolling) rects[2] = projectBounds(kBowlArea, aspect, height, kPad);
  HamsterRect litter{1, 1, 0, 0};
  for (const HamsterLitter& bit : cage.litter) {
    if (!bit.live) continue;
    const HamsterRect one = projectBounds({bit.x - 0.012f, bit.y - 0.012f, bit.z - 0.012f, bit.x + 0.012f,
                                           bit.y + 0.012f, bit.z + 0.012f},
                                          aspect, height, kPad);
    litter = {std::min(litter.left, one.left), std::min(litter.top, one.top), std::max(litter.right, one.right),
              std::max(litter.bottom, one.bottom)};
  }
  if (!litter.empty()) rects[3] = litter;
  rects[4] = projectBounds(kPendulumArea, aspect, height, kPad);
  if (cage.inDash(cage.lastBeats)) {
    const float x = dashX(cage);
    rects[5] = projectBounds({x - 0.085f, -0.008f, kDashLane - 0.06f, x + 0.085f, 0.11f, kDashLane + 0.06f}, aspect,
                             height, kPad);
  }
  return rects;
}

HamsterRect unionOf(const HamsterRect* rects, std::size_t count) {
  HamsterRect all{1, 1, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    if (rects[i].empty()) continue;
    all = {std::min(all.left, rects[i].left), std::min(all.top, rects[i].top), std::max(all.right, rects[i].right),
           std::max(all.bottom, rects[i].bottom)};
  }
  return all.empty() ? HamsterRect{} : all;
}

std::array<HamsterRect, 6> liveRects(const HamsterLiveValues& block) {
  std::array<HamsterRect, 6> rects{};
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const float* at = &block.words[kLiveRects + 4 * i];
    rects[i] = {at[0], at[1], at[2], at[3]};
  }
  return rects;
}

void fillLiveValues(HamsterLiveValues& block, const HamsterCage& cage, PixelSize size,
                    const std::array<float, 4>& tint) {
  block.words.fill(0);
  auto& w = block.words;
  const float height = float(std::max(size.height, 1u));
  const float aspect = float(std::max(size.width, 1u)) / height;
  const HamsterWanderer& wanderer = cage.wanderer;
  const HamsterFloorPoint at = wandererPathPoint(wanderer.pathPos);
  const float front[] = {aspect, height, float(std::fmod(cage.wheelAngle, 2 * std::numbers::pi)),
                         fraction(cage.stridePhase), cage.gait / 2, cage.climb, cage.offWheel, at.x, at.z,
                         wanderer.heading, fraction(wanderer.strideCount / 2), wanderer.walking, wanderer.sniff,
                         wanderer.chew, wanderer.nesting, wanderer.alert, wanderer.pose};
  std::copy(std::begin(front), std::end(front), w.begin());
  for (std::size_t i = 0; i < wanderer.pellets.size(); ++i) {
    const HamsterPellet& pellet = wanderer.pellets[i];
    const float row[] = {pellet.x, pellet.travel, pellet.size, pellet.live ? 1.0f : 0.0f};
    std::copy(std::begin(row), std::end(row), w.begin() + kLivePellets + 4 * i);
  }
  const float hop = cage.hopT >= 0 ? cage.hopT : 0.0f;
  w[33] = cage.hatFlash;
  w[34] = cage.onsetFlash;
  w[35] = cage.hopT >= 0 ? 0.82867366f * hop - 4.905f * hop * hop : 0.0f;
  w[36] = cage.hopT >= 0 ? 0.5f * cage.hopSide *
                               std::sin(std::numbers::pi_v<float> * std::min(hop / HamsterCage::kHopSeconds, 1.0f))
                         : 0.0f;
  for (std::size_t i = 0; i < cage.litter.size(); ++i) {
    const HamsterLitter& bit = cage.litter[i];
    const float row[] = {bit.x, bit.y, bit.z, bit.spin, bit.wobble, bit.size, bit.live ? bit.alpha : 0.0f, 0};
    std::copy(std::begin(row), std::end(row), w.begin() + kLiveLitter + 8 * i);
  }
  const std::array<HamsterRect, 6> rects = hamsterRects(cage, aspect, height);
  for (std::size_t i = 0; i < rects.size(); ++i) put(block, kLiveRects + 4 * i, rects[i]);
  std::copy(tint.begin(), tint.end(), w.begin() + kLiveTint);
  w[129] = cage.spinT >= 0 ? std::sin(std::numbers::pi_v<float> * cage.spinT) : 0.0f;
  w[130] = wanderer.rearing;
  w[131] = float(std::fmod(cage.lastBeats, 2.0));
  w[132] = float(cage.pendulumAngle);
  const bool inside = cage.inDash(cage.lastBeats);
  const float dash[] = {inside ? dashX(cage) : kWheelFootX, kDashLane, fraction(2 * cage.lastBeats), cage.dashAmount,
                        dashFacing(cage), inside ? 1.0f : 0.0f, std::bit_cast<float>(2u)};
  std::copy(std::begin(dash), std::end(dash), w.begin() + kLiveDash);
}

void fillDustValues(HamsterDustValues& block, const HamsterCage& cage, PixelSize size,
                    const std::array<float, 4>& tint) {
  const float height = float(std::max(size.height, 1u));
  const float aspect = float(std::max(size.width, 1u)) / height;
  block.header = {aspect, height, tint[0], tint[1], tint[2], 0, 0, 0};
  for (std::size_t k = 0; k < block.motes.size(); ++k) {
    const double r1 = hamsterHash(78.233 * double(k) + 4.806226);
    const double r2 = hamsterHash(78.233 * double(k) + 24.810518);
    const double r3 = hamsterHash(78.233 * double(k) + 41.177666);
    const double m = cage.motePhase * (0.6 + 0.8 * r1);
    const float x = float(0.46 * r1 - 0.205 + 0.03 * std::sin(m + 6 * r2));
    const float y = float(0.36 * r2 + 0.07 + 0.018 * std::sin(1.3 * m + 6 * r3));
    const float z = float(0.22 * r3 - 0.11 + 0.03 * std::cos(0.8 * m + 6 * r1));
    const HamsterProjected p = projectHamsterPoint(x, y, z, aspect);
    const float radius = std::max(1.2f / height, hamsterBlur(p.depth));
    const float brightness = std::min(3.0f, 5e-6f / (std::numbers::pi_v<float> * radius * radius));
    block.motes[k] = {p.x, p.y, radius, brightness};
  }
}

std::array<float, 4> hamsterTint(float glow) { return {1 + 0.11f * glow, 1 + 0.06f * glow, 1 - 0.05f * glow, 0}; }

PixelSize hamsterLayerSize(PixelSize picture, std::uint32_t divisor) {
  const std::uint32_t d = std::max(divisor, 1u);
  return {(picture.width + d - 1) / d, (picture.height + d - 1) / d};
}

std::uint32_t hamsterBandRows(std::uint32_t height, std::uint32_t firstRow) {
  if (firstRow >= height) return 0;
  return std::min(height - firstRow, (height + 11) / 12);
}

}  // namespace lum
