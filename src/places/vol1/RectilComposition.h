#pragma once
// Rectil's painting: up to six black bands across a square canvas, the grid of off-white cells they make and up
// to three coloured planes filling cells, revised a little on each beat. Bands keep clear of the edges and of
// the exact middle, bands of one direction keep 0.075 apart, and no two neighbouring gaps along a direction may
// be nearly equal, so the divisions stay unequal. Every change is a tween with smootherstep easing; a band
// sanded away leaves a fading trace. Positions are canvas units from 0 to 1 (x to the right for vertical
// bands, y upwards for horizontal ones); times are the hearing's seconds.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

using RectilColour = std::array<float, 3>;  // linear

struct RectilBand {
  bool active = false;
  std::uint8_t orientation = 1;  // 1 vertical (at x = position), 0 horizontal (at y = position)
  float position = 0.5f;
  float width = 0.011f;
  float fromPosition = 0.5f;
  float fromWidth = 0.011f;
  float toPosition = 0.5f;
  float toWidth = 0.011f;
  double tweenStart = -1000;
  float tweenDuration = 0;  // 0 when no tween runs
  bool fullLength = true;
  std::int32_t startIndex = 0;  // a partial band's boundaries in spanBoundaries
  std::int32_t endIndex = 1;
  double laidIn = -1000;  // -1000 once settled
  bool sanding = false;
};

struct RectilGhost {
  std::uint8_t orientation = 1;
  float position = 0.5f;
  float width = 0;
  double time = -1000;  // -1000: none
};

// A few positions along one direction, kept without allocating.
struct RectilList {
  std::array<float, 6> values{};
  std::size_t count = 0;

  void push(float value) { values[count++] = value; }
  std::size_t size() const { return count; }
  float operator[](std::size_t i) const { return values[i]; }
  const float* begin() const { return values.data(); }
  const float* end() const { return values.data() + count; }
};

// x0, x1, y0, y1.
using RectilRect = std::array<float, 4>;

struct RectilPlane {
  bool active = false;
  std::int32_t column = 0;
  std::int32_t row = 0;
  RectilColour current{};
  RectilColour from{};
  RectilColour to{};
  double colourStart = -1000;
  float colourDuration = 0;
  bool rectKept = false;
  RectilRect rect{};
  RectilRect fromRect{};
  double rectStart = -1000;
  float rectDuration = 0;
};

// What a revision did; 7, "eject", is never answered by this composition.
enum class RectilRevision : int { None = 0, Shift, LayIn, Sand, Recolour, Reweight, Split, Eject };
const char* rectilRevisionName(int kind);

class RectilComposition {
 public:
  static constexpr std::size_t kBands = 6;
  static constexpr std::size_t kGhosts = 6;
  static constexpr std::size_t kPlanes = 3;

  // Lays the opening composition: two tries at a band in each direction, one plane. Draws from `state`.
  void open(std::uint32_t& state, double now);
  // Runs every tween; ends sanded bands as ghosts; moves the planes with their cells.
  void advance(double now);
  // One beat's revision of strength `force` (0..1).
  RectilRevision revise(std::uint32_t& state, double now, float force);

  std::size_t liveBands() const;
  std::size_t bandsFacing(std::uint8_t orientation) const;
  RectilList fullPositions(std::uint8_t orientation, std::size_t most = 3) const;
  RectilList spanBoundaries(std::uint8_t orientation) const;
  RectilRect planeRect(const RectilPlane& plane) const;
  static RectilColour cellColour(std::int32_t column, std::int32_t row);
  static float settled(const RectilBand& band, double now);
  // Whether a band of `orientation` may stand at x; `band` is the slot being placed or moved, left out.
  bool positionFits(std::uint8_t orientation, float x, std::size_t band) const;
  std::int32_t orderCode(std::uint8_t orientation) const;

  const std::array<RectilBand, kBands>& bands() const { return bands_; }
  const std::array<RectilGhost, kGhosts>& ghosts() const { return ghosts_; }
  const std::array<RectilPlane, kPlanes>& planes() const { return planes_; }
  const std::array<RectilPlane, kPlanes>& leaving() const { return leaving_; }

  // For tests: set a band slot directly.
  void setBand(std::size_t slot, const RectilBand& band) { bands_[slot] = band; }

 private:
  bool live(std::size_t slot) const { return bands_[slot].active && !bands_[slot].sanding; }
  bool liveSettled(std::size_t slot) const { return live(slot) && bands_[slot].laidIn == -1000; }
  std::size_t liveFacing(std::uint8_t orientation) const;
  int pickBand(std::uint32_t& state) const;
  int firstInactive() const;
  RectilRevision layIn(std::uint32_t& state, double now, float strength);
  RectilRevision shift(std::uint32_t& state, double now, float strength);
  RectilRevision recolour(std::uint32_t& state, double now);
  RectilRevision reweight(std::uint32_t& state, double now);
  RectilRevision split(std::uint32_t& state, double now);
  RectilRevision sandOne(double now);
  void tweenBand(RectilBand& band, double now, float duration, float position, float width);
  void reindexPlanes(double now);
  void updatePlane(RectilPlane& plane, double now);
  RectilRect cellRect(std::int32_t column, std::int32_t row) const;

  std::array<RectilBand, kBands> bands_{};
  std::array<RectilGhost, kGhosts> ghosts_{};
  std::size_t nextGhost_ = 0;
  std::array<RectilPlane, kPlanes> planes_{};
  std::array<RectilPlane, kPlanes> leaving_{};
  std::int32_t codeVertical_ = 0;
  std::int32_t codeHorizontal_ = 0;
};

}  // namespace lum
