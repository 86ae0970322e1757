#pragma once
// 1MM's particles on the GPU. Each particle step is a counting sort of the particles by cell of a uniform grid
// (clear, count, block scan, sums scan, scatter) followed by a step that reads its neighbours from the sorted
// copy; each frame the particles are splatted into a per-pixel coverage count, one layer a family, and a
// full-screen resolve turns the coverage into colour. Nothing is read back.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "places/vol3/OldFriendsFamilies.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class KernelPipeline;
class Pipeline;
class RenderDevice;
class RenderTarget;

// The block every 1MM kernel and the resolve read (144 bytes).
struct OldFriendsUniforms {
  float stepDt = 0;
  float seconds = 0;
  float aspect = 1;
  float brightness = 0;  // × 6.5
  std::uint32_t count = 0;
  std::uint32_t subflocks = 0;
  std::uint32_t frame = 0;
  std::uint32_t seeding = 0;
  float pull = 1.4f;
  float swirl = 0.18f;
  float beatPulse = 0;
  float level = 0;
  float jitter = 0.003f;
  float separation = 0.01f;
  float reach = 0.55f;
  float glow = 0;  // brightness × 0.45
  std::uint32_t gridWidth = 1;
  std::uint32_t gridHeight = 1;
  float cellSize = 1;
  float halfWidth = 2;
  float halfHeight = 2;
  float radius = 0.006f;
  float constants[4] = {0.9f, 2.6f, 1.2f, 0.22f};  // damping, top speed, orbit, flash
  float leaderX = 0;
  float leaderY = 0;
  float sinceBeat = 0;  // × 4.2
  float ring = 0.26f;
  float beatFlash = 0;
  float beatSign = 1;
  float halfPictureHeight = 0.5f;
  float pending = 0;
  float unused[2] = {0, 0};
};
static_assert(sizeof(OldFriendsUniforms) == 144);

// The sort grid over the field: ±2 × max(aspect, 1) across, ±2 up and down, in cells of 3.5 particle radii,
// grown by half until there are at most 262144 of them.
struct OldFriendsGrid {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  float cell = 1;
};
OldFriendsGrid oldFriendsGrid(float aspect, float radius);

class OldFriendsPasses {
 public:
  static constexpr const char* kTag = "OldFriendsPasses 1.1";
  static constexpr std::uint32_t kLargestCount = 1048576;
  static constexpr std::uint32_t kScanGroup = 1024;
  static constexpr std::uint32_t kMostCells = 262144;

  static std::unique_ptr<OldFriendsPasses> create(RenderDevice& device, std::uint32_t count);

  void sortAndStep(FramePasses& passes, OldFriendsUniforms& block, const OldFriendsSubflock* subflocks,
                   std::size_t n);
  void draw(FramePasses& passes, RenderTarget& target, OldFriendsUniforms& block,
            const OldFriendsSubflock* subflocks, std::size_t n);
  std::uint32_t count() const { return count_; }
  std::size_t coverageEntries() const { return coverageEntries_; }

 private:
  bool makeKernels(RenderDevice& device, bool fastScans);
  bool makeBuffers(RenderDevice& device);
  void seed(KernelScope& scope, const OldFriendsUniforms& block, const OldFriendsSubflock* subflocks,
            std::size_t bytes);
  void dispatch(KernelScope& scope, const std::shared_ptr<KernelPipeline>& kernel, std::uint32_t threads);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<KernelPipeline> seed_, clear_, countKernel_, scanBlocks_, scanSums_, scatter_, step_, splat_;
  std::shared_ptr<Pipeline> resolve_;
  std::shared_ptr<Buffer> particles_[2];
  std::shared_ptr<Buffer> gridCounts_, gridStarts_, blockSums_, keys_, sorted_;
  std::shared_ptr<Buffer> coverage_;
  std::size_t coverageEntries_ = 0;
  unsigned current_ = 0;
  std::uint32_t count_ = 1;
  bool seeded_ = false;
  // Refilled each frame, so that their lists keep their memory.
  KernelPassDescription stepPass_;
  KernelPassDescription splatPass_;
  PassDescription resolvePass_;
};

}  // namespace lum
