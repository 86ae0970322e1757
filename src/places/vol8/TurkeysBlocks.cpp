/*
 * Packs a frame's camera, light, flock phases and birds into two byte arrays of 32-bit floats for
 * the turkeys' shaders. write fills the shared header in the bird block, sorts the birds by depth
 * and writes one record each, then copies the header into the breath block and appends a record
 * for each live puff. setFieldReady later patches one header word in both blocks. turkeyScreenBox
 * projects a bird's bounding box through the fixed camera so that each bird record carries its
 * screen rectangle.
 */
#include "places/vol8/TurkeysBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lum {
namespace {

// The light falling on the field and the birds: low from the left, behind the camera's shoulder.
constexpr double kLight[3] = {-0.24062341, 0.1253247, 0.96249366};

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

template <std::size_t N>
void put(std::array<std::byte, N>& block, std::size_t offset, double value) {
  // Narrows to float and copies its four bytes in at a byte offset, which memcpy allows at any
  // alignment; offset + 4 must lie within the block.
  const auto single = static_cast<float>(value);
  std::memcpy(block.data() + offset, &single, sizeof single);
}

template <std::size_t N>
void putThree(std::array<std::byte, N>& block, std::size_t offset, const double* values) {
  for (std::size_t i = 0; i < 3; ++i) put(block, offset + 4 * i, values[i]);
}

template <std::size_t N>
void putThree(std::array<std::byte, N>& block, std::size_t offset, const std::array<double, 3>& values) {
  putThree(block, offset, values.data());
}

template <std::size_t N>
void putTwo(std::array<std::byte, N>& block, std::size_t offset, const std::array<double, 2>& values) {
  put(block, offset, values[0]);
  put(block, offset + 4, values[1]);
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smoothstep(double t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

double sortDepth(const WildTurkey& bird, const TurkeysCamera& camera) {
  // Depth along the view direction of the point 0.5 above the bird's place; larger is farther.
  const double p[3] = {bird.x - camera.eye[0], 0.5 - camera.eye[1], bird.z - camera.eye[2]};
  return dot(camera.forward, p);
}

}  // namespace

TurkeysCamera TurkeysCamera::forPicture(PixelSize size) {
  TurkeysCamera camera;
  // Sides of 0 count as 1, so a 1920 × 1080 picture gives 1.778 and a 0 × 0 one gives 1.
  const double aspect = static_cast<double>(std::max(size.width, 1u)) / std::max(size.height, 1u);
  camera.aspect = std::isnormal(aspect) && aspect > 0 ? aspect : 1;
  return camera;
}

std::array<double, 4> turkeyScreenBox(const WildTurkey& bird, const TurkeysCamera& camera, PixelSize size) {
  const double c = std::cos(bird.heading), s = std::sin(bird.heading), scale = bird.size;
  std::array<double, 4> box = {1e30, 1e30, -1e30, -1e30};
  bool behind = false;
  // The eight corners of a box around the bird in its own frame (forward -0.8 to 0.7, height -0.03
  // to 1.32, 0.68 to either side), scaled by its size and turned by its heading into the field.
  for (double f : {-0.8, 0.7}) {
    for (double h : {-0.03, 1.32}) {
      for (double l : {-0.68, 0.68}) {
        const double p[3] = {bird.x + scale * (c * f - s * l) - camera.eye[0], scale * h - camera.eye[1],
                             bird.z + scale * (s * f + c * l) - camera.eye[2]};
        const double d = dot(camera.forward, p);
        // A corner at or behind the near limit of 0.001 cannot be projected; it is skipped and
        // marks the whole box as behind.
        if (d <= 0.001) {
          behind = true;
          continue;
        }
        const double sx = dot(camera.right, p) / (d * camera.tanHalfFov * camera.aspect);
        const double sy = dot(camera.up, p) / (d * camera.tanHalfFov);
        box = {std::min(box[0], sx), std::min(box[1], sy), std::max(box[2], sx), std::max(box[3], sy)};
      }
    }
  }
  if (behind) box = {2, 2, 2.1, 2.1};
  // Two screen units span the picture, so 6 / width is three pixels: 0.003125 at 1920 pixels wide.
  const double gx = 6.0 / size.width, gy = 6.0 / size.height;
  box = {box[0] - gx, box[1] - gy, box[2] + gx, box[3] + gy};
  for (double& v : box) v = std::clamp(v, -1.2, 2.2);
  return box;
}

void TurkeysBlocks::write(const TurkeysFlock& flock, const TurkeysCamera& camera, PixelSize size, bool fieldReady) {
  // Each three-float vector of the header is followed by one scalar, so every vector starts on a
  // 16-byte boundary.
  putThree(birds, 0, camera.eye);
  put(birds, 12, camera.tanHalfFov);
  putThree(birds, 16, camera.right);
  put(birds, 28, camera.aspect);
  putThree(birds, 32, camera.up);
  put(birds, 44, 0.85);
  putThree(birds, 48, camera.forward);
  put(birds, 60, 8.0);
  putThree(birds, 64, kLight);
  put(birds, 76, 3.2);
  put(birds, 80, flock.phaseA);
  put(birds, 84, flock.phaseB);
  put(birds, kFieldReadyOffset, fieldReady ? 1 : 0);
  put(birds, 92, flock.low * flock.presence);

  // Farthest first, birds at equal depth in index order: an insertion sort, which keeps equal ones in place
  // and, unlike the library's stable sort, asks for no memory.
  std::array<int, TurkeysFlock::kBirds> order{};
  // Sorts the farthest bird first: depths 5, 7, 5 for birds 0, 1, 2 give the order 1, 0, 2, since
  // the strict comparison never moves a bird past one of equal depth.
  std::array<double, TurkeysFlock::kBirds> depth{};
  for (int i = 0; i < TurkeysFlock::kBirds; ++i) {
    const double d = sortDepth(flock.birds[i], camera);
    int at = i;
    for (; at > 0 && depth[at - 1] < d; --at) {
      order[at] = order[at - 1];
      depth[at] = depth[at - 1];
    }
    order[at] = i;
    depth[at] = d;
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    const WildTurkey& bird = flock.birds[order[k]];
    const TurkeyPose pose = bird.pose();
    // Bird record k begins at 112 + 144 k; the ninth ends at 1,408, the block's size.
    const std::size_t at = kHeaderBytes + kBirdRecordBytes * k;
    put(birds, at + 0, bird.x);
    put(birds, at + 4, bird.size);
    put(birds, at + 8, bird.z);
    put(birds, at + 12, bird.heading);
    put(birds, at + 16, pose.gaitPhase);
    put(birds, at + 20, pose.walk);
    put(birds, at + 24, pose.strut);
    put(birds, at + 28, pose.strut);
    putThree(birds, at + 32, pose.head);
    put(birds, at + 44, bird.tom ? 1 : 0);
    putThree(birds, at + 48, pose.neckBase);
    put(birds, at + 60, pose.display);
    putThree(birds, at + 64, pose.beak);
    put(birds, at + 76, bird.random);
    putTwo(birds, at + 80, pose.lift);
    putTwo(birds, at + 88, pose.footForward);
    putTwo(birds, at + 96, pose.footLateral);
    putTwo(birds, at + 104, pose.footYaw);
    const std::array<double, 4> box = turkeyScreenBox(bird, camera, size);
    for (std::size_t i = 0; i < 4; ++i) put(birds, at + 112 + 4 * i, box[i]);
    put(birds, at + 128, pose.strut);
    put(birds, at + 132, pose.bob);
    put(birds, at + 136, 0);
    put(birds, at + 140, 0);
  }
  // Picture size and bird count go into the header after the records but before the header is
  // copied below, so the breath block gets them too.
  put(birds, 96, size.width);
  put(birds, 100, size.height);
  put(birds, 104, TurkeysFlock::kBirds);
  // The breath count word is 0 in the bird block; the breath block's copy is overwritten with the
  // real count at the end.
  put(birds, kBreathRecordsOffset, 0);

  std::memcpy(breathBlock.data(), birds.data(), kHeaderBytes);
  breathsShown = 0;
  for (const TurkeyBreath& puff : flock.breaths) {
    // Free slots (age below 0) are skipped, and no more than kBreaths records are written.
    if (puff.age < 0 || breathsShown >= TurkeysFlock::kBreaths) continue;
    const std::size_t at = kHeaderBytes + kBreathRecordBytes * breathsShown;
    // A puff grows and fades over its 2.4 s life: at age 0.6, life is 0.25, the radius 0.035 + 0.2
    // × 0.5 = 0.135, and the strength × 0.75² = 0.5625 × strength, the fade-in over the first 0.12
    // s being done.
    const double life = clamp01(puff.age / 2.4);
    const double position[3] = {puff.x, puff.y, puff.z};
    putThree(breathBlock, at, position);
    put(breathBlock, at + 12, 0.035 + 0.2 * std::sqrt(life));
    put(breathBlock, at + 16, (1 - life) * (1 - life) * smoothstep(clamp01(puff.age / 0.12)) * puff.strength);
    put(breathBlock, at + 20, puff.random);
    put(breathBlock, at + 24, 0);
    put(breathBlock, at + 28, 0);
    ++breathsShown;
  }
  put(breathBlock, kBreathRecordsOffset, breathsShown);
}

void TurkeysBlocks::setFieldReady() {
  // Patches only this word in each block, so a field finished after write shows as ready without
  // rewriting the rest.
  put(birds, kFieldReadyOffset, 1);
  put(breathBlock, kFieldReadyOffset, 1);
}

float TurkeysBlocks::word(std::size_t offset) const {
  float value = 0;
  // Reads back a float that write or setFieldReady put at this byte offset of the bird block.
  std::memcpy(&value, birds.data() + offset, sizeof value);
  return value;
}

}  // namespace lum
