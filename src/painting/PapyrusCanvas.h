#pragma once
// The papyrus marsh's small vector painter: paths of straight and cubic pieces on a canvas 1200 wide and 750
// high (y down) filled into coloured triangles by ear clipping (an even-odd slab fill where that gives up), a thin
// fringe fading each filled shape's edge, and strokes of one quad a segment. Every frame's scene is painted into
// one list of vertices, three a triangle, its x stretched to the picture's shape.
#include <array>
#include <cstdint>
#include <vector>

namespace lum {

inline constexpr std::uint32_t kPapyrusPathMost = 128;
inline constexpr std::size_t kPapyrusMostVertices = 400000;

struct PaintedVertex {
  float x = 0, y = 0;
  float red = 0, green = 0, blue = 0;
  float coverage = 0;  // 1 on a shape, 0 on its fringe's outer edge
};
static_assert(sizeof(PaintedVertex) == 24);

using PapyrusPoint = std::array<float, 2>;
using PapyrusColour = std::array<float, 3>;

struct PapyrusPath {
  std::array<PapyrusPoint, kPapyrusPathMost> points{};
  std::uint32_t count = 0;

  // Each silently drops the points past the 128th.
  void moveTo(PapyrusPoint p);
  void lineTo(PapyrusPoint p);
  // Twelve points along the cubic from the current point; from an empty path, a move to `end`.
  void cubicTo(PapyrusPoint c1, PapyrusPoint c2, PapyrusPoint end);
};

class PapyrusCanvas {
 public:
  PapyrusCanvas();

  // The frame's fringe and stretch for a picture of this size, and an empty vertex list.
  void beginFrame(std::uint32_t width, std::uint32_t height);

  void fill(const PapyrusPath& path, const PapyrusColour& colour, bool fringe);
  // One fringed quad a segment of the open polyline `line`, `width` across; with `joinedStrokes` one strip along
  // it instead, fringed along its sides and at its two ends.
  void stroke(const PapyrusPath& line, float width, const PapyrusColour& colour);
  void addTriangle(PapyrusPoint a, PapyrusPoint b, PapyrusPoint c, const PapyrusColour& colour,
                   const std::array<float, 3>& coverage);

  std::vector<PaintedVertex> vertices;
  float fringeWidth = 0.6f;
  float xStretch = 1.0f;
  // A stroke's quads each carry a fringe on all four sides, most of them hidden under the next quad: ten
  // triangles a segment. A device that draws with the processor pays for every one, so there a polyline is one
  // strip, mitred where it bends (and broken where it turns sharply), of six triangles a segment.
  bool joinedStrokes = false;

 private:
  bool clipEars(const PapyrusPoint* points, std::uint32_t n, float orientation, const PapyrusColour& colour);
  void fillSlabs(const PapyrusPoint* points, std::uint32_t n, const PapyrusColour& colour);
  void addFringe(const PapyrusPoint* points, std::uint32_t n, float orientation, const PapyrusColour& colour);
  void addQuad(PapyrusPoint a, PapyrusPoint b, PapyrusPoint c, PapyrusPoint d, const PapyrusColour& colour);
  void strokeJoined(const PapyrusPath& line, float width, const PapyrusColour& colour);
  void addStrip(const PapyrusPoint* points, std::uint32_t n, float halfWidth, const PapyrusColour& colour);
  void addEdgeFringe(PapyrusPoint a, PapyrusPoint b, PapyrusPoint outward, const PapyrusColour& colour);
};

}  // namespace lum
