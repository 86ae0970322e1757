#pragma once
// The two uniform blocks the turkeys' shaders read, written from the flock each frame: little-endian floats at
// fixed byte offsets. Both begin with the same 112-byte header (camera, light, phases, picture size); the bird
// block then holds nine 144-byte bird records, farthest bird first, the breath block up to 32 puff records of
// 32 bytes.
#include <array>
#include <cstddef>
#include <cstdint>

#include "places/vol8/TurkeysFlock.h"
#include "render/Geometry.h"

namespace lum {

// The turkeys' fixed camera; only its aspect follows the picture.
struct TurkeysCamera {
  double eye[3] = {0, 0.72, 0};
  double right[3] = {1, 0, -0.0};
  double up[3] = {0, 0.99884998684163, 0.04794479936839823};
  double forward[3] = {0, -0.04794479936839823, 0.99884998684163};
  double tanHalfFov = 0.24007875908011603;  // a vertical view of 27 degrees
  double aspect = 1;

  // The camera for a picture of this size (each side taken as at least 1).
  static TurkeysCamera forPicture(PixelSize size);
};

struct TurkeysBlocks {
  static constexpr std::size_t kHeaderBytes = 112;
  static constexpr std::size_t kBirdRecordBytes = 144;
  static constexpr std::size_t kBreathRecordBytes = 32;
  static constexpr std::size_t kBirdBytes = kHeaderBytes + TurkeysFlock::kBirds * kBirdRecordBytes;  // 1,408
  static constexpr std::size_t kBreathBytes = kHeaderBytes + TurkeysFlock::kBreaths * kBreathRecordBytes;  // 1,136
  static constexpr std::size_t kFieldReadyOffset = 88;
  static constexpr std::size_t kBreathRecordsOffset = 108;

  alignas(16) std::array<std::byte, kBirdBytes> birds{};
  alignas(16) std::array<std::byte, kBreathBytes> breathBlock{};
  std::uint32_t breathsShown = 0;

  // Both blocks afresh from the flock; `size` has sides of at least 1.
  void write(const TurkeysFlock& flock, const TurkeysCamera& camera, PixelSize size, bool fieldReady);
  // Marks the field finished in both blocks at once.
  void setFieldReady();
  float word(std::size_t offset) const;  // of the bird block
};

// A bird's box on the screen in the picture's -1..1 coordinates (y up), grown by three pixels and clamped to
// [-1.2, 2.2]; (2, 2, 2.1, 2.1) grown and clamped when any corner of its box is behind the camera.
std::array<double, 4> turkeyScreenBox(const WildTurkey& bird, const TurkeysCamera& camera, PixelSize size);

}  // namespace lum
