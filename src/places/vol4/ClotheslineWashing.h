#pragma once
// The washing on the Clothesline's two lines as one cloth mesh: each garment a grid of particles 12 mm apart (24 mm
// where the processor draws)
// hanging straight down from its line, held by its pegs, and for each particle where it lies on its garment.
#include <cstdint>
#include <vector>

#include "cloth/ClothGrid.h"
#include "places/vol4/ClotheslineModel.h"

namespace lum {

// How finely the washing is solved and drawn: its particles' spacing, the step between the grid lines the
// picture draws and the substeps of a frame's solve. Where the graphics are drawn by the processor the particles
// lie twice as far apart (a quarter of them to step) and every grid line is drawn, so the picture keeps the cells
// it draws elsewhere; a garment there has half as many particles down and across, so a pull crosses it in half
// the sweeps and half the substeps hold it as taut.
struct ClotheslineWashingShape {
  float spacing = 0.012f;
  std::uint32_t drawnStep = 2;
  std::uint32_t substeps = 8;
  // Every how many substeps the washing is kept above the ground: where the processor draws only after the
  // last, as its lowest hem hangs far above the grass and no substep's wind brings it down that far.
  std::uint32_t collideEvery = 1;
};
ClotheslineWashingShape clotheslineWashingShape(bool processor);

struct ClotheslineGarmentGrid {
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::uint32_t pegs = 0;
};

// The particle grid and pegs of one garment.
ClotheslineGarmentGrid clotheslineGarmentGrid(const ClotheslineGarment& garment,
                                              const ClotheslineWashingShape& shape = {});

// The whole washing: every garment's grid appended, in table order, to garment 0's (the mesh then no longer
// counts as one grid). `garments` receives four floats a particle, in the mesh's order: (u, v, garment, 0) with
// u across and v down the garment, both 0 to 1.
void buildClotheslineWashing(ClothMesh& mesh, std::vector<float>& garments, const ClotheslineWashingShape& shape = {});

// The washing's triangles as the picture draws them: over every `drawnStep`-th particle of each garment's rows
// and columns (and always its last column and row and its pegged columns), with the default step about a quarter
// of the cloth's own triangles. The cloth is stepped on its whole grid;
// seen from the eye a drawn cell is still about two pixels across at most, and the software graphics' cost is in
// the triangles' count.
std::vector<std::uint32_t> clotheslineDrawnTriangles(const ClotheslineWashingShape& shape = {});

}  // namespace lum
