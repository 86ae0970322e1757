#pragma once
// The campfire's embers: a fixed pool of glowing specks. The processor decides births (CampingEmberBirths); a
// kernel moves the whole pool each frame through the fire's velocity, cools and ends them; an instanced draw lays
// each ember into the embers picture as a short additive streak. A read-back of the pool, a few frames late,
// counts the embers alive.
#include <cstdint>
#include <memory>
#include <vector>

#include "places/common/PendingReadBacks.h"
#include "places/vol2/camping/CampingEmberBirths.h"

namespace lum {

class Buffer;
class CampingFire;
class FramePasses;
class KernelPipeline;
class Pipeline;
class RenderDevice;
class RenderTarget;
struct CampingView;

class CampingEmbers {
 public:
  static constexpr const char* kTag = "CampingEmbers 2.0";

  static std::unique_ptr<CampingEmbers> create(RenderDevice& device, std::uint32_t poolSize);

  void spawn(std::uint32_t count, float strength) { births_.spawn(count, strength); }
  void reseed(std::uint32_t seed) { births_.reseed(seed); }
  void encodeStep(FramePasses& passes, const CampingFire& fire, float seconds, float fireTime);
  void encodeDraw(FramePasses& passes, RenderTarget& picture, const CampingView& view, float seconds, float streak);
  // Embers alive in the newest finished read-back; the last count (0 at first) when none has landed.
  std::uint32_t liveCount();

  const CampingEmberBirths& births() const { return births_; }
  std::uint32_t poolSize() const { return poolSize_; }

 private:
  explicit CampingEmbers(std::uint32_t poolSize) : poolSize_(poolSize), births_(poolSize) {}
  void uploadBirths(FramePasses& passes);

  std::shared_ptr<KernelPipeline> stepKernel_;
  std::shared_ptr<Pipeline> streaks_;
  std::shared_ptr<Buffer> pool_;
  std::uint32_t poolSize_;
  CampingEmberBirths births_;
  std::vector<CampingEmberRun> runs_;
  std::vector<CampingEmber> runEmbers_;
  PendingReadBacks readBacks_;
  std::uint32_t live_ = 0;
};

}  // namespace lum
