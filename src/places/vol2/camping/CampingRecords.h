#pragma once
// The camera of the campfire pasture and the three blocks its kernels and drawings read as bytes: the scene
// record (every scene kernel; it also keys the backdrop), the view (the fire-live kernel and the embers'
// streaks) and the frame block (the fire frame and the final picture). Their layouts are fixed.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

// Fixed for the whole run; metres, y up.
struct CampingCamera {
  static constexpr std::array<float, 3> kEye{0.3f, 1.05f, -3.4f};
  static constexpr std::array<float, 3> kTarget{0.0f, 0.55f, 3.0f};
  static constexpr float kFovDegrees = 36.0f;
};

struct CampingScene {
  std::uint32_t width = 0, height = 0;
  std::uint32_t firstRow = 0;
  std::uint32_t sampleIndex = 0;
  std::uint32_t sampleCount = 1;
  std::array<float, 3> eye = CampingCamera::kEye;
  std::array<float, 3> target = CampingCamera::kTarget;
  float fovDegrees = CampingCamera::kFovDegrees;
  std::array<std::uint32_t, 3> reserved{};
  float lightScale = 2.0f;
  std::array<float, 4> constants{0.2f, 900.0f, 5.4f, 11.5f};
  float bakeMark = -1.0f;
  float clock = 0;
  std::array<std::uint32_t, 2> reserved2{};
  std::array<float, 14> poses{};
};
static_assert(sizeof(CampingScene) == 152);
static_assert(offsetof(CampingScene, lightScale) == 60 && offsetof(CampingScene, bakeMark) == 80 &&
              offsetof(CampingScene, poses) == 96);

struct CampingView {
  std::uint32_t width = 0, height = 0, frameIndex = 0;
  std::uint32_t one = 1;
  std::array<float, 3> eye = CampingCamera::kEye;
  float fovDegrees = CampingCamera::kFovDegrees;
  std::array<float, 3> target = CampingCamera::kTarget;
  std::uint32_t reserved = 0;
  std::array<float, 3> constants{3.0f, 12.0f, 0.6f};
  std::uint32_t reserved2 = 0;
  std::array<float, 2> jitter{0.5f, 0.5f};
  float constant = 1.0f;
  float pixelScale = 1.0f;
};
static_assert(sizeof(CampingView) == 80);
static_assert(offsetof(CampingView, jitter) == 64 && offsetof(CampingView, pixelScale) == 76);

struct CampingFrameBlock {
  std::array<float, 3> gustA{};
  std::array<float, 3> gustB{};
  float gustRise = 0;
  float gustEnvelope = 0;
  float pixelAngle = 0;
  std::array<float, 4> fireRect{};
  std::array<float, 2> traceStretch{};
  std::array<float, 2> jitter{};
  std::array<float, 4> herdRect{};
  float reserved = 0;
};
static_assert(sizeof(CampingFrameBlock) == 88);
static_assert(offsetof(CampingFrameBlock, pixelAngle) == 32 && offsetof(CampingFrameBlock, herdRect) == 68);

}  // namespace lum
