#pragma once
// Planted trees: the 64-byte instance the graphics read for each tree of the orchard (where it stands, how it is
// turned and scaled, how the wind reaches it, how its band leans it, which of its apples have fallen), the
// 16-byte sway entry of each branch record, and the processor's own sway of single points through a branch
// chain, used to know where an apple hangs when it falls or a bird perches on it.
#include <array>
#include <cstdint>
#include <span>

#include "places/vol8/OrchardCells.h"
#include "places/vol8/OrchardTree.h"
#include "places/vol8/OrchardVector.h"
#include "places/vol8/OrchardWeather.h"

namespace lum {

struct OrchardTreeInstance {
  float x = 0, yaw = 0, z = 0, scale = 0;
  float windDirX = 0, windPressure = 0, windDirZ = 0, windBend = 0;
  float leanX = 0, windExcess = 0, leanZ = 0, flutter = 0;
  float kind = 0, fallenLow = 0, fallenHigh = 0, one = 1;
};
static_assert(sizeof(OrchardTreeInstance) == 64);

struct OrchardSwayEntry {
  float values[4] = {0, 0, 0, 0};
};
static_assert(sizeof(OrchardSwayEntry) == 16);

namespace orchard {

// The instance of the tree of a cell under the present wind and band sways, with the cell's fallen mask.
OrchardTreeInstance treeInstance(int column, int row, const OrchardWind& wind,
                                 const std::array<OrchardBandSway, 8>& bandSways, std::uint64_t fallenMask);

OrchardSwayEntry swayEntry(const OrchardBranch& branch, const std::array<float, 16>& phases);

// Moves a point of the tree's own frame through the sway of its branch and up to five ancestors.
Point swayThroughBranches(Point point, std::int32_t branch, std::span<const OrchardBranch> branches,
                          std::span<const OrchardSwayEntry> sway, const OrchardTreeInstance& instance);

// Where an apple's centre hangs now, in the tree's own frame.
Point hangApple(const OrchardApple& apple, std::span<const OrchardBranch> branches,
                std::span<const OrchardSwayEntry> sway, const OrchardTreeInstance& instance,
                const std::array<float, 16>& phases);

Point toWorld(Point local, const OrchardTreeInstance& instance);

// Turns `point` about `origin` by the rotation vector `rotation` (its length the angle).
Point rotateAbout(Point point, Point origin, Point rotation);

}  // namespace orchard
}  // namespace lum
