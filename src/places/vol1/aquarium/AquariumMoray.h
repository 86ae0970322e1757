#pragma once
// The moray eel living in the pit of the tank's sand. Out of its hole it raises its head and looks about,
// watching the goldfish, breathing with its jaws, opening its mouth with the bass, snapping on strong kicks and
// yawning now and then in the quiet, when it also ducks into its hole from time to time. It is one moving mesh
// of 1,210 vertices rewritten every frame, in its own frame (its transform scales it by 1.5 into the pit).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "places/vol1/aquarium/GoldfishRecords.h"
#include "render/TriangleMesh.h"

namespace lum {

constexpr std::size_t kMorayVertices = 1210;

// A smooth one-dimensional noise in 0..1: a cubic B-spline through hashed lattice values.
float smoothNoise1(std::uint32_t seed, double x);

struct MorayGaze {
  float yaw = 0;
  float pitch = 0;
};

class AquariumMoray {
 public:
  explicit AquariumMoray(std::uint32_t seed);

  // One frame; `fish` are the goldfish's positions in the tank (at most 16 are read).
  void update(float dt, const TankMusic& music, bool playing, std::span<const TankVec> fish);
  TriangleMesh mesh() const;
  std::span<const RayVertex> vertices() const { return vertices_; }
  const TankTransform& transform() const { return transform_; }
  const TankVec& headPosition() const { return head_; }

  float gape() const { return gape_; }
  float bassPeak() const { return bassPeak_; }
  int watchedFish() const { return watched_; }
  MorayGaze gazeTarget() const { return target_; }
  std::uint64_t snaps() const { return snaps_; }
  std::uint64_t ducks() const { return ducks_; }
  std::uint64_t yawns() const { return yawns_; }

 private:
  void stepLair(float dt, bool playing);
  void stepYawn(float dt, bool playing);
  void stepGaze(float dt, bool playing, float calm);
  void chooseGaze(bool playing);
  void stepSnap(float dt, const TankMusic& music);
  MorayGaze aimAt(TankVec fish) const;
  float draw();
  void pose();

  TankTransform transform_ = kTankIdentity;
  std::vector<RayVertex> vertices_;
  std::uint32_t random_ = 1;
  std::uint32_t noiseSeed_ = 0;
  double clock_ = 0;
  float calm_ = 0;
  float gape_ = 0.1f;
  float gapeSpeed_ = 0;
  float bassPeak_ = 0;
  float breathPhase_ = 0;
  float breathRate_ = 0;
  float breathDepth_ = 1;
  float yawnTimer_ = -1;
  float yawnHold_ = 0;
  float yawnWait_ = 0;
  float yawn_ = 0;
  float snap_ = 0;
  float snapTimer_ = -1;
  float snapStart_ = 0;
  float snapSize_ = 0.025f;
  MorayGaze gaze_;
  MorayGaze gazeSpeed_;
  MorayGaze target_;
  MorayGaze from_;
  MorayGaze chosen_;
  int watched_ = -1;
  float gazeTime_ = 0;
  float gazeBlend_ = 1;
  float gazeNext_ = 0;
  float roll_ = 0;
  float rollSpeed_ = 0;
  float rollTarget_ = 0;
  TankVec head_;
  float swayPhase_ = 0;
  float hidden_ = 0;
  float hideFrom_ = 0;
  float hideTo_ = 0;
  float hideTimer_ = -1;
  float hideDuration_ = 1;
  float hiddenTime_ = 0;
  float hideStay_ = 0;
  float outWait_ = 0;
  float duckDepth_ = 0;
  std::uint64_t snaps_ = 0;
  std::uint64_t gazeChoices_ = 0;
  std::uint64_t ducks_ = 0;
  std::uint64_t yawns_ = 0;
  std::array<TankVec, 16> fish_{};
  int fishCount_ = 0;
};

// The moray's fixed triangles.
std::span<const std::uint32_t> morayIndices();

}  // namespace lum
