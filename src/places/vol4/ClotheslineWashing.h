#pragma once
// The washing on the Clothesline's two lines as one cloth mesh: each garment a grid of particles 12 mm apart
// hanging straight down from its line, held by its pegs, and for each particle where it lies on its garment.
#include <cstdint>
#include <vector>

#include "cloth/ClothGrid.h"
#include "places/vol4/ClotheslineModel.h"

namespace lum {

struct ClotheslineGarmentGrid {
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::uint32_t pegs = 0;
};

// The particle grid and pegs of one garment.
ClotheslineGarmentGrid clotheslineGarmentGrid(const ClotheslineGarment& garment);

// The whole washing: every garment's grid appended, in table order, to garment 0's (the mesh then no longer
// counts as one grid). `garments` receives four floats a particle, in the mesh's order: (u, v, garment, 0) with
// u across and v down the garment, both 0 to 1.
void buildClotheslineWashing(ClothMesh& mesh, std::vector<float>& garments);

// The washing's triangles as the picture draws them: over every second particle of each garment's rows and
// columns (and always its last column and row and its pegged columns), about a quarter of the cloth's own
// triangles. The cloth is stepped on its whole grid;
// seen from the eye a drawn cell is still about two pixels across at most, and the software graphics' cost is in
// the triangles' count.
std::vector<std::uint32_t> clotheslineDrawnTriangles();

}  // namespace lum
