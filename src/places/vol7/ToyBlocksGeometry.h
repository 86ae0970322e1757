#pragma once
// The building blocks' shared geometry: the block table, poses built from angles, corners, the camera and its
// in-view test, the squareness and yaw of a pose, the overlap of two turned boxes and the snapshot the planner
// reads. Scene units: the cubes are 0.6 on a side, y points up and the camera looks along −z from z = 4.8.
#include <array>
#include <cstdint>

#include "physics/PhysicsRecords.h"

namespace lum {

constexpr int kToyBlockCount = 11;
constexpr int kToyBlocksArch = 6;

struct ToyBlockRow {
  float hx;
  float hy;
  float hz;
  std::int32_t shape;  // 0 cube, 1 arch
  std::int32_t style;  // the paint, 0..7
  std::int32_t face;  // what its faces show, 0..10, different for every block
};

const std::array<ToyBlockRow, kToyBlockCount>& toyBlockTable();
Vec3f toyBlockHalf(int block);

// The blocks as they lie when the place opens, and the still, finished building shown without a world.
const std::array<BodyPose, kToyBlockCount>& toyBlocksHomePoses();
const std::array<BodyPose, kToyBlockCount>& toyBlocksFixedPoses();

// R = Ry(yaw) · Rx(pitch) · Rz(roll); the axes are its columns.
BodyPose toyBlocksPose(Vec3f position, float yaw, float pitch = 0, float roll = 0);

std::array<Vec3f, 8> toyBlocksCorners(const BodyPose& pose, Vec3f half);
float toyBlocksBottom(const BodyPose& pose, Vec3f half);
float toyBlocksTop(const BodyPose& pose, Vec3f half);
// The largest |y| of the three axes (any face down); for the arch its own y axis's y alone.
float toyBlocksSquareness(const BodyPose& pose, int block);
float toyBlocksYaw(const BodyPose& pose);

struct ScreenSpot {
  float sx;
  float sy;
};
constexpr Vec3f kToyBlocksEye{0, 1.9f, 4.8f};
ScreenSpot toyBlocksProject(Vec3f point);
bool toyBlocksInView(const BodyPose& pose, Vec3f half);
// Separating-axis test; boxes that only touch do not overlap.
bool toyBlocksOverlap(const BodyPose& a, Vec3f halfA, const BodyPose& b, Vec3f halfB);

struct ToyBlocksSnapshot {
  std::array<BodyPose, kToyBlockCount> poses;
  std::array<std::uint8_t, kToyBlockCount> atRest;
};

// The box overlaps no block at its snapshot pose but the (up to three) excluded ones (−1 excludes none).
bool toyBlocksClear(const ToyBlocksSnapshot& snapshot, const BodyPose& pose, Vec3f half, int skipA = -1,
                    int skipB = -1, int skipC = -1);
// Nothing lies on the block: a thin box just over its top is clear.
bool toyBlocksNothingOnTop(const ToyBlocksSnapshot& snapshot, int block);

}  // namespace lum
