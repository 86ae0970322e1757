/*
 * Moves a viewer slowly over the meadow and turns that state into the shaders' uniform block and a
 * list of visible ground tiles. advance steps time, a quietness value that rises after 1.5 s of
 * near-silence, a heading that drifts with Perlin noise, and the position. fillUniforms builds the
 * camera and block for the current state, then stores this frame's view-projection, eye and time
 * as the "previous" ones. visibleTiles culls against those stored values, so it returns nothing
 * until fillUniforms has run once; setLoudest should precede advance each frame.
 */
#include "places/vol2/CheckmeadWalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/common/Camera.h"
#include "places/common/PerlinNoise.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kFocal = 2.2095387f;         // a vertical view of 0.85 radians
constexpr float kHalfViewTangent = 0.45258316f;
constexpr float kNearPlane = 0.02f;
constexpr float kSun[3] = {0.5497449f, 0.5810351f, -0.6001489f};

double clampUnit(double x) { return std::clamp(x, -1.0, 1.0); }

void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The signed distance of the box's corner farthest along the plane (a, b, c, d)'s normal.
bool boxOutside(const float plane[4], float x0, float x1, float y0, float y1, float z0, float z1) {
  // Takes the box corner farthest along the plane's normal; if even that corner lies behind the
  // plane, the whole box does, and the function returns true.
  const float x = plane[0] >= 0 ? x1 : x0, y = plane[1] >= 0 ? y1 : y0, z = plane[2] >= 0 ? z1 : z0;
  return plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0;
}

float gapTo(float from, float low, float high) {
  // Distance from a point to an interval, 0 when the point is inside it.
  if (from < low) return low - from;
  if (from > high) return from - high;
  return 0;
}

}  // namespace

CheckmeadWalk::CheckmeadWalk(std::uint32_t seed)
    : origin_(double(seed & 1023u) * 97.31), heading_(perlinNoise(origin_ + 41.13, 12.57, 21.99) * kPi) {
  // The capacity reserved here is the limit that visibleTiles checks before each push.
  candidates_.reserve(kMostTiles);
}

// A non-finite value counts as silence.
void CheckmeadWalk::setLoudest(float value) { loudest_ = std::isfinite(value) ? std::fabs(value) : 0.0f; }

void CheckmeadWalk::setReach(float metres) {
  // A non-finite reach becomes 40 m, and once set, the reach stops following quietness.
  reach_ = std::isfinite(metres) ? std::clamp(metres, 0.0f, 40.0f) : 40.0f;
  reachSet_ = true;
}

float CheckmeadWalk::quietness() const { return float(std::clamp(quietness_, 0.0, 1.0)); }

// Without an override, the reach runs from 20 m when loud to 40 m when fully quiet.
float CheckmeadWalk::reachNow() const { return reachSet_ ? reach_ : 20.0f + 20.0f * quietness(); }

void CheckmeadWalk::advance(float dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  // Steps are capped at 0.25 s, so a stall does not make the viewer leap.
  const double c = std::min(0.25, double(dt));
  total_ += c;
  // Any single loud step resets the silence timer.
  quietTime_ = loudest_ >= 0.001f ? 0.0 : quietTime_ + c;
  const double goal = quietTime_ >= 1.5 ? 1.0 : 0.0;
  // Exact step of a critically damped spring with rate 0.9 toward the goal; the value can
  // overshoot slightly, which is why quietness() clamps it.
  const double d = quietness_ - goal, e = quietnessSpeed_ + 0.9 * d, k = std::exp(-0.9 * c);
  quietness_ = goal + k * (d + e * c);
  quietnessSpeed_ = k * (quietnessSpeed_ - 0.9 * e * c);
  const double q = quietness();
  // The heading drifts by at most 0.12 radians per second.
  heading_ += c * 0.12 * clampUnit(perlinNoise(origin_ + 0.035 * total_, 0, 0));
  // The pace is 0.55 m/s when loud, slowing to 0.18 m/s when fully quiet; a heading of 0 walks
  // along +z.
  const double pace = 0.55 - 0.37 * q;
  positionX_ += c * pace * std::sin(heading_);
  positionZ_ += c * pace * std::cos(heading_);
}

void CheckmeadWalk::fillUniforms(CheckmeadUniforms& block, float aspect, float tracedWidth, float tracedHeight,
                                 float jitterX, float jitterY) {
  if (!std::isfinite(aspect) || aspect <= 0) aspect = 1;
  const double q = quietness();
  // Eye height runs from 0.5 m when loud to 0.95 m when quiet, with a noise bob of up to 0.02 m.
  const float eye[3] = {float(positionX_),
                        float(0.5 + 0.45 * q + 0.02 * clampUnit(perlinNoise(origin_ + 0.08 * total_ + 27.42, 8.38, 14.66))),
                        float(positionZ_)};
  // The pitch runs from 0.28 radians upward when loud to 0.14 downward when quiet.
  const double pitch = 0.28 - 0.42 * q;
  const float forward[3] = {float(std::sin(heading_) * std::cos(pitch)), float(std::sin(pitch)),
                            float(std::cos(heading_) * std::cos(pitch))};
  const float target[3] = {eye[0] + forward[0], eye[1] + forward[1], eye[2] + forward[2]};
  const float up[3] = {0, 1, 0};
  Matrix4 projection;
  // Dividing only the horizontal focal length by the aspect keeps the vertical view fixed whatever
  // the screen's shape.
  projection.at(0, 0) = kFocal / aspect;
  projection.at(1, 1) = kFocal;
  projection.at(2, 3) = kNearPlane;
  projection.at(3, 2) = -1;
  const Matrix4 viewProjection = projection * lookAt(eye, target, up);
  float right[3];
  // The pitch stays within ±0.28 radians, so forward is never vertical and right never has zero
  // length here.
  cross(forward, up, right);
  const float length = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
  for (float& c : right) c = length > 0 ? c / length : 0.0f;
  float cameraUp[3];
  cross(right, forward, cameraUp);

  // Zeroing the block first also zeroes chartMean before the loop accumulates into it.
  block = CheckmeadUniforms{};
  std::copy_n(viewProjection.m.data(), 16, block.viewProjection);
  // On the first call the previous values equal the current ones, so shaders see no motion.
  std::copy_n(hasPrevious_ ? previousViewProjection_ : viewProjection.m.data(), 16, block.previousViewProjection);
  std::copy_n(eye, 3, block.eye);
  block.nearPlane = kNearPlane;
  std::copy_n(hasPrevious_ ? previousEye_ : eye, 3, block.previousEye);
  std::copy_n(right, 3, block.right);
  block.spread = kHalfViewTangent * aspect;
  std::copy_n(cameraUp, 3, block.cameraUp);
  block.halfViewTangent = kHalfViewTangent;
  std::copy_n(forward, 3, block.forward);
  block.jitter[0] = jitterX;
  block.jitter[1] = jitterY;
  block.tracedSize[0] = std::max(1.0f, tracedWidth);
  block.tracedSize[1] = std::max(1.0f, tracedHeight);
  block.time = float(total_);
  block.previousTime = float(hasPrevious_ ? previousTotal_ : total_);
  block.gust = 0.3f;
  block.steady = 0.16f;
  // The wind angle is 0.6 ± 0.5 radians once the noise is clamped.
  const double wind = 0.6 + 0.5 * clampUnit(perlinNoise(origin_ + 0.01 * total_ + 13.71, 4.19, 7.33));
  block.wind[0] = float(std::cos(wind));
  block.wind[1] = float(std::sin(wind));
  block.gustSpeed = 2.4f;
  std::copy_n(kSun, 3, block.sun);
  block.sunStrength = 2.6f;
  const auto& chart = checkmeadColourChart();
  for (std::size_t i = 0; i < chart.size(); ++i) {
    const float linear[3] = {srgbToLinear(chart[i].r / 255.0f), srgbToLinear(chart[i].g / 255.0f),
                             srgbToLinear(chart[i].b / 255.0f)};
    for (int c = 0; c < 3; ++c) {
      block.chart[i][c] = linear[c];
      // chartMean ends as the plain average of the 24 linear patches.
      block.chartMean[c] += linear[c] * (1.0f / 24.0f);
    }
  }
  block.reach = reachNow();
  block.detailFalloff = detailFalloff_;
  block.flatGround = flatGround_ ? 1.0f : 0.0f;

  // Stored after the block is filled, so the next call's "previous" fields and this frame's
  // visibleTiles both use this frame's camera.
  std::copy_n(viewProjection.m.data(), 16, previousViewProjection_);
  std::copy_n(eye, 3, previousEye_);
  previousTotal_ = total_;
  hasPrevious_ = true;
}

std::size_t CheckmeadWalk::visibleTiles(CheckmeadTile* out, std::size_t capacity) {
  if (capacity == 0 || out == nullptr || !hasPrevious_) return 0;
  const float a = reachNow();
  if (!(a > 0)) return 0;
  const float ex = previousEye_[0], ey = previousEye_[1], ez = previousEye_[2];
  const float* m = previousViewProjection_;
  // The matrix is column-major, so entry (r, c) sits at 4c + r.
  auto row = [m](int r, int c) { return m[4 * c + r]; };
  float planes[5][4];
  // Each plane is row 3 plus or minus row 0, 1 or 2 of the view-projection, which gives five
  // planes.
  const float signs[5][2] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, -1}};
  for (int p = 0; p < 5; ++p) {
    const int r = int(signs[p][0]);
    for (int c = 0; c < 4; ++c) planes[p][c] = row(3, c) + signs[p][1] * row(r, c);
  }
  candidates_.clear();
  // Scans every cell in the square of side twice the reach that is centred on the eye.
  const int firstRow = int(std::floor(ez - a)), lastRow = int(std::floor(ez + a));
  const int firstColumn = int(std::floor(ex - a)), lastColumn = int(std::floor(ex + a));
  for (int i = firstRow; i <= lastRow; ++i) {
    for (int j = firstColumn; j <= lastColumn; ++j) {
      const float dx = gapTo(ex, float(j), float(j + 1)), dz = gapTo(ez, float(i), float(i + 1));
      // The eye height is part of this distance, so at a given reach, a higher eye keeps fewer
      // tiles.
      const float nearDistance = std::sqrt(dx * dx + dz * dz + ey * ey);
      if (nearDistance >= a) continue;
      // Each tile's test box spans heights 0 to 0.9 m and is widened by this margin on x and z;
      // the margin is 0.95 m when the eye is within 0.5 m of the tile horizontally.
      const float margin = dx * dx + dz * dz < 0.25f ? 0.95f : 0.45f;
      bool outside = false;
      for (const auto& plane : planes) {
        outside = outside || boxOutside(plane, float(j) - margin, float(j + 1) + margin, 0.0f, 0.9f,
                                        float(i) - margin, float(i + 1) + margin);
      }
      // Once the reserved capacity is full, any later tiles in scan order are skipped.
      if (outside || candidates_.size() == candidates_.capacity()) continue;
      // The far distance is measured to the tile's farthest corner in x and z.
      const float fx = std::max(std::fabs(float(j) - ex), std::fabs(float(j + 1) - ex));
      const float fz = std::max(std::fabs(float(i) - ez), std::fabs(float(i + 1) - ez));
      candidates_.push_back({nearDistance, float(j), float(i), nearDistance, std::sqrt(fx * fx + fz * fz + ey * ey)});
    }
  }
  // The sort key is the near distance, so the output is nearest first.
  std::sort(candidates_.begin(), candidates_.end(),
            [](const Candidate& l, const Candidate& r) { return l.key < r.key; });
  // Only the nearest tiles, up to the caller's capacity, are copied out.
  const std::size_t count = std::min(candidates_.size(), capacity);
  for (std::size_t k = 0; k < count; ++k) {
    out[k] = {candidates_[k].x, candidates_[k].z, candidates_[k].nearDistance, candidates_[k].farDistance};
  }
  return count;
}

}  // namespace lum
