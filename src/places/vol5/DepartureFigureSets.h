#pragma once
// The station hall's working figure with its two tools and the pigeon, meshed once when the place opens: the
// clothed figure (body, shoes, head, hair, cap, hands about the held pole, a pad at the hip), a mop (handle and
// head) and a floor machine (handle and base), each a set of 28 meshes indexed by material like the hall's,
// and the pigeon's body. The figure stands at the origin facing -z; the tools stand on the origin.
#include <array>

#include "render/TriangleMesh.h"

namespace lum {

struct FigurePartSet {
  static constexpr int kSlots = 28;
  std::array<TriangleMesh, kSlots> meshes;
};

namespace DepartureFigures {

// The figure's and the pigeon's surfaces are meshed over grids; `coarser` widens each grid's step by that factor
// (a coarser mesh of the same shapes, for a device that draws with the processor).
void buildFigureAndMop(FigurePartSet& figure, FigurePartSet& mopHandle, FigurePartSet& mopHead, float coarser = 1);
void buildFloorMachine(FigurePartSet& machineHandle, FigurePartSet& machineBase);
void buildPigeonBody(TriangleMesh& mesh, float coarser = 1);

}  // namespace DepartureFigures
}  // namespace lum
