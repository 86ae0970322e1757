#pragma once
// The maps of a lamp group's grain, one texel a tile: the grain map (the grain left in screen levels, raised
// toward a grainy neighbour's) and the importance map (the order the tiles want rays), remade from the group's
// film on the frames they are shown or steer; and the steering picture a group's next passes are traced by.
#include <cstdint>
#include <memory>

#include "rays/RaysBake.h"

namespace lum {

class FramePasses;
class Pipeline;
class RenderDevice;
class RenderTarget;
struct SteeringRecord;

// The grain passes, as opening makes them.
struct GrainPasses {
  std::shared_ptr<Pipeline> guide, tile, block, rank, steer;
};

class GrainMaps {
 public:
  // Remakes both maps from the bake's film at `exposure`, in tiles of `tileSide` pixels; false, leaving the maps
  // as they were, when the bake has no rays yet, a pass is missing or a picture cannot be made.
  bool make(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, const RaysBake& bake,
            float exposure, std::int32_t tileSide);
  // The same from the picture the group shows: its smoothed picture where that is current (its alpha the
  // variance of its mean), else its film.
  bool makeShown(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, const RaysBake& bake,
                 float exposure, std::int32_t tileSide);
  // The steering picture from the importance map: the tiles whose order lies in its top `share` (0..1) are traced.
  bool steer(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, SteeringRecord& record,
             const RaysBake& bake, float share);

  // One texel a tile: its pixels' mean grain in screen levels, their largest, their count and their mean shown
  // level (0..1).
  const std::shared_ptr<RenderTarget>& tileMap() const { return tiles_; }
  const std::shared_ptr<RenderTarget>& grainMap() const { return grainMap_; }
  const std::shared_ptr<RenderTarget>& importanceMap() const { return importance_; }

 private:
  // The block every grain pass reads: rays a pixel, exposure, tile side, share; picture and tile sizes.
  struct Block {
    float rays = 1, exposure = 1, tileSide = 16, share = 0;
    float width = 1, height = 1, tilesAcross = 1, tilesDown = 1;
  };
  // Both maps from `source`, a film of `rays` rays a pixel, or a smoothed picture when `rays` is 0.
  bool makeFrom(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, RenderTarget& source,
                std::uint64_t rays, float exposure, std::int32_t tileSide);
  bool sized(RenderDevice& device, std::uint32_t width, std::uint32_t height, std::int32_t tileSide);

  Block block_;
  std::shared_ptr<RenderTarget> guide_, tiles_, grainMap_, importance_;
};

}  // namespace lum
