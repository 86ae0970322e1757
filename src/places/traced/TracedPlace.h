#pragma once
// What every traced journey shares: a place keeper that takes up pictures kept by earlier runs or shipped with
// the program, one progressive bake of the still scene, and the pace that decides how much of it a frame traces.
// The place adds its scene, its uniforms and what the music moves over the baked picture; the caption's hint,
// readiness and bake progress are answered here from the keeper and the bake.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/Effect.h"
#include "rays/FilmSize.h"
#include "rays/RaysBake.h"
#include "rays/RaysPlaceKeeper.h"
#include "rays/TracePace.h"

namespace lum {

// What one traced place is called and how it traces.
struct TracedJourney {
  const char* tag = "";          // the component tag of its log lines
  const char* place = "";        // the slug, which names its kept pictures and its settle row
  const char* traceFragment = "";
  const char* plateFragment = "";
  const char* notKeptVariable = "";  // present: nothing kept by earlier runs is taken up
  std::int32_t bounces = 5;
  std::int32_t divisor = 2;
  const char* set = "journeys";  // the folder its kept pictures and plates lie under
  std::uint64_t key = 0x6A6F75726E657973ull;  // one key for every traced journey's kept pictures
  const char* shaderKeyFile = "ray_shaders.txt";
  const char* keepVariable = nullptr;  // named: pictures of earlier runs are taken up only while it is set
  std::int32_t frameBands = 64;        // most slices a frame's sweep of the film is cut into
  bool snapsOnlyForKept = false;       // traces at the common shapes' large sizes only when it could take one up
  bool snapsSuperWide = false;         // 32:9 screens trace at one large size too
  bool keepsLargerTrace = false;       // a window made smaller at the same shape goes on at the larger size
  std::int32_t pictures = 1;  // the kept pictures of the place's bakes, the traced scene's first
};

class TracedPlace : public EffectModule {
 public:
  static constexpr std::int32_t kMostPartsASweep = 64;

  explicit TracedPlace(const TracedJourney& scene) : scene_(scene) {}
  ~TracedPlace() override = default;

  void setOwnClock(bool own) override { keeper_.ownClock = own; }
  std::string_view hint() override;
  float readiness() override;
  BakeProgress bakeProgress() override;

  // The settings of this frame's pass of rays.
  RaysPassSettings traceSettings() const;
  // The settings the plate is traced with: no pixel budget and no settling.
  RaysPassSettings plateSettings() const;
  // The frame encoder as the bake sees it: the picture size traced for, and the traced size it gives.
  FrameEncoder tracedEncoder(const FrameEncoder& encoder) const;
  RaysSize tracedSize(const FrameEncoder& encoder) const;

  // The bake's best picture; while its first film is only being built, the picture shown of it.
  RenderTarget* bestOnScreen() const;

  const RaysBake& bake() const { return bake_; }
  const TracePace& pace() const { return pace_; }
  const RaysPlaceKeeper& keeper() const { return keeper_; }

 protected:
  // Makes the bake with the place's guide and smoothing fragments and opens the keeper; false (with the bake's
  // own line) when the bake cannot be made.
  bool createTraced(const EffectContext& context, const char* guideFragment, const char* smoothFragment);
  // Keeps the keeper's clock current and learns the pace while the bake's first minute lasts.
  void hearTraced(const Hearing& hearing, double step);
  // Looks for a shipped bake, takes up a kept picture for a new size, then traces this frame's pass.
  void encodeTraced(const FrameEncoder& encoder, float aspect, double step, const void* uniforms,
                    std::size_t bytes);
  // The two halves of `encodeTraced`, for a place whose uniforms follow the size traced: the look for a shipped
  // bake, which can change that size, and then the rest.
  void lookForShippedBake();
  void takeUpAndTrace(const FrameEncoder& encoder, float aspect, double step, const void* uniforms,
                      std::size_t bytes);
  // Writes the plate once when LUM_RAYS_PLATE names a folder.
  void keepPlate(const void* uniforms, std::size_t bytes);
  // The bake's and the pace's statistics, from "paths traced" on.
  void bakeStatistics(std::vector<StatLine>& lines) const;

  PixelSize tracedPictureFor(PixelSize picture) const;
  // The aspect a frame is traced at: a journey that snaps to the common shapes' large sizes for kept pictures
  // traces at the snapped size's own ratio, which their keys carry; every other frame at the window's `aspect`.
  float tracedAspect(PixelSize picture, float aspect) const;

  TracedJourney scene_;
  RenderDevice* device_ = nullptr;
  const void* queue_ = nullptr;
  RaysPlaceKeeper keeper_;
  RaysBake bake_;
  TracePace pace_;
  bool plateWritten_ = false;
  PixelSize tracedPicture_;  // the picture size the last frame traced for
  bool processor_ = false;  // the processor draws: the window's own size is traced unless a shipped picture waits

 private:
  // Whether the keeper could take up a shipped picture now, or one of its own.
  bool couldTakeUp() const;

  std::string hint_;
};

}  // namespace lum
