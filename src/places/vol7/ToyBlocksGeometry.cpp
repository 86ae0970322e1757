/*
 * Holds the blocks' constant data and the pose maths the building and drawing code reads. Each
 * block has half sizes and a shape in the table, plus a home spot and a fixed pose, both built
 * once on first use. A pose is a position and three axis columns, and helpers give its corners,
 * its lowest and highest points, how upright it stands, its yaw and where it lands on screen. Box
 * overlap tests then decide whether a pose is free of every other block, or whether anything rests
 * on top.
 */
#include "places/vol7/ToyBlocksGeometry.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

Vec3f add(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f sub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f scale(Vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3f cross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Home {
  float x;
  float z;
  float yaw;
};

// Floor spots, one per block, at centre height 0.35.
constexpr Home kHomes[kToyBlockCount] = {
    {-1.95f, 0.58f, 0.05f}, {-1.3f, 0.58f, -0.03f}, {-0.6f, 0.58f, 0.04f}, {2.6f, -0.7f, 0.2f},
    {-2.6f, -0.7f, -0.18f}, {0.6f, 0.58f, -0.04f}, {-0.79f, 1.32f, 0.04f}, {0.59f, 1.32f, 0.06f},
    {1.3f, 0.58f, 0.03f},   {1.95f, 0.58f, -0.05f}, {1.38f, 1.32f, -0.05f},
};

struct Fixed {
  Vec3f position;
  float yaw;
  float pitch;
  float roll;
};

constexpr Fixed kFixed[kToyBlockCount] = {
    {{-1.55f, 0.35f, -0.1f}, 0.06f, 0, 0},  {{-1.53f, 0.95f, -0.1f}, -0.05f, 0, 0},
    {{-1.56f, 1.55f, -0.09f}, 0.08f, 0, 0}, {{-1.54f, 2.15f, -0.1f}, -0.04f, 0, 0},
    {{-0.6f, 0.35f, -0.35f}, 0, 0, 0},      {{0.6f, 0.35f, -0.35f}, 0, 0, 0},
    {{0, 0.95f, -0.35f}, 0, 0, 0},          {{-0.8f, 0.35f, 1.05f}, 0.35f, 0, 0},
    {{1.55f, 0.35f, -0.1f}, -0.05f, 0, 0},  {{1.05f, 1.85f, 0.45f}, 0.55f, 0.22f, -0.1f},
    {{0.9f, 0.35f, 1.2f}, -0.3f, 0, 0},
};

}  // namespace

const std::array<ToyBlockRow, kToyBlockCount>& toyBlockTable() {
  // Half sizes come first, then the shape. Block 6 is three times as wide and has shape 1, the
  // shape the other code treats as the arch.
  static constexpr std::array<ToyBlockRow, kToyBlockCount> table = {{
      {0.3f, 0.3f, 0.3f, 0, 4, 0}, {0.3f, 0.3f, 0.3f, 0, 2, 1},  {0.3f, 0.3f, 0.3f, 0, 0, 2},
      {0.3f, 0.3f, 0.3f, 0, 3, 6}, {0.3f, 0.3f, 0.3f, 0, 1, 3},  {0.3f, 0.3f, 0.3f, 0, 5, 7},
      {0.9f, 0.3f, 0.3f, 1, 6, 10}, {0.3f, 0.3f, 0.3f, 0, 7, 8}, {0.3f, 0.3f, 0.3f, 0, 4, 4},
      {0.3f, 0.3f, 0.3f, 0, 0, 5}, {0.3f, 0.3f, 0.3f, 0, 2, 9},
  }};
  return table;
}

Vec3f toyBlockHalf(int block) {
  // The index is not range-checked, so it must lie in 0..kToyBlockCount − 1.
  const ToyBlockRow& row = toyBlockTable()[static_cast<std::size_t>(block)];
  return {row.hx, row.hy, row.hz};
}

const std::array<BodyPose, kToyBlockCount>& toyBlocksHomePoses() {
  static const std::array<BodyPose, kToyBlockCount> poses = [] {
    std::array<BodyPose, kToyBlockCount> made{};
    for (int i = 0; i < kToyBlockCount; ++i) made[i] = toyBlocksPose({kHomes[i].x, 0.35f, kHomes[i].z}, kHomes[i].yaw);
    return made;
  }();
  return poses;
}

const std::array<BodyPose, kToyBlockCount>& toyBlocksFixedPoses() {
  static const std::array<BodyPose, kToyBlockCount> poses = [] {
    std::array<BodyPose, kToyBlockCount> made{};
    for (int i = 0; i < kToyBlockCount; ++i) {
      made[i] = toyBlocksPose(kFixed[i].position, kFixed[i].yaw, kFixed[i].pitch, kFixed[i].roll);
    }
    return made;
  }();
  return poses;
}

BodyPose toyBlocksPose(Vec3f position, float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  // Ry · Rx · Rz, written out column by column.
  BodyPose pose{};
  pose.position = position;
  // axes[1] is the block's up axis. With pitch and roll both zero, axes[0] is (cos yaw, 0, −sin
  // yaw).
  pose.axes[0] = {cy * cr + sy * sp * sr, cp * sr, -sy * cr + cy * sp * sr};
  pose.axes[1] = {-cy * sr + sy * sp * cr, cp * cr, sy * sr + cy * sp * cr};
  pose.axes[2] = {sy * cp, -sp, cy * cp};
  return pose;
}

std::array<Vec3f, 8> toyBlocksCorners(const BodyPose& pose, Vec3f half) {
  std::array<Vec3f, 8> corners{};
  for (int j = 0; j < 8; ++j) {
    // Bit 0 of j picks the x side, bit 1 the y side and bit 2 the z side. For example, j = 5 is
    // +x, −y, +z.
    const float sx = (j & 1) ? half.x : -half.x;
    const float sy = (j & 2) ? half.y : -half.y;
    const float sz = (j & 4) ? half.z : -half.z;
    corners[j] = add(add(add(pose.position, scale(pose.axes[0], sx)), scale(pose.axes[1], sy)),
                     scale(pose.axes[2], sz));
  }
  return corners;
}

float toyBlocksBottom(const BodyPose& pose, Vec3f half) {
  float lowest = 1e30f;
  for (const Vec3f& c : toyBlocksCorners(pose, half)) lowest = std::min(lowest, c.y);
  return lowest;
}

float toyBlocksTop(const BodyPose& pose, Vec3f half) {
  float highest = -1e30f;
  for (const Vec3f& c : toyBlocksCorners(pose, half)) highest = std::max(highest, c.y);
  return highest;
}

float toyBlocksSquareness(const BodyPose& pose, int block) {
  // The arch counts as square only when it stands right way up. Any other block counts as square
  // on any face. A perfectly square pose gives 1.
  if (toyBlockTable()[static_cast<std::size_t>(block)].shape == 1) return pose.axes[1].y;
  return std::max({std::fabs(pose.axes[0].y), std::fabs(pose.axes[1].y), std::fabs(pose.axes[2].y)});
}

float toyBlocksYaw(const BodyPose& pose) {
  int best = 0;
  float bestValue = pose.axes[0].x * pose.axes[0].x + pose.axes[0].z * pose.axes[0].z;
  // The most level axis is used. A later axis wins only by more than 0.001, so the two equally
  // level axes of a straight block keep axis 0. For a yaw-only pose, axis 0 gives atan2(sin yaw,
  // cos yaw) = yaw.
  for (int axis = 1; axis < 3; ++axis) {
    const float value = pose.axes[axis].x * pose.axes[axis].x + pose.axes[axis].z * pose.axes[axis].z;
    if (value > bestValue + 0.001f) {
      best = axis;
      bestValue = value;
    }
  }
  return std::atan2(-pose.axes[best].z, pose.axes[best].x);
}

ScreenSpot toyBlocksProject(Vec3f point) {
  const Vec3f offset = sub(point, kToyBlocksEye);
  // Depth is at least 0.001, so points at or behind the eye don't divide by zero.
  const float depth = std::max(0.001f, -offset.z);
  return {offset.x / (0.45f * depth), offset.y / (0.45f * depth) + 0.41666663f};
}

bool toyBlocksInView(const BodyPose& pose, Vec3f half) {
  for (const Vec3f& corner : toyBlocksCorners(pose, half)) {
    const ScreenSpot spot = toyBlocksProject(corner);
    // Every corner must land within ±1.25 across, and from −0.97 to 0.95 up.
    if (std::fabs(spot.sx) > 1.25f || spot.sy < -0.97f || spot.sy > 0.95f) return false;
  }
  return true;
}

bool toyBlocksOverlap(const BodyPose& a, Vec3f halfA, const BodyPose& b, Vec3f halfB) {
  const float ha[3] = {halfA.x, halfA.y, halfA.z};
  const float hb[3] = {halfB.x, halfB.y, halfB.z};
  const Vec3f between = sub(b.position, a.position);
  // Along each axis, the boxes are apart if the gap between centres is at least their combined
  // reach. Touching therefore counts as apart.
  const auto separates = [&](Vec3f axis) {
    float reach = 0;
    for (int i = 0; i < 3; ++i) {
      reach += ha[i] * std::fabs(dot(a.axes[i], axis)) + hb[i] * std::fabs(dot(b.axes[i], axis));
    }
    return std::fabs(dot(between, axis)) >= reach;
  };
  // The test tries the six face normals first, then the nine edge crosses. Near-parallel edges
  // give no usable axis and are skipped.
  for (int i = 0; i < 3; ++i) {
    if (separates(a.axes[i]) || separates(b.axes[i])) return false;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const Vec3f axis = cross(a.axes[i], b.axes[j]);
      if (std::sqrt(dot(axis, axis)) < 1e-5f) continue;
      if (separates(axis)) return false;
    }
  }
  return true;
}

bool toyBlocksClear(const ToyBlocksSnapshot& snapshot, const BodyPose& pose, Vec3f half, int skipA, int skipB,
                    int skipC) {
  for (int i = 0; i < kToyBlockCount; ++i) {
    // Up to three blocks are left out. A negative index leaves out none.
    if (i == skipA || i == skipB || i == skipC) continue;
    if (toyBlocksOverlap(pose, half, snapshot.poses[i], toyBlockHalf(i))) return false;
  }
  return true;
}

bool toyBlocksNothingOnTop(const ToyBlocksSnapshot& snapshot, int block) {
  const BodyPose& pose = snapshot.poses[block];
  const Vec3f half = toyBlockHalf(block);
  const Vec3f above{pose.position.x, toyBlocksTop(pose, half) + 0.1f, pose.position.z};
  // A thin slab 0.1 above the block's top, slightly narrower than it, must be free of every other
  // block.
  return toyBlocksClear(snapshot, toyBlocksPose(above, toyBlocksYaw(pose)), {0.9f * half.x, 0.09f, 0.27f}, block);
}

}  // namespace lum
