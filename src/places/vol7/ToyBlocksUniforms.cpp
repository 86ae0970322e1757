#include "places/vol7/ToyBlocksUniforms.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kBallRadius = 0.62f;
constexpr float kMatTop = 0.05f;
constexpr Vec3f kParkedBall{0, -50, -400};
// The shadows fall on the floor, the mat and the items' feet up to this height.
constexpr float kShadowTop = 0.3f;
// A point this near the eye's plane, or behind it, gives no useful screen rectangle.
constexpr float kNearestDepth = 0.05f;

void clearRect(float* rect) {
  rect[0] = 1e6f;
  rect[1] = 1e6f;
  rect[2] = -1e6f;
  rect[3] = -1e6f;
}

void growRect(float* rect, const float* by) {
  rect[0] = std::min(rect[0], by[0]);
  rect[1] = std::min(rect[1], by[1]);
  rect[2] = std::max(rect[2], by[2]);
  rect[3] = std::max(rect[3], by[3]);
}

// The screen rectangle of everything the item's shadow can darken: its reach around the shadow's centre, from
// the floor up to the items' feet; the whole screen when some of it is not in front of the eye.
void shadowScreenRect(const ToyBlocksItem& item, float* rect) {
  clearRect(rect);
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3f point{item.shadowCentre[0] + ((corner & 1) ? item.shadowReach : -item.shadowReach),
                      (corner & 2) ? kShadowTop : 0.0f,
                      item.shadowCentre[1] + ((corner & 4) ? item.shadowReach : -item.shadowReach)};
    if (kToyBlocksEye.z - point.z < kNearestDepth) {
      const float everywhere[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
      growRect(rect, everywhere);
      return;
    }
    const ScreenSpot spot = toyBlocksProject(point);
    const float at[4] = {spot.sx - 0.01f, spot.sy - 0.01f, spot.sx + 0.01f, spot.sy + 0.01f};
    growRect(rect, at);
  }
}

float eyeDistance(Vec3f p) {
  const float dx = p.x - kToyBlocksEye.x;
  const float dy = p.y - kToyBlocksEye.y;
  const float dz = p.z - kToyBlocksEye.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void putAxis(float* to, Vec3f axis) {
  to[0] = axis.x;
  to[1] = axis.y;
  to[2] = axis.z;
}

void fillItem(const BodyPose& pose, Vec3f half, int shape, int style, int face, const std::array<float, 2>& swayPop,
              bool shown, ToyBlocksItem& item) {
  item = ToyBlocksItem{};
  putAxis(item.xAxis, pose.axes[0]);
  putAxis(item.yAxis, pose.axes[1]);
  putAxis(item.zAxis, pose.axes[2]);
  item.x = pose.position.x;
  item.y = pose.position.y;
  item.z = pose.position.z;
  item.half[0] = half.x;
  item.half[1] = half.y;
  item.half[2] = half.z;
  item.shape = shape;
  item.style = style;
  item.face = face;
  item.sway = swayPop[0];
  item.pop = swayPop[1];
  if (!shown) {
    clearRect(item.rect);
    return;
  }
  const std::array<Vec3f, 8> corners = toyBlocksCorners(pose, half);
  float low[2] = {1e30f, 1e30f};
  float high[2] = {-1e30f, -1e30f};
  float bottom = 1e30f;
  for (int j = 0; j < 8; ++j) {
    const ScreenSpot spot = toyBlocksProject(corners[j]);
    low[0] = std::min(low[0], spot.sx);
    low[1] = std::min(low[1], spot.sy);
    high[0] = std::max(high[0], spot.sx);
    high[1] = std::max(high[1], spot.sy);
    bottom = std::min(bottom, corners[j].y);
  }
  item.rect[0] = low[0] - 0.03f;
  item.rect[1] = low[1] - 0.03f;
  item.rect[2] = high[0] + 0.03f;
  item.rect[3] = high[1] + 0.03f;
  const float lowest = shape == 2 ? pose.position.y - kBallRadius : bottom;
  const float h = std::max(0.0f, lowest - kMatTop);
  item.shadowCentre[0] = pose.position.x + 0.52941173f * h;
  item.shadowCentre[1] = pose.position.z - 0.64705884f * h;
  item.shadowStrength = 0.34f * std::exp(-h / 0.7f);
  item.shadowSize = 0.05f + 0.22f * h;
  // The footprint is the ball's disc of 0.5, or the block's x-z rectangle shrunk to 0.92, turned with the block;
  // the shadow fades out over its size and 0.08 more. The small margin keeps rounding from clipping its edge.
  const float footprint = shape == 2 ? 0.5f : 0.92f * std::sqrt(half.x * half.x + half.z * half.z);
  item.shadowReach = footprint + item.shadowSize + 0.08f + 0.01f;
  const float ax = pose.axes[0].x + 1e-6f;
  const float az = pose.axes[0].z;
  const float length = std::sqrt(ax * ax + az * az);
  item.shadowAxis[0] = length > 0 ? ax / length : 1.0f;
  item.shadowAxis[1] = length > 0 ? az / length : 0.0f;
  const Vec3f fromItem{kToyBlocksEye.x - pose.position.x, kToyBlocksEye.y - pose.position.y,
                       kToyBlocksEye.z - pose.position.z};
  for (int axis = 0; axis < 3; ++axis) {
    const Vec3f& a = pose.axes[axis];
    item.eye[axis] = a.x * fromItem.x + a.y * fromItem.y + a.z * fromItem.z;
  }
}

// The tiles of the picture each item's rect reaches, as a bit for its slot in each tile's word.
void markTiles(const ToyBlocksUniforms& u, int slot, std::array<std::int32_t, kToyBlocksTilesAcross * kToyBlocksTilesDown>& tiles) {
  const float* rect = u.items[slot].rect;
  if (rect[0] > rect[2] || rect[1] > rect[3]) return;
  // Screen x runs -xScale..xScale left to right and y yScale..-yScale top to bottom.
  const auto column = [&](float sx) {
    return std::clamp(int(std::floor((sx / u.xScale + 1) * 0.5f * kToyBlocksTilesAcross)), 0, kToyBlocksTilesAcross - 1);
  };
  const auto row = [&](float sy) {
    return std::clamp(int(std::floor((1 - sy / u.yScale) * 0.5f * kToyBlocksTilesDown)), 0, kToyBlocksTilesDown - 1);
  };
  if (rect[2] < -u.xScale || rect[0] > u.xScale || rect[3] < -u.yScale || rect[1] > u.yScale) return;
  for (int y = row(rect[3]); y <= row(rect[1]); ++y) {
    for (int x = column(rect[0]); x <= column(rect[2]); ++x) tiles[y * kToyBlocksTilesAcross + x] |= 1 << slot;
  }
}

}  // namespace

void fillToyBlocksUniforms(const ToyBlocksScene& scene, float aspect, std::uint32_t height, ToyBlocksUniforms& out) {
  const float a = aspect > 0 ? aspect : 1.0f;
  const float s = a < 4.0f / 3.0f ? (4.0f / 3.0f) / a : 1.0f;
  out.xScale = a * s;
  out.yScale = s;
  out.pixelSize = 2 * s / float(std::max<std::uint32_t>(height, 1));
  out.presence = scene.presence;
  out.beat = static_cast<float>(std::fmod(std::max(0.0, scene.beatClock), 512.0));
  out.level = scene.level;
  clearRect(out.itemsRect);
  clearRect(out.shadowsRect);
  out.zero[0] = 0;
  out.zero[1] = 0;

  BodyPose poses[kToyBlockCount + 1];
  for (int i = 0; i < kToyBlockCount; ++i) poses[i] = scene.poses[i];
  BodyPose& ball = poses[kToyBlockCount];
  ball.position = scene.ballActive ? scene.ballPosition : kParkedBall;
  for (int axis = 0; axis < 3; ++axis) ball.axes[axis] = scene.ballActive ? scene.ballAxes[axis] : Vec3f{};
  if (!scene.ballActive) ball.axes[0].x = ball.axes[1].y = ball.axes[2].z = 1;

  int order[kToyBlockCount + 1];
  for (int i = 0; i <= kToyBlockCount; ++i) order[i] = i;
  std::stable_sort(order, order + kToyBlockCount + 1, [&](int l, int r) {
    return eyeDistance(poses[l].position) > eyeDistance(poses[r].position);
  });
  static constexpr std::array<float, 2> kStill = {0, 0};
  for (int slot = 0; slot <= kToyBlockCount; ++slot) {
    const int i = order[slot];
    if (i == kToyBlockCount) {
      fillItem(poses[i], {kBallRadius, kBallRadius, kBallRadius}, 2, 0, 0, kStill, scene.ballActive != 0,
               out.items[slot]);
      continue;
    }
    const ToyBlockRow& row = toyBlockTable()[i];
    fillItem(poses[i], {row.hx, 0.3f, 0.3f}, row.shape, row.style, row.face, scene.swayPop[i], true,
             out.items[slot]);
  }
  out.tileItems.fill(0);
  for (int slot = 0; slot <= kToyBlockCount; ++slot) markTiles(out, slot, out.tileItems);
  for (const ToyBlocksItem& item : out.items) {
    growRect(out.itemsRect, item.rect);
    if (item.shadowStrength <= 0) continue;
    float rect[4];
    shadowScreenRect(item, rect);
    growRect(out.shadowsRect, rect);
  }
}

}  // namespace lum
