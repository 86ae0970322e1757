#pragma once
// The campfire pasture's four scene kernels and its backdrop. The backdrop (the pasture, the sky, the trees, the
// tent and the stones, lit by the moon and by the fire) is path traced once per picture size in 16 passes, twice:
// without the fire's light and with it. It is kept as two pictures: the plain layer, and the fire's light alone
// with the herd's soft shadows laid in (the lit layer), which every frame scales by the fire's present light. Each
// frame the passes also trace the fire's neighbourhood into the traced frame and compose the final picture.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "places/vol2/camping/CampingRecords.h"

namespace lum {

class Buffer;
class FramePasses;
class KernelPipeline;
class RenderDevice;
class RenderTarget;

// The traced frame's four pictures (colour, depth, pair, mask) and the size traced this frame.
struct CampingDoorPictures {
  std::array<RenderTarget*, 4> pictures{};
  std::array<std::uint32_t, 2> tracedSize{};
};

// A backdrop layer of width x height RGBA: 32-bit floats where the device filters them, else half floats; the
// floats (four a pixel, row 0 first) uploaded when given. Empty when it cannot be made or filled.
std::shared_ptr<RenderTarget> backdropLayer(RenderDevice& device, std::span<const float> floats, std::uint32_t width,
                                            std::uint32_t height, bool writable);

// The floats as half floats: rounded to nearest even, infinity beyond the halves' range, subnormal where due.
void toHalves(std::span<const float> floats, std::vector<std::uint16_t>& halves);

// The kept backdrop's bytes: "PMAC", the key, the size, the plain sum and the fire light's difference.
std::string backdropFileBytes(std::uint64_t key, std::uint32_t width, std::uint32_t height,
                              std::span<const float> plain, std::span<const float> difference);
// Takes a kept backdrop's two arrays when its magic, key and size match and both arrays are whole.
bool readBackdropFile(const std::string& bytes, std::uint64_t key, std::uint32_t width, std::uint32_t height,
                      std::vector<float>& plain, std::vector<float>& difference);

class CampingPasses {
 public:
  static constexpr const char* kTag = "CampingPasses 2.0";
  static constexpr std::uint32_t kSamples = 16;
  static constexpr std::uint32_t kBandRows = 32;

  static std::unique_ptr<CampingPasses> create(RenderDevice& device);

  // Bakes (or takes from `path`, when one is given) the backdrop at sceneA's size; sceneB lays in the shadows.
  bool bakeBackdrop(const CampingScene& sceneA, const CampingScene& sceneB, std::uint64_t key, const std::string& path);
  bool encodeFireFrame(FramePasses& passes, const CampingDoorPictures& door, const CampingScene& scene,
                       const CampingFrameBlock& frameBlock, RenderTarget& fireLive);
  bool encodePicture(FramePasses& passes, const CampingScene& scene, const CampingFrameBlock& frameBlock,
                     RenderTarget& stretched, RenderTarget& fireLive, RenderTarget& embers, RenderTarget& herd,
                     RenderTarget& output);

  const std::shared_ptr<RenderTarget>& plainLayer() const { return plain_; }
  const std::shared_ptr<RenderTarget>& litLayer() const { return lit_; }
  std::uint64_t bytes() const { return bytes_; }
  // Submissions the last bake waited for, bands included.
  std::uint32_t lastBakeRuns() const { return lastBakeRuns_; }

 private:
  explicit CampingPasses(RenderDevice& device) : device_(device) {}
  bool trace(const CampingScene& scene, float lightScale, const std::shared_ptr<Buffer>& sum, std::vector<float>& out);
  bool layInShadows(const CampingScene& sceneB, const std::shared_ptr<RenderTarget>& difference);
  void dropLayers();

  RenderDevice& device_;
  std::shared_ptr<KernelPipeline> bake_, blob_, fireFrame_, picture_;
  std::shared_ptr<RenderTarget> plain_;
  std::shared_ptr<RenderTarget> lit_;
  std::uint64_t bytes_ = 0;
  std::uint32_t lastBakeRuns_ = 0;
};

}  // namespace lum
