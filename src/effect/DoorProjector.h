#pragma once
// The projector the live place hands its effect: it opens another place of the registry at a fixed size and,
// once a frame, runs it on the host's hearing and draws its screen pass into one of the host's targets. The
// projected place has its own hearing and frame clock, so it moves as it would when open on its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "effect/EffectProjector.h"

namespace lum {

class AppBundle;
class RenderDevice;
class TextRasterizer;
struct EffectEntry;

class DoorProjector final : public EffectProjector {
 public:
  // What a projected place is given besides the device; both may be null.
  struct Services {
    TextRasterizer* text = nullptr;
    AppBundle* bundle = nullptr;
  };

  // `hostLaunch` is the host's launch number; projections take the numbers after it, one each. `mayProject`
  // answers whether a row may be drawn inside another place; empty, `mayRunHere` decides.
  DoorProjector(RenderDevice& device, std::string beatNetPath, std::uint32_t hostLaunch, bool ownClock,
                Services services, std::function<bool(const EffectEntry&)> mayProject);
  ~DoorProjector() override;

  bool mayProject(std::string_view slug) const override;
  std::unique_ptr<ProjectedEffect> project(std::string_view slug, std::uint32_t width,
                                           std::uint32_t height) override;

  // The launch number the next projection gets.
  std::uint32_t nextLaunch() const { return nextLaunch_; }

 private:
  bool mayProjectRow(const EffectEntry& entry) const;

  RenderDevice& device_;
  std::string beatNetPath_;
  std::uint32_t nextLaunch_;
  bool ownClock_;
  Services services_;
  std::function<bool(const EffectEntry&)> mayProject_;
};

}  // namespace lum
