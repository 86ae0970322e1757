#pragma once
// What of the terrain window the eye can see. The window reaches far to either side and behind the eye, where
// nothing is drawn, yet every corner of its tubes, beads and ground was shaded each frame. When a window is
// collected its lists are cut into short runs of items (edges, ground cells, beads) in their drawing order,
// each run with a box round it; each frame the runs whose box lies inside the four side planes of the view are
// gathered into spans of the lists, and only those are drawn. A box test keeps everything that might show, so
// the picture is the one the whole window gives. Tubes and beads farther than the haze's full depth are the
// haze's own colour over ground of that same colour, and are left out too.
#include <cstdint>
#include <vector>

#include "places/common/Camera.h"
#include "places/vol1/ShellfieldWindow.h"

namespace lum {

struct ShellfieldBox {
  float low[3] = {0, 0, 0};
  float high[3] = {0, 0, 0};
};

// A span of a list: its first item and how many follow.
struct ShellfieldSpan {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

class ShellfieldSight {
 public:
  // Items in a run, and the hidden runs a span may bridge rather than end and start a draw anew.
  static constexpr std::uint32_t kRunItems = 4;
  static constexpr std::uint32_t kBridgedRuns = 4;
  // Across the ground from the eye, where the haze has swallowed the lattice whole (shellfieldBlock.glsl).
  static constexpr float kHazedAway = 46.0f;

  // The boxes of a new window: an edge's four tube points with their radius, a ground cell's four corners,
  // a bead's sphere.
  void keepLattice(const std::vector<ShellfieldTubePoint>& lattice);
  void keepGround(const std::vector<ShellfieldGroundVertex>& ground);
  void keepBeads(const std::vector<ShellfieldBead>& beads);

  // The spans of each list the view (P × V) from the eye may see: the ground to the window's end, the tubes
  // and beads within the haze.
  const std::vector<ShellfieldSpan>& latticeSpans(const Matrix4& viewProjection, const float (&eye)[3]);
  const std::vector<ShellfieldSpan>& groundSpans(const Matrix4& viewProjection, const float (&eye)[3]);
  const std::vector<ShellfieldSpan>& beadSpans(const Matrix4& viewProjection, const float (&eye)[3]);

  // Whether any point of the box may lie inside the four side planes of the view.
  static bool mayShow(const ShellfieldBox& box, const Matrix4& viewProjection);
  // Whether any point of the box lies within `reach` of the eye across the ground.
  static bool within(const ShellfieldBox& box, const float (&eye)[3], float reach);

 private:
  struct Kept {
    std::vector<ShellfieldBox> runs;
    std::uint32_t items = 0;
    std::vector<ShellfieldSpan> spans;
  };
  static void gather(Kept& kept, const Matrix4& viewProjection, const float (&eye)[3], float reach);

  Kept lattice_;
  Kept ground_;
  Kept beads_;
};

}  // namespace lum
