#pragma once
// The homestead's still parts as the Clothesline's shaders draw them: each part a box or a wedge of 64 bytes
// (centre with its material number, then three half-axes), in three lists (boxes, the porch's screens, wedges),
// placed in the homestead frame or in a frame turned about the vertical.
#include <array>
#include <vector>

namespace lum {

using PartEntries = std::vector<std::array<float, 4>>;

struct HouseParts {
  PartEntries boxes;    // four entries a part
  PartEntries screens;  // the porch's insect screens, drawn see-through after the rest
  PartEntries wedges;   // triangular prisms, the ridge at +halfB

  std::size_t boxCount() const { return boxes.size() / 4; }
  std::size_t screenCount() const { return screens.size() / 4; }
  std::size_t wedgeCount() const { return wedges.size() / 4; }
};

using PartVector = std::array<float, 3>;

// Appends a part given in the homestead frame: the centre mapped, the half-axes turned.
void addHousePart(PartEntries& list, const PartVector& centre, const PartVector& halfA, const PartVector& halfB,
                  const PartVector& halfC, float material);
// Appends a part given in a frame turned by `angle` about the vertical and moved to the world point `base`.
void addTurnedPart(PartEntries& list, const PartVector& base, float angle, const PartVector& offset,
                   const PartVector& halfA, const PartVector& halfB, const PartVector& halfC, float material);
// Appends an axis-aligned box of the homestead frame given by its extents.
void addHouseBox(PartEntries& list, float x0, float x1, float y0, float y1, float z0, float z1, float material);
// Appends the 13 boxes of a six-over-six double-hung window whose opening's centre on the wall's face is
// `position`, looking out along `facing`; `open` raises the lower sash.
void addSashWindow(PartEntries& boxes, const PartVector& position, const PartVector& facing, bool open);

// The homestead's house with its porch, steps, hatch, windows, door, screens, gable and roof.
void addHouseAndPorch(HouseParts& parts);

// The rest of the homestead: the pump and bucket, the chair, the barn with its weathervane, the windmill, the
// church, the poles and the fence.
void addYardAndFarm(HouseParts& parts);

// Every still part of the homestead, in drawing order.
HouseParts buildHouseParts();

}  // namespace lum
