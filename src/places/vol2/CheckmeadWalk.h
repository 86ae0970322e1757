#pragma once
// The viewer's endless slow walk through the meadow: quiet music slows it, lifts the eye, tilts the view down
// and lets the meadow reach farther. Fills the meadow's uniform block and lists the visible ground tiles,
// nearest first, for the meadow kernel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "places/vol2/CheckmeadMeadow.h"

namespace lum {

class CheckmeadWalk {
 public:
  static constexpr std::size_t kMostTiles = 16384;

  explicit CheckmeadWalk(std::uint32_t seed);

  void setLoudest(float value);
  void setReach(float metres);
  void setFlatGround(bool flat) { flatGround_ = flat; }
  // The detail falloff the block carries (kCheckmeadDetailFalloff unless the place draws with the processor).
  void setDetailFalloff(float metres) { detailFalloff_ = metres; }
  void advance(float dt);
  float quietness() const;
  void fillUniforms(CheckmeadUniforms& block, float aspect, float tracedWidth, float tracedHeight, float jitterX,
                    float jitterY);
  std::size_t visibleTiles(CheckmeadTile* out, std::size_t capacity);

  double total() const { return total_; }
  double positionX() const { return positionX_; }
  double positionZ() const { return positionZ_; }
  double heading() const { return heading_; }

 private:
  struct Candidate {
    float key, x, z, nearDistance, farDistance;
  };

  float reachNow() const;

  double origin_;
  float reach_ = 40;
  bool reachSet_ = false;
  bool flatGround_ = false;
  float detailFalloff_ = kCheckmeadDetailFalloff;
  double total_ = 0;
  double positionX_ = 0, positionZ_ = 0;
  double heading_;
  double quietTime_ = 0;
  float loudest_ = 0;
  double quietness_ = 0, quietnessSpeed_ = 0;
  float previousViewProjection_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float previousEye_[3] = {0, 0, 0};
  double previousTotal_ = 0;
  bool hasPrevious_ = false;
  std::vector<Candidate> candidates_;
};

}  // namespace lum
