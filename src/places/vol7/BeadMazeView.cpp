/*
 * Builds the camera shared by the maze's passes and fills the float block they read.
 * `beadMazeCamera` aims at a fixed look-at point from a direction set by yaw with a slight rise.
 * It then bisects the eye distance so that eleven check points fall inside 93% of the field.
 * `beadMazeDrift` projects the same points through two cameras and returns the largest pixel move.
 * `fillBeadMazeBlock` writes the camera and scene values into floats 0–19, four floats per wire
 * from float 20, and sixteen per bead from float 40.
 */
#include "places/vol7/BeadMazeView.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kHalfFieldTan = 0.2867f;  // tan 16°, half the vertical field of view
// A point must lie within 93% of the half field in each direction.
constexpr float kMargin = 0.93f;
constexpr BeadVec kLookAt{0, 0.64f, 0};
// The fit and the drift measure look only at these points.
constexpr std::array<BeadVec, 11> kCheckPoints = {{
    {-1.86f, 0, -1}, {1.86f, 0, -1}, {-1.86f, 0, 1}, {1.86f, 0, 1}, {-1.86f, -0.26f, -1}, {1.86f, -0.26f, -1},
    {-1.86f, -0.26f, 1}, {1.86f, -0.26f, 1}, {0, 2, -0.74f}, {-1.15f, 1.12f, 0.95f}, {1.26f, 0.45f, 0.95f},
}};

BeadVec add(BeadVec a, BeadVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
BeadVec sub(BeadVec a, BeadVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
BeadVec scale(float s, BeadVec a) { return {s * a.x, s * a.y, s * a.z}; }
float dot(BeadVec a, BeadVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
BeadVec cross(BeadVec a, BeadVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Never called on a zero vector here: the camera direction has y 0.26, and its cosine part stays
// positive for yaw within ±0.62.
BeadVec normalize(BeadVec a) { return scale(1.0f / std::sqrt(dot(a, a)), a); }

bool seesEverything(const BeadMazeCamera& camera) {
  for (const BeadVec& point : kCheckPoints) {
    const BeadVec d = sub(point, camera.eye);
    const float z = dot(d, camera.forward);
    // A point must be more than 0.8 in front of the eye. The negated test also rejects NaN.
    if (!(z > 0.8f)) return false;
    if (std::fabs(dot(d, camera.right)) > kMargin * kHalfFieldTan * camera.aspect * z) return false;
    if (std::fabs(dot(d, camera.up)) > kMargin * kHalfFieldTan * z) return false;
  }
  return true;
}

// Where a scene point falls on a width x height picture, in pixels from its centre.
std::array<float, 2> pixelOf(const BeadMazeCamera& camera, BeadVec point, float width, float height) {
  const BeadVec d = sub(point, camera.eye);
  // Depth is floored at 0.4, so a point near or behind the eye cannot blow up the division.
  const float z = std::max(dot(d, camera.forward), 0.4f);
  // A point on the right edge of the field, with right component tan × aspect × z, lands at
  // width/2.
  return {dot(d, camera.right) / (kHalfFieldTan * camera.aspect * z) * width / 2,
          dot(d, camera.up) / (kHalfFieldTan * z) * height / 2};
}

void put(std::span<float, kBeadMazeBlockFloats> block, std::size_t at, BeadVec v) {
  block[at] = v.x;
  block[at + 1] = v.y;
  block[at + 2] = v.z;
}

void putBead(std::span<float, kBeadMazeBlockFloats> block, std::uint32_t b, std::uint32_t wire,
             const BeadMazeFrame& frame) {
  const BeadState& bead = frame.motion.beads[b];
  const BeadSpec& kind = beadTable()[b];
  const BeadWireSample sample = sampleWire(frame.wires[wire], bead.s);
  const float q = static_cast<float>(std::clamp(bead.squash, -0.16, 0.16));
  const float phi = static_cast<float>(bead.spin);
  // The wire's normal, turned about the tangent by the spin angle.
  const BeadVec turned =
      add(scale(std::cos(phi), sample.normal), scale(std::sin(phi), cross(sample.tangent, sample.normal)));
  // The bead's 16 floats are: centre and widened across size, tangent and shortened along size,
  // turned normal and lead glow, then colour, second colour, shape and wire. At squash 0.16 the
  // across size grows by 8% and the along size shrinks by 16%.
  const std::size_t at = 40 + 16 * std::size_t(b);
  put(block, at, sample.centre);
  block[at + 3] = kind.across * (1 + 0.5f * q);
  put(block, at + 4, sample.tangent);
  block[at + 7] = kind.along * (1 - q);
  put(block, at + 8, turned);
  block[at + 11] = wire == frame.ear.lead ? static_cast<float>(std::clamp(frame.ear.leadGlow, 0.0, 1.0)) : 0.0f;
  block[at + 12] = float(kind.colour);
  block[at + 13] = float(kind.secondColour);
  block[at + 14] = float(kind.shape);
  block[at + 15] = float(wire);
}

}  // namespace

BeadMazeCamera beadMazeCamera(double aspect, double yaw) {
  BeadMazeCamera camera;
  camera.aspect = std::isfinite(aspect) && aspect > 0.05 ? static_cast<float>(aspect) : 1.0f;
  const float y = std::isfinite(yaw) ? static_cast<float>(std::clamp(yaw, -0.62, 0.62)) : 0.0f;
  // `c` points from the look-at point to the eye. Yaw swings it about the vertical, and its y of
  // 0.26 lifts the eye.
  const BeadVec c = normalize({std::sin(y), 0.26f, std::cos(y)});
  camera.forward = scale(-1, c);
  camera.right = normalize({c.z, 0, -c.x});
  // `right` is horizontal, and `up` completes the frame from `c` × `right`.
  camera.up = cross(c, camera.right);
  float low = 1;
  float high = 30;
  // Every tested distance that sees everything becomes `high`, and every one that fails becomes
  // `low`. After 28 halvings the gap is 29/2^28. If no tested distance fits, the result stays at
  // 30.
  for (int step = 0; step < 28; ++step) {
    const float d = (low + high) / 2;
    camera.eye = add(kLookAt, scale(d, c));
    (seesEverything(camera) ? high : low) = d;
  }
  camera.distance = high;
  // The eye is placed at `high`, the distance found to keep everything in view.
  camera.eye = add(kLookAt, scale(high, c));
  return camera;
}

float beadMazeDrift(const BeadMazeCamera& before, const BeadMazeCamera& after, float width, float height) {
  float drift = 0;
  for (const BeadVec& point : kCheckPoints) {
    const std::array<float, 2> from = pixelOf(before, point, width, height);
    const std::array<float, 2> to = pixelOf(after, point, width, height);
    drift = std::max(drift, std::hypot(to[0] - from[0], to[1] - from[1]));
  }
  return drift;
}

void fillBeadMazeBlock(std::span<float, kBeadMazeBlockFloats> block, const BeadMazeCamera& camera, float width,
                       float height, const BeadMazeFrame& frame) {
  // Zeroed first, so wires without points and beads never written read as zero.
  std::fill(block.begin(), block.end(), 0.0f);
  put(block, 0, camera.eye);
  block[3] = kHalfFieldTan;
  put(block, 4, camera.forward);
  block[7] = camera.aspect;
  put(block, 8, camera.right);
  block[11] = 0.4f;
  put(block, 12, camera.up);
  block[15] = 60;
  block[16] = std::max(1.0f, width);
  block[17] = std::max(1.0f, height);
  block[18] = float(kBeads);
  block[19] = static_cast<float>(std::clamp(frame.ear.hearingGlow, 0.0, 1.0));
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    const BeadWire& wire = frame.wires[i];
    // A wire without points is skipped along with all its beads.
    if (wire.points.empty()) continue;
    block[20 + 4 * i] = wire.points.front().x;
    block[21 + 4 * i] = wire.points.front().z;
    block[22 + 4 * i] = wire.points.back().x;
    block[23 + 4 * i] = wire.points.back().z;
    for (std::uint32_t b = firstBeadOf(i); b < firstBeadOf(i) + beadsOn(i); ++b) putBead(block, b, i, frame);
  }
}

}  // namespace lum
