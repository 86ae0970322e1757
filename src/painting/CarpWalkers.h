#pragma once
// The small figures of the carp painting walking up the road away from the viewer and turning off it, to the
// right out of the picture or to the left over the low bridge: each follows a path of points, keeps its distance
// from the one ahead and walks with a gait the shader draws from its sprite. Places are in half picture heights,
// y up; a figure shrinks with distance.
#include <array>
#include <cstdint>

namespace lum {

inline constexpr std::uint32_t kCarpPathMost = 72;
inline constexpr std::uint32_t kCarpWalkers = 40;

struct CarpPathPoint {
  float x = 0, y = 0;
  float size = 0;      // the figure's height there
  float pace = 0;      // a speed factor
  float distance = 0;  // the path's length up to here
  std::uint8_t road = 0;
};

struct CarpPath {
  std::array<CarpPathPoint, kCarpPathMost> points{};
  std::uint32_t count = 0;
  float length = 0;
};

// What the shader draws one walker from (96 bytes).
struct CarpWalkerSprite {
  float x = 0, y = 0, size = 0, facing = 0;
  std::uint32_t kind = 0, variant = 0;
  float fade = 0, gaitPhase = 0, stride = 0, profile = 0, heading = 0, zero = 0;
  std::array<std::array<float, 2>, 6> limbs{};
};
static_assert(sizeof(CarpWalkerSprite) == 96);

struct CarpWalker {
  std::uint8_t active = 0;
  std::uint32_t kind = 0;     // 0, 1, 2, 3, 5 or 6; 5 and 6 are wide
  std::uint32_t variant = 0;  // 0 to 2
  std::uint32_t side = 0;     // 0 turns left over the bridge, 1 right
  float speed = 0;
  float distance = 0;
  float gaitPhase = 0;  // 0 to 128
  float facing = 1;
  CarpPath path;

  // Moves it `free` (0 to 1) of its pace for dt seconds; answers whether it is still on its path.
  bool advance(float dt, float free);
  CarpWalkerSprite sprite() const;
  // How sideways it is seen: small walking up or down the road, large across it.
  float profile() const;
  // One limb's point relative to the figure, `offset` of a stride cycle after the gait.
  std::array<float, 2> limb(float offset, float stance, float lift, float side) const;
  // The figure's height for its kind at the path's `size`.
  float scaledSize(float size) const;
  bool wide() const { return kind == 5 || kind == 6; }
};

class CarpWalkers {
 public:
  explicit CarpWalkers(std::uint64_t seed, float groupLane = 0.3f) : seed(seed), groupLane(groupLane) {}

  // Sends one walker when the road lets it; false (the same attempt to be repeated) when it may not now.
  bool send();
  // How freely `me` may walk now, 0 (stopped behind another) to 1.
  float freeAhead(const CarpWalker& me) const;
  static CarpPath buildPath(std::uint32_t side, float lane);
  bool mayStart(float lane) const;
  bool mayFollow() const;

  std::array<CarpWalker, kCarpWalkers> walkers{};
  std::uint64_t sent = 0;
  std::uint64_t seed = 0;
  std::int32_t groupLeft = 0;
  std::int32_t groupSide = 0;
  float groupLane = 0.3f;
};

// A walker's path values at distance d, between the two enclosing points; `road` is the nearer point's.
CarpPathPoint carpPathAt(const CarpPath& path, float d);

}  // namespace lum
