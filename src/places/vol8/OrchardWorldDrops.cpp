// Apples dropped from the trees nearest the eye and leaves torn by the wind: which tree gives them, where they
// start, and the regrowth that keeps the near trees from being stripped bare.
#include <algorithm>
#include <bit>
#include <cmath>

#include "places/vol8/OrchardCells.h"
#include "places/vol8/OrchardWorld.h"

namespace lum {
namespace {

struct Cell {
  int column, row;
};

// The near trees apples fall from: the two rows beside the eye's line first, then the next two.
constexpr std::array<Cell, 22> kAppleCells = {{{0, -1}, {0, 0}, {1, -1}, {1, 0}, {2, -1}, {2, 0}, {3, -1}, {3, 0},
                                               {4, -1}, {4, 0}, {5, -1}, {5, 0}, {6, -1}, {6, 0}, {0, -2}, {0, 1},
                                               {1, -2}, {1, 1}, {2, -2}, {2, 1}, {3, -2}, {3, 1}}};

// The trees the wind tears leaves from; the three nearest the eye's line are drawn five times as often. The
// gust front looks only at the first 21.
constexpr std::array<Cell, 33> kLeafCells = {{{0, -2}, {0, -1}, {0, 0}, {1, -2}, {1, -1}, {1, 0}, {2, -2},
                                              {2, -1}, {2, 0}, {3, -2}, {3, -1}, {3, 0}, {4, -2}, {4, -1},
                                              {4, 0}, {5, -2}, {5, -1}, {5, 0}, {6, -2}, {6, -1}, {6, 0},
                                              {0, -1}, {1, -1}, {2, -1}, {0, -1}, {1, -1}, {2, -1},
                                              {0, -1}, {1, -1}, {2, -1}, {0, -1}, {1, -1}, {2, -1}}};
constexpr std::size_t kFrontCells = 21;

// The first apple from `start` on, round the tree's first `count`, that still hangs; -1 when none does.
int hangingApple(std::uint64_t mask, std::uint32_t start, std::size_t count) {
  for (std::size_t tries = 0; tries < count; ++tries) {
    const auto apple = static_cast<int>((static_cast<std::uint64_t>(start) + tries) % count);
    if ((mask >> apple & 1u) == 0) return apple;
  }
  return -1;
}

double finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

// Once more than 40% of a tree's apples are down, one of them grows back. The apple just dropped is never the
// one: with a multiple of 7 apples the search would come round to it and it would reappear while falling.
void OrchardWorld::regrowApple(std::uint64_t& mask, int dropped, std::size_t appleCount) {
  const std::size_t count = std::min<std::size_t>(appleCount, 48);
  if (10 * static_cast<std::size_t>(std::popcount(mask)) <= 4 * count || appleCount <= 1) return;
  const std::size_t tries = std::min<std::size_t>(appleCount - 1, 47);
  for (std::size_t k = 1; k <= tries; ++k) {
    const auto apple = static_cast<int>((static_cast<std::size_t>(dropped) + 7 * k) % count);
    if (apple == dropped) continue;
    if ((mask >> apple & 1u) != 0) {
      mask &= ~(std::uint64_t{1} << apple);
      return;
    }
  }
}

void OrchardWorld::dropApple() {
  if (trees.empty()) return;
  const std::uint32_t t =
      orchard::lowbias32(orchard::lowbias32(seed + 62481u) ^ static_cast<std::uint32_t>(applesFallen * 0x2545F491u));
  const std::uint32_t u = orchard::lowbias32(t + 81u);
  for (std::uint32_t i = 0; i < kAppleCells.size(); ++i) {
    const Cell cell = kAppleCells[(t + 7 * i) % kAppleCells.size()];
    const orchard::TreeCell tree = orchard::treeCell(cell.column, cell.row);
    const OrchardTree& kind = trees[static_cast<std::size_t>(tree.kind)];
    if (kind.apples.empty()) continue;
    std::uint64_t& mask = fallenMask(cell.column, cell.row);
    const int apple = hangingApple(mask, u, std::min<std::size_t>(kind.apples.size(), 48));
    if (apple < 0) continue;

    const OrchardTreeInstance instance = orchard::treeInstance(cell.column, cell.row, wind, bandSways, mask);
    dropSway_.clear();
    fillSwayEntries(static_cast<std::size_t>(tree.kind), dropSway_);
    const std::array<float, 16> phases = wind.phaseFloats();
    const OrchardApple& hanging = kind.apples[static_cast<std::size_t>(apple)];
    const orchard::Point at =
        orchard::toWorld(orchard::hangApple(hanging, kind.branches, dropSway_, instance, phases), instance);

    const auto high = static_cast<std::uint32_t>((applesFallen * 0x9E3779B97F4A7C15ull) >> 32);
    const std::uint32_t m = orchard::lowbias32(orchard::lowbias32(seed + 43409u) ^ high);
    const double direction = wind.direction();
    OrchardFallenApple& slot = chooseSlot(std::span<OrchardFallenApple>(fallenApples));
    slot = OrchardFallenApple{};
    slot.x = finiteOrZero(at.x);
    slot.y = finiteOrZero(at.y);
    slot.z = finiteOrZero(at.z);
    slot.vx = 0.5 * wind.strength * std::cos(direction) + 0.3 * (orchard::unitValue(m + 2) - 0.5);
    slot.vz = 0.5 * wind.strength * std::sin(direction) + 0.3 * (orchard::unitValue(m + 1) - 0.5);
    slot.spin = {6 * (orchard::unitValue(m + 3) - 0.5), 0, 6 * (orchard::unitValue(m + 1) - 0.5)};
    const double radius = static_cast<double>(hanging.radius) * instance.scale;
    slot.size = std::isfinite(radius) ? std::clamp(radius, 0.02, 0.06) : 0.02;
    slot.active = true;
    slot.stamp = applesFallen;

    mask |= std::uint64_t{1} << apple;
    ++applesFallen;
    regrowApple(mask, apple, kind.apples.size());
    return;
  }
}

void OrchardWorld::tearLeaves(double previousFront, double dt) {
  if (!(dt > 0)) return;
  if (!std::isfinite(tearCredit)) tearCredit = 0;
  tearCredit = std::clamp(tearCredit + 4 * wind.strength * wind.strength * dt, 0.0, 8.0);
  const auto tear = [this](Cell cell) {
    chooseSlot(std::span<OrchardTornLeaf>(tornLeaves)).start(cell.column, cell.row, leavesTorn, seed);
    ++leavesTorn;
  };
  while (tearCredit >= 1) {
    tearCredit -= 1;
    const std::uint32_t pick = orchard::lowbias32(seed ^ static_cast<std::uint32_t>(leavesTorn * 0x2545F491u));
    tear(kLeafCells[pick % kLeafCells.size()]);
  }
  if (!(wind.swell > 0) || !(wind.front > previousFront)) return;
  const double c = std::cos(wind.direction());
  const double s = std::sin(wind.direction());
  for (std::size_t i = 0; i < kFrontCells; ++i) {
    const orchard::TreeCell tree = orchard::treeCell(kLeafCells[i].column, kLeafCells[i].row);
    const double along = c * (tree.x + 2) + s * tree.z;
    // The gust front passed this tree in this frame: it loses a pair of leaves.
    if (previousFront < along && along <= wind.front) {
      tear(kLeafCells[i]);
      tear(kLeafCells[i]);
    }
  }
}

}  // namespace lum
