/*
 * Sets up the lacemaker's room: the framed picture's painted area, sixteen bobbin points circling
 * at pendulum rates driven by eight band groups, and a pleated cloth curtain blown by the low
 * bands. The bobbins' state is 32 floats of (x, y) offsets, stepped by dutchLaceSwing.
 * pleatedCurtain builds the curtain mesh. On each frame curtainWind steps nine state values into a
 * ClothBlowing, and one wall plane replaces the colliders.
 */
#include "painting/scenes/DutchLaceScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cloth/ClothRecords.h"
#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kCurtain = 6, kPicture = 7, kBobbins = 8;
constexpr float kTwoPi = 6.2831853f;
// Largest radius of a bobbin's circle, in metres.
constexpr float kMostRadius = 0.05f;
// Samples along the curtain's top edge, used to measure its pleated length.
constexpr int kEdgeSamples = 2000;

float pictureBorder(const FramingThing& t) { return std::min(0.25f * std::min(t.width, t.height), 0.0635f); }

// The pillow's size against the one the bobbins were placed on; 0 when it cannot be read.
float bobbinScale(const Framing& framing) {
  const FramingThing& t = framing.things[kBobbins];
  const float s = std::min({t.width / 0.4f, t.depth / 0.24f, t.height / 0.32f});
  return std::isfinite(s) ? std::max(s, 0.0f) : 0.0f;
}

// A point's pendulum rate in radians a second: each bobbin hangs on its own length of thread.
float swingRate(int k, float scale) {
  const float r = sineHash(static_cast<float>(7 * k + 23) * 12.9898f + 4.1414f);
  // sqrt(9.81 / L) for a thread length L of 0.095 plus 0.04 times the hashed value, scaled with
  // the pillow. A non-finite rate gives 0, so the point does not turn.
  const float w = std::sqrt(9.81f / ((0.095f + 0.04f * r) * scale));
  return std::isfinite(w) ? w : 0.0f;
}

float groupLevel(std::span<const float> bands, int group) {
  const std::size_t n = bands.size();
  // Eighths come from integer division; points 2g and 2g + 1 share group g.
  return bandMean(bands, n * static_cast<std::size_t>(group) / 8, n * static_cast<std::size_t>(group + 1) / 8);
}

float cleanOffset(float v) { return std::clamp(keptValue(v), -kMostRadius, kMostRadius); }

struct Pleats {
  float width, height, halfDepth;
  float at(float x, float y) const {
    // Pleats repeat about every 0.1016 m across, with their phase bent by slower sines in x and y.
    const float phase = kTwoPi * x / 0.1016f + 0.6f * std::sin(7.3f * x) + 0.8f * std::sin(2.3f * y + 5.0f * x);
    // The depth swings with x between the full half depth and 78% of it, and the taper flattens
    // the pleats by 15% from y = 0 up to y = height.
    const float amplitude = halfDepth * (1.0f - 0.22f * (0.5f + 0.5f * std::sin(11.0f * x + 1.0f)));
    const float taper = 1.0f - 0.15f * std::clamp(y / height, 0.0f, 1.0f);
    return taper * amplitude * std::sin(phase);
  }
};

float atLeast(float v, float least) { return std::isfinite(v) ? std::max(v, least) : least; }

}  // namespace

ScreenBox dutchLacePaintedBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kPicture];
  const float b = pictureBorder(t);
  return thingScreenBox(framing, kPicture, {-t.width / 2 + b, b, -t.depth / 2},
                        {t.width / 2 - b, t.height - b, -0.2f * t.depth}, aspect, pad);
}

float dutchLacePaintedAspect(const Framing& framing) {
  const FramingThing& t = framing.things[kPicture];
  const float b = pictureBorder(t);
  return atLeast(t.width - 2 * b, 0.001f) / atLeast(t.height - 2 * b, 0.001f);
}

ScreenBox dutchLaceLiveBox(const Framing& framing, float aspect, float pad) {
  const float s = bobbinScale(framing);
  // An empty box when the pillow's size cannot be read.
  if (s == 0.0f) return {};
  return thingScreenBox(framing, kBobbins, {s * -0.16274625f, s * 0.02349999f, s * 0.0885f},
                        {s * 0.16274625f, s * 0.2165f, s * 0.1015f}, aspect, pad);
}

ScreenBox dutchLaceLiveReach(const Framing& framing, float aspect, float pad) {
  if (framing.things[kCurtain].shown == 1) return wholePicture();
  return dutchLaceLiveBox(framing, aspect, pad);
}

void dutchLaceLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing) {
  if (values == nullptr) return;
  dutchLaceSwing(values, std::min<std::uint32_t>(count, 32), bands, dt, framing);
}

void dutchLaceSwing(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                    const Framing& framing) {
  if (values == nullptr || count == 0) return;
  // Flooring the scale at 0.05 keeps the rates finite. A bad dt gives h = 0, so no point turns.
  const float scale = std::max(bobbinScale(framing), 0.05f);
  const float h = std::isfinite(dt) && dt > 0.0f ? std::min(dt, 0.1f) : 0.0f;
  const int n = static_cast<int>(std::min<std::uint32_t>(count, 32));
  for (int k = 0; 2 * k < n; ++k) {
    float* point = values + 2 * k;
    // With an odd count the last point has only its x, which is zeroed.
    if (2 * k + 1 >= n) {
      point[0] = 0.0f;
      continue;
    }
    const float target = kMostRadius * std::clamp(groupLevel(bands, k / 2), 0.0f, 1.0f);
    const float turn = swingRate(k, scale) * h;
    const float x = cleanOffset(point[0]), y = cleanOffset(point[1]);
    // Rotates the point by the angle its pendulum covers in this step, keeping its radius.
    const float xt = x * std::cos(turn) + y * std::sin(turn), yt = y * std::cos(turn) - x * std::sin(turn);
    const float a = std::hypot(xt, yt);
    // The radius grows towards the target with 0.12 and shrinks with 1.8. It never passes the
    // largest radius and vanishes below 0.00004.
    const float tau = a < target ? 0.12f : 1.8f;
    const float eased = std::min(a + (target - a) * easeShare(h, tau), kMostRadius);
    if (eased < 0.00004f) {
      point[0] = point[1] = 0.0f;
    } else if (a < 1e-9f) {
      // A point at rest has no way round yet: it starts on its second axis, pairs starting opposite.
      point[0] = 0.0f;
      point[1] = k % 2 == 0 ? eased : -eased;
    } else {
      point[0] = xt * eased / a;
      point[1] = yt * eased / a;
    }
  }
}

void dutchLaceCurtainMake(ClothMesh& mesh, const Framing& framing) {
  const FramingThing& t = framing.things[kCurtain];
  pleatedCurtain(mesh, t.width, t.height, t.depth);
}

void pleatedCurtain(ClothMesh& mesh, float width, float height, float depth) {
  const Pleats pleats{atLeast(width, 0.05f), atLeast(height, 0.1f), std::isfinite(depth) ? depth / 2 : 0.0f};
  const float w = pleats.width, h = pleats.height;
  std::array<float, kEdgeSamples + 1> xs{}, lengths{};
  xs[0] = -w / 2;
  for (int i = 1; i <= kEdgeSamples; ++i) {
    xs[i] = -w / 2 + static_cast<float>(i) * w / kEdgeSamples;
    // Running arc length of the top edge at y = height, summed over straight pieces between
    // samples.
    lengths[i] = lengths[i - 1] + std::hypot(xs[i] - xs[i - 1], pleats.at(xs[i], h) - pleats.at(xs[i - 1], h));
  }
  const float edge = lengths[kEdgeSamples];
  // The grid is as wide as the pleated edge is long, but no wider than 1.8 times the curtain's
  // width.
  const float across = std::min(1.8f * w, edge);
  // Columns every 1.5 cm and rows every 3 cm: a 1 m by 2 m curtain whose edge reaches 1.8 m gets
  // 121 columns and 68 rows.
  const auto columns = static_cast<std::uint32_t>(std::lround(across / 0.015f) + 1);
  const auto rows = static_cast<std::uint32_t>(std::lround(h / 0.03f) + 1);
  clothGrid(mesh, columns, rows, across, h, {0, 0, 0}, {1, 0, 0}, {0, -1, 0});
  mesh.compliance = 0.2f;
  int m = 0;
  for (std::uint32_t j = 0; j < columns; ++j) {
    // Each column takes the first sample whose arc length reaches its share of the edge, so
    // columns lie evenly along the pleated edge rather than across x. m only moves forward,
    // because wanted only grows.
    const float wanted = static_cast<float>(j) * edge / static_cast<float>(columns - 1);
    while (m < kEdgeSamples && lengths[m] < wanted) ++m;
    for (std::uint32_t k = 0; k < rows; ++k) {
      // Row 0 is the top at y = height and the last row is the bottom at 0; each particle sits at
      // its pleat's depth.
      const float y = (1.0f - static_cast<float>(k) / static_cast<float>(rows - 1)) * h;
      float* p = &mesh.particles[3 * (k * columns + j)];
      p[0] = xs[m], p[1] = y, p[2] = pleats.at(xs[m], y);
    }
  }
  // Pins row 0, the top row, indices 0 to columns - 1.
  for (std::uint32_t c = 0; c < columns; ++c) mesh.pinned.push_back(c);
}

void dutchLaceCurtainSettings(ClothSettings& settings) { settings = kCurtainCloth; }

void dutchLaceCurtainLive(float* state, std::span<const float> bands, float dt, const Framing& framing,
                          ClothBlowing& blowing, std::vector<ClothCollider>& colliders) {
  const FramingThing& t = framing.things[kCurtain];
  curtainWind(state, bands, dt, t.width, t.height, blowing);
  // The window's wall: the curtain stays a centimetre in front of its back.
  colliders.assign(1, clothPlane({0.0f, 0.0f, 1.0f}, -t.depth / 2 - 0.01f));
}

void curtainWind(float* s, std::span<const float> bands, float dt, float width, float height, ClothBlowing& blowing) {
  const float h = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
  if (!std::all_of(s, s + 9, [](float v) { return std::isfinite(v); })) std::fill(s, s + 9, 0.0f);
  const std::size_t n = bands.size();
  // The lowest third of the bands, always at least one band, and 0 when there are none.
  const float low = n == 0 ? 0.0f : bandMean(bands, 0, std::min(n, std::max<std::size_t>(1, n / 3)));
  // The low peak decays over 20 s; m is the low level measured against it.
  s[0] = std::max(s[0] * std::exp(-h / 20.0f), low);
  const float m = low > 0.0001f ? std::min(1.0f, low / std::max(0.0001f, s[0])) : 0.0f;
  // A surge is a jump of more than 0.12 above the smoothed level.
  const bool surge = m > 0.0f && m > s[1] + 0.12f;
  const float tau = s[1] < m ? 0.5f : (m > 0.0f ? 2.5f : 1.5f);
  s[1] += (m - s[1]) * easeShare(h, tau);
  // The sway phase turns 0.08 cycles a second at full level and wraps into 0..1.
  s[2] += 0.08f * s[1] * h;
  s[2] -= std::floor(s[2]);
  s[3] += h;
  const float strength = 0.0375f + 1.2f * s[1], sway = 0.35f * std::sin(kTwoPi * s[2]);
  if (s[8] > 0.0f) {
    // A running gust ages at its own strength and ends once its age passes 0.8.
    s[7] += s[8] * h;
    if (s[7] > 0.8f) s[8] = 0.0f;
  }
  // A new gust needs 1.5 s since the last one, a surge, and no gust running. Its counter wraps at
  // 65536, and hashes of the counter set its place across and up. Its age starts at -0.6 and its
  // strength at 0.4 + 1.8 m.
  if (s[3] >= 1.5f && surge && s[8] <= 0.0f) {
    const auto count = static_cast<std::uint32_t>(std::clamp(s[4], 0.0f, 65535.0f));
    s[4] = static_cast<float>((count + 1) % 65536);
    s[3] = 0.0f;
    s[5] = 0.8f * width * (mixFraction(mixBits(count * 0x3C6EF372u + 0x7F4A7C15u)) - 0.5f);
    s[6] = height * (0.35f + 0.5f * mixFraction(mixBits(count * 0x3C6EF372u + 0x1D81F5CEu)));
    s[7] = -0.6f;
    s[8] = 0.4f + 1.8f * m;
  }
  const bool running = s[8] > 0.0f;
  // Wind blows along a unit direction in the x-z plane turned by the sway. The sway stays within
  // ±0.35, so the root is of a positive number.
  blowing.wind = {strength * sway, 0.0f, strength * std::sqrt(std::max(0.0f, 1.0f - sway * sway))};
  blowing.gustAcross = s[5], blowing.gustHeight = s[6], blowing.gustAge = s[7];
  blowing.gustReach = running ? 0.45f : 0.0f;
  blowing.gustStrength = running ? s[8] : 0.0f;
}

ScreenBox dutchLaceCurtainBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kCurtain];
  if (t.shown == 0) return {};
  return thingScreenBox(framing, kCurtain, {-t.width / 2 - 0.3448f, -0.1016f, -t.depth / 2 - 0.04f},
                        {t.width / 2 + 0.3448f, t.height + 0.0224f, 0.762f}, aspect, pad);
}

}  // namespace lum
