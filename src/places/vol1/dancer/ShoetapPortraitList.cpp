/*
 * Turns the fifteen capsules into a vertex list. turnedBox rotates every capsule end by the
 * framing's cosine and sine and grows a box by the end radii. fit turns that box into a PixelMap,
 * and drawingOrder picks which side's limbs go first from facing times cosine. appendQuad then
 * writes six vertices per capsule, with the ends and radii already in pixels. Box and quads use
 * the same rotation, so the fitted box matches what is drawn; `out` is cleared on every call.
 */
#include "places/vol1/dancer/ShoetapPortraitList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Lightness and chroma stay fixed, so only the hue moves; at 0.09 turns a beat it comes round
// every 1/0.09 ≈ 11.1 beats.
constexpr float kLightness = 0.8f;
constexpr float kChroma = 0.155f;
constexpr double kHueTurnsPerBeat = 0.09;
constexpr float kBrightness = 2.6f;
// Pixels of slack around each quad beyond its larger end radius.
constexpr float kQuadMargin = 6;
// Floor on a stroke's pixel radius, so a small scale can't shrink a stroke below 0.65 pixels.
constexpr float kLeastRadius = 0.65f;

// The limbs behind come first: the side turned away, then the body, then the side turned to the eye.
constexpr std::array<int, 5> kFirstSide = {kLeftUpperArm, kLeftForearm, kLeftThigh, kLeftShin, kLeftMitten};
constexpr std::array<int, 5> kSecondSide = {kRightUpperArm, kRightForearm, kRightThigh, kRightShin, kRightMitten};
constexpr std::array<int, 5> kBody = {kTorso, kShoulders, kPelvis, kNeck, kHead};

// Starts inverted so the first grow sets every side; with no capsules it stays inverted, but then
// no quad is drawn.
struct Box {
  float xmin = 1e30f;
  float xmax = -1e30f;
  float ymin = 1e30f;
  float ymax = -1e30f;

  void grow(float x, float y, float r) {
    xmin = std::min(xmin, x - r);
    xmax = std::max(xmax, x + r);
    ymin = std::min(ymin, y - r);
    ymax = std::max(ymax, y + r);
  }
};

// How figure units map to pixels: the scale and the pixel of the figure's origin.
struct PixelMap {
  float scale = 1;
  float originX = 0;
  float originY = 0;
  float cosine = 1;
  float sine = 0;

  // Rotates, scales and flips y, since pixels grow downwards: with scale 100, origin (256, 486)
  // and no turn, (0.1, 0.5) lands on (266, 436).
  std::array<float, 2> operator()(float x, float y) const {
    return {scale * (cosine * x - sine * y) + originX, originY - scale * (sine * x + cosine * y)};
  }
};

Box turnedBox(const ShoetapCapsules& bones, int count, float c, float n) {
  Box box;
  for (int i = 0; i < count; ++i) {
    const ShoetapCapsule& b = bones[i];
    box.grow(c * b.ax - n * b.ay, n * b.ax + c * b.ay, b.startRadius);
    box.grow(c * b.bx - n * b.by, n * b.bx + c * b.by, b.endRadius);
  }
  return box;
}

PixelMap fit(const Box& box, const ShoetapFraming& framing) {
  const float s = static_cast<float>(framing.side);
  const float w = -(box.xmin + box.xmax) / 2;
  PixelMap map;
  map.cosine = framing.cosine;
  map.sine = framing.sine;
  // Framings 1 and 2 size by the height and by twice the farther side's distance from x = 0,
  // capped at 0.55 of the side. Example: side 512, box x −0.2 to 0.3, y 0 to 1 gives extent 1 and
  // scale min(460.8, 281.6) = 281.6; framing 2 shifts by w = −0.05, so the box centre 0.05 lands
  // on pixel 256.
  if (framing.framing == 1 || framing.framing == 2) {
    const float extent = std::max({box.ymax - box.ymin, 2 * std::fabs(box.xmax), 2 * std::fabs(box.xmin)});
    map.scale = std::min(0.9f * s / std::max(0.001f, extent), 0.55f * s);
    map.originX = framing.framing == 1 ? s / 2 : s / 2 + map.scale * w;
  } else {
    map.scale = 0.9f * s / std::max({box.xmax - box.xmin, box.ymax - box.ymin, 0.001f});
    map.originX = s / 2 + map.scale * w;
  }
  // Puts the box's lowest point at pixel y = originY − scale·ymin = 0.95·side.
  map.originY = 0.95f * s + box.ymin * map.scale;
  return map;
}

std::array<int, 15> drawingOrder(const ShoetapFraming& framing) {
  const bool secondBehind = framing.facing * framing.cosine >= 0;
  const std::array<int, 5>& behind = secondBehind ? kSecondSide : kFirstSide;
  const std::array<int, 5>& before = secondBehind ? kFirstSide : kSecondSide;
  std::array<int, 15> order{};
  std::copy(behind.begin(), behind.end(), order.begin());
  std::copy(kBody.begin(), kBody.end(), order.begin() + 5);
  std::copy(before.begin(), before.end(), order.begin() + 10);
  return order;
}

void appendQuad(const ShoetapCapsule& bone, const PixelMap& map, float side, const LinearRgb& colour,
                std::vector<ShoetapVertex>& out) {
  const std::array<float, 2> a = map(bone.ax, bone.ay);
  const std::array<float, 2> b = map(bone.bx, bone.by);
  const float r0 = std::max(kLeastRadius, map.scale * bone.startRadius);
  const float r1 = std::max(kLeastRadius, map.scale * bone.endRadius);
  const float grow = std::max(r0, r1) + kQuadMargin;
  const float left = std::min(a[0], b[0]) - grow;
  const float right = std::max(a[0], b[0]) + grow;
  const float top = std::min(a[1], b[1]) - grow;
  const float bottom = std::max(a[1], b[1]) + grow;
  // A quad wholly outside the square is dropped, so a capsule can give no vertices.
  if (right < 0 || left > side || bottom < 0 || top > side) return;
  const std::array<std::array<float, 2>, 6> corners = {
      {{left, top}, {right, top}, {right, bottom}, {left, top}, {right, bottom}, {left, bottom}}};
  for (const std::array<float, 2>& corner : corners) {
    out.push_back({corner[0], corner[1], a[0], a[1], b[0], b[1], r0, r1, colour.red, colour.green, colour.blue,
                   1.0f});
  }
}

}  // namespace

LinearRgb shoetapColour(double beats) {
  const double hue = 2 * std::numbers::pi * kHueTurnsPerBeat * beats;
  const LinearRgb base = oklabToLinearSrgb(kLightness, kChroma * static_cast<float>(std::cos(hue)),
                                           kChroma * static_cast<float>(std::sin(hue)));
  return {base.red * kBrightness, base.green * kBrightness, base.blue * kBrightness};
}

// A side of zero gives an empty list. count is clamped to 0..15, and order entries at or past it
// are skipped. The answer is a multiple of six, at most 90.
std::size_t shoetapPortraitVertices(const ShoetapCapsules& bones, int count, const ShoetapFraming& framing,
                                    double beats, std::vector<ShoetapVertex>& out) {
  out.clear();
  if (framing.side == 0) return 0;
  count = std::clamp(count, 0, kShoetapCapsules);
  const PixelMap map = fit(turnedBox(bones, count, framing.cosine, framing.sine), framing);
  const LinearRgb colour = shoetapColour(beats);
  for (const int index : drawingOrder(framing)) {
    if (index < count) appendQuad(bones[index], map, static_cast<float>(framing.side), colour, out);
  }
  return out.size();
}

}  // namespace lum
