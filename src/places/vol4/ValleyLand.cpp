/*
 * Places the valley's sheep and dogs by seeded rule. It makes a home flock in the first pasture
 * near the middle of the view, distant flocks across a wide band of cells, and up to three close
 * flocks, pulling each sheep toward its home until it stands clear of its meadow's walls.
 * buildLand stores the home sheep first and the rest nearest first, within the land's limits,
 * opening one flock per meadow cell, then sets the dogs round the home. reseedLand redraws traits,
 * headings and phases from a seed's two halves, shifts flocks that still fit, and resettles the
 * dogs.
 */
#include "places/vol4/ValleyLand.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "places/vol4/ValleyFields.h"

namespace lum::valley {
namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// One draw in [0, 1) from the hash of the pair (a, b) and a salt. Callers mix the sheep's index
// into the pair, so each sheep draws differently.
float r(std::int32_t a, std::int32_t b, std::uint32_t salt) { return unitRandom(cellHash(a, b), salt); }

// How one kind of flock places its sheep: how far round the home, and the salts of its draws.
struct Placing {
  float radius;
  std::uint32_t radiusSalt, angleSalt, headingSalt;
  std::uint32_t family;  // the tag the sheep's ids start from
};

// Each sheep's id is family + (i << 13) + (j << 5) + k.
constexpr Placing kHome = {6, 0xFF9EA9A7, 0xCAB95CC6, 0x95D40FE5, 0x2900000};
constexpr Placing kDistant = {16, 0xFD985F24, 0xC8B31243, 0x93CDC562, 0x2000000};
constexpr Placing kClose = {9, 0x1093AA71, 0xDBAE5D90, 0xA6C910AF, 0x2700000};
constexpr std::uint32_t kSizeSalt = 0x5EE87881;

bool inMeadow(float x, float z, std::int32_t i, std::int32_t j, float wall) {
  const FieldCell field = fieldCell(x, z);
  // A point counts only if it falls in meadow (i, j) itself and at least `wall` from that meadow's
  // nearest wall.
  return field.cellI == i && field.cellJ == j && field.wall >= wall;
}

// Sheep k of the flock of cell (i, j) round `home`, pulled in towards it until it stands in its meadow clear of
// the walls; none after seven tries.
std::optional<ValleySheep> placeSheep(const Placing& kind, std::int32_t i, std::int32_t j, std::int32_t k,
                                      float homeX, float homeZ, float size) {
  // The square root spreads reach evenly over the disc's area: a draw of 0.25 puts a home sheep 3
  // from home, half its radius of 6.
  const float reach = kind.radius * std::sqrt(r(31 * i + k, j, kind.radiusSalt));
  const float angle = kTurn * r(i, 17 * j + k, kind.angleSalt);
  float offsetX = reach * std::cos(angle), offsetZ = reach * std::sin(angle);
  // Each refusal scales the offset by 0.6, so the seventh try stands at 0.6⁶ ≈ 0.047 of the first.
  for (int tries = 0; tries < 7; ++tries, offsetX *= 0.6f, offsetZ *= 0.6f) {
    if (!inMeadow(homeX + offsetX, homeZ + offsetZ, i, j, 2)) continue;
    ValleySheep sheep;
    sheep.cellI = i;
    sheep.cellJ = j;
    sheep.homeX = homeX;
    sheep.homeZ = homeZ;
    sheep.offsetX = offsetX;
    sheep.offsetZ = offsetZ;
    sheep.size = size;
    sheep.x = homeX + offsetX;
    sheep.z = homeZ + offsetZ;
    // The heading is drawn only once a spot is found.
    sheep.heading = kTurn * r(i + k, j - k, kind.headingSalt);
    sheep.id = kind.family + (static_cast<std::uint32_t>(i) << 13) + (static_cast<std::uint32_t>(j) << 5) +
               static_cast<std::uint32_t>(k);
    return sheep;
  }
  return std::nullopt;
}

// The first point near the middle of the view well inside a pasture: its meadow holds the home flock.
std::optional<std::array<float, 2>> homePoint() {
  // Scans row by row from z = 44 to 159, trying +v then −v out to 0.3·z. The first hit therefore
  // has the lowest z, then the smallest |x|, in a pasture at least 10 clear of its walls.
  for (float z = 44; z < 160; z += 1) {
    for (float v = 0; v <= 0.3f * z; v += 1) {
      for (const float x : {v, -v}) {
        const FieldCell field = fieldCell(x, z);
        if (field.wall >= 10 && isPasture(field.cellI, field.cellJ)) return std::array<float, 2>{x, z};
      }
    }
  }
  return std::nullopt;
}

void placeHomeFlock(std::vector<ValleySheep>& home) {
  const std::optional<std::array<float, 2>> point = homePoint();
  // Without such a point there is no home flock, and later no dogs.
  if (!point) return;
  const FieldCell field = fieldCell((*point)[0], (*point)[1]);
  // Twelve tries round the same point, all of size 1. Sheep that find no spot are skipped, so the
  // flock may hold fewer.
  for (std::int32_t k = 0; k < 12; ++k) {
    std::optional<ValleySheep> sheep = placeSheep(kHome, field.cellI, field.cellJ, k, (*point)[0], (*point)[1], 1);
    if (!sheep) continue;
    sheep->home = 1;
    sheep->walkPhase = kTurn * r(field.cellI, field.cellJ + k, 0x60EEC304);
    home.push_back(*sheep);
  }
}

// The first three tests of a distant flock's meadow, which also keep a close flock out of it.
bool mayHoldDistantFlock(std::int32_t i, std::int32_t j) {
  // A 1-in-5 draw and a pasture come first. Then the site must lie at least 17 inside each edge of
  // its 55-unit cell, in the middle 21 by 21.
  if (!(r(i, j, 0x6762F8E6) < 0.2f) || !isPasture(i, j)) return false;
  const std::array<float, 2> site = cellSite(i, j);
  const float lowX = float(i) * kCell, lowZ = float(j) * kCell;
  return std::min({site[0] - lowX, lowX + kCell - site[0], site[1] - lowZ, lowZ + kCell - site[1]}) >= 17;
}

void placeDistantFlocks(std::vector<ValleySheep>& others) {
  // Covers cells j 0–22 and i −27 to 27. Each flock holds 6 to 17 sheep of size 0.6 to 1.2, kept
  // only at z ≥ 10, with |x| ≤ 1.2·z, and within 1200 of the origin.
  for (std::int32_t j = 0; j <= 22; ++j) {
    for (std::int32_t i = -27; i <= 27; ++i) {
      const std::array<float, 2> site = cellSite(i, j);
      if (!mayHoldDistantFlock(i, j) || !inMeadow(site[0], site[1], i, j, 2)) continue;
      const auto count = 6 + static_cast<std::int32_t>(std::floor(12 * r(i, j, 0x327DAC05)));
      const float size = 0.6f + 0.6f * r(i, j, kSizeSalt);
      for (std::int32_t k = 0; k < count; ++k) {
        const std::optional<ValleySheep> sheep = placeSheep(kDistant, i, j, k, site[0], site[1], size);
        if (sheep && sheep->z >= 10 && std::abs(sheep->x) <= 1.2f * sheep->z &&
            std::hypot(sheep->x, sheep->z) <= 1200) {
          others.push_back(*sheep);
        }
      }
    }
  }
}

bool mayHoldCloseFlock(std::int32_t i, std::int32_t j) {
  const std::array<float, 2> site = cellSite(i, j);
  // The site must be 45 to 160 ahead with |x| ≤ 0.32·z. It must also be a pasture not taken by a
  // distant flock, hold no building or tree, lie 25 or more from the road, and sit inside its own
  // meadow.
  return site[1] >= 45 && site[1] <= 160 && std::abs(site[0]) <= 0.32f * site[1] && isPasture(i, j) &&
         !mayHoldDistantFlock(i, j) && buildingIn(i, j).kind == 0 && treeIn(i, j).present == 0 &&
         roadDistance(site[0], site[1]) >= 25 && inMeadow(site[0], site[1], i, j, 2);
}

void placeCloseFlocks(std::vector<ValleySheep>& others) {
  int made = 0;
  // At most three close flocks, taken from the first qualifying cells scanning j 0–3 and i −4 to
  // 4. Each has 12 to 16 sheep sized 0.8 to 1.3.
  for (std::int32_t j = 0; j <= 3 && made < 3; ++j) {
    for (std::int32_t i = -4; i <= 4 && made < 3; ++i) {
      if (!mayHoldCloseFlock(i, j)) continue;
      ++made;
      const std::array<float, 2> site = cellSite(i, j);
      const auto count = 12 + static_cast<std::int32_t>(std::floor(5 * r(i, j, 0x4578F752)));
      const float size = 0.8f + 0.5f * r(i, j, kSizeSalt);
      for (std::int32_t k = 0; k < count; ++k) {
        if (const std::optional<ValleySheep> sheep = placeSheep(kClose, i, j, k, site[0], site[1], size)) {
          others.push_back(*sheep);
        }
      }
    }
  }
}

// Which thirds of the bands move a flock, its heading and its senses, drawn from a cell's hash.
void drawTraits(ValleyFlock& flock, std::uint32_t h) {
  // The six orders of 0, 1 and 2, so side, forward and pulse each take a different band.
  constexpr std::array<std::array<std::int32_t, 3>, 6> kBands = {
      {{0, 2, 1}, {2, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}}};
  // min holds the index at 5 should 6·u round up to 6.
  const auto& bands = kBands[std::min(static_cast<std::size_t>(6 * unitRandom(h, 0x2A032BA0)), std::size_t{5})];
  flock.sideBand = bands[0];
  flock.forwardBand = bands[1];
  flock.pulseBand = bands[2];
  flock.heading = kTurn * unitRandom(h, 0xF51DDEBF);
  flock.sideSign = unitRandom(h, 0xC03891DE) < 0.5f ? -1.0f : 1.0f;
  flock.forwardSign = unitRandom(h, 0x8B5344FD) < 0.5f ? -1.0f : 1.0f;
  flock.pulseSign = unitRandom(h, 0x566DF81C) < 0.5f ? -1.0f : 1.0f;
}

// The flock of the sheep's meadow, opened when there is none yet and room for it; -1 when the sheep is dropped.
std::int32_t flockFor(ValleyLand& land, const ValleySheep& sheep) {
  // A sheep joins the flock already opened for its meadow cell; the first sheep of a cell sets the
  // flock's home, size and traits.
  for (std::int32_t f = 0; f < land.flockCount; ++f) {
    if (land.flocks[f].cellI == sheep.cellI && land.flocks[f].cellJ == sheep.cellJ) return f;
  }
  if (land.flockCount >= ValleyLand::kFlocks) return -1;
  ValleyFlock& flock = land.flocks[land.flockCount];
  flock.cellI = sheep.cellI;
  flock.cellJ = sheep.cellJ;
  flock.homeX = flock.x = sheep.homeX;
  flock.homeZ = flock.z = sheep.homeZ;
  flock.size = sheep.size;
  drawTraits(flock, cellHash(sheep.cellI, sheep.cellJ));
  return land.flockCount++;
}

void store(ValleyLand& land, const std::vector<ValleySheep>& ordered) {
  for (const ValleySheep& candidate : ordered) {
    // Stops at the sheep limit. Because the list puts home sheep first and the rest nearest first,
    // the farthest sheep are the ones left out, and home sheep fill the first homeCount slots.
    if (land.sheepCount >= ValleyLand::kSheep) return;
    const std::int32_t flock = flockFor(land, candidate);
    // A sheep whose cell would need a flock past the limit is skipped, not stored.
    if (flock < 0) continue;
    ValleySheep& sheep = land.sheep[land.sheepCount++];
    sheep = candidate;
    sheep.flock = flock;
    if (sheep.home != 0) ++land.homeCount;
  }
}

// The first of the radii 11, 7.7, 5.39 ... (eight of them) at which the point at `angle` round the centre
// lies in the meadow clear of its walls by 1.
std::optional<std::array<float, 2>> dogPlace(float centreX, float centreZ, float angle, std::int32_t i,
                                             std::int32_t j) {
  // Tries radii 11·0.7^t for t = 0 to 7, down to about 0.91.
  float radius = 11;
  for (int tries = 0; tries < 8; ++tries, radius *= 0.7f) {
    const float x = centreX + radius * std::cos(angle), z = centreZ + radius * std::sin(angle);
    if (inMeadow(x, z, i, j, 1)) return std::array<float, 2>{x, z};
  }
  return std::nullopt;
}

void placeDogs(ValleyLand& land) {
  if (land.homeCount <= 0) return;
  const ValleySheep& first = land.sheep[0];
  for (std::int32_t d = 0; d < ValleyLand::kDogs; ++d) {
    ValleyDog& dog = land.dogs[d];
    dog.cellI = first.cellI;
    dog.cellJ = first.cellJ;
    // Dogs take angles d·π, so the first two stand on opposite sides of the home. Each faces a
    // quarter turn from its angle, along the circle, and its side sets which way round.
    dog.angle = float(d) * std::numbers::pi_v<float>;
    dog.side = d == 0 ? 1.0f : -1.0f;
    dog.id = 5000 + std::uint32_t(d);
    // After eight refusals the dog stands at the last radius untested.
    const float last = 11 * std::pow(0.7f, 8);
    const std::array<float, 2> at = dogPlace(first.homeX, first.homeZ, dog.angle, dog.cellI, dog.cellJ)
                                        .value_or(std::array<float, 2>{first.homeX + last * std::cos(dog.angle),
                                                                       first.homeZ + last * std::sin(dog.angle)});
    dog.x = at[0];
    dog.z = at[1];
    dog.heading = dog.angle + dog.side * std::numbers::pi_v<float> / 2;
  }
  land.dogCount = ValleyLand::kDogs;
}

void shiftFlock(ValleyLand& land, std::int32_t f, std::int32_t lo, std::int32_t hi) {
  ValleyFlock& flock = land.flocks[f];
  const std::int32_t i = flock.cellI, j = flock.cellJ;
  // A shift of up to 8, drawn from the flock's cell offset by the seed's halves; the square root
  // spreads it evenly over the disc.
  const float reach = 8 * std::sqrt(r(i - hi, j + lo, 0xF7242942));
  const float angle = kTurn * r(i + lo, j + hi, 0x2C097623);
  float dx = reach * std::cos(angle), dz = reach * std::sin(angle);
  // Six tries, each 0.6 of the last. A shift is taken only if every sheep of the flock would still
  // stand 2 clear in its own meadow; after six refusals the flock stays put.
  for (int tries = 0; tries < 6; ++tries, dx *= 0.6f, dz *= 0.6f) {
    bool clear = true;
    for (std::int32_t s = 0; s < land.sheepCount && clear; ++s) {
      const ValleySheep& sheep = land.sheep[s];
      clear = sheep.flock != f || inMeadow(sheep.x + dx, sheep.z + dz, sheep.cellI, sheep.cellJ, 2);
    }
    if (!clear) continue;
    // The flock and its sheep move together, while the homes and offsets keep their built values.
    flock.x += dx;
    flock.z += dz;
    for (std::int32_t s = 0; s < land.sheepCount; ++s) {
      if (land.sheep[s].flock != f) continue;
      land.sheep[s].x += dx;
      land.sheep[s].z += dz;
    }
    return;
  }
}

}  // namespace

void buildLand(ValleyLand& land) {
  std::vector<ValleySheep> home, others;
  placeHomeFlock(home);
  placeDistantFlocks(others);
  placeCloseFlocks(others);
  // A stable sort by distance from the origin, so sheep at equal distances keep the order they
  // were made in.
  std::stable_sort(others.begin(), others.end(), [](const ValleySheep& a, const ValleySheep& b) {
    return std::hypot(a.x, a.z) < std::hypot(b.x, b.z);
  });
  home.insert(home.end(), others.begin(), others.end());
  store(land, home);
  // The dogs come after store because they read the stored home sheep.
  placeDogs(land);
}

void reseedLand(ValleyLand& land, std::uint32_t seed) {
  // Splits the seed into its low and high 16 bits: 0x00030005 gives lo 5 and hi 3. Seed 0 redraws
  // each flock's traits from its own cell, matching what buildLand drew.
  const auto lo = static_cast<std::int32_t>(seed & 0xFFFF), hi = static_cast<std::int32_t>(seed >> 16);
  for (std::int32_t f = 0; f < land.flockCount; ++f) {
    drawTraits(land.flocks[f], cellHash(land.flocks[f].cellI + hi, land.flocks[f].cellJ - lo));
    shiftFlock(land, f, lo, hi);
  }
  const auto withId = [](std::int32_t offset, std::uint32_t id) {
    // Adds in unsigned arithmetic, which wraps, before converting back.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) + id);
  };
  float gx = 0, gz = 0;
  for (std::int32_t s = 0; s < land.sheepCount; ++s) {
    ValleySheep& sheep = land.sheep[s];
    sheep.heading = kTurn * r(withId(hi, sheep.id), lo, 0xC23EDC61);
    sheep.walkPhase = kTurn * r(withId(lo, sheep.id), hi, 0x8D598F80);
    // Sums the home sheep after their shift; their centre is where the dogs are placed.
    if (s < land.homeCount) {
      gx += sheep.x;
      gz += sheep.z;
    }
  }
  if (land.homeCount > 0) {
    gx /= float(land.homeCount);
    gz /= float(land.homeCount);
  }
  for (std::int32_t d = 0; d < land.dogCount; ++d) {
    ValleyDog& dog = land.dogs[d];
    dog.angle = kTurn * r(withId(hi, dog.id), lo, 0x5874429F);
    dog.side = r(withId(lo, dog.id), hi, 0x238EF5BE) < 0.5f ? -1.0f : 1.0f;
    // A dog with no fitting spot keeps its old position, though its angle, side and heading still
    // change.
    if (const std::optional<std::array<float, 2>> at = dogPlace(gx, gz, dog.angle, dog.cellI, dog.cellJ)) {
      dog.x = (*at)[0];
      dog.z = (*at)[1];
    }
    dog.heading = dog.angle + dog.side * std::numbers::pi_v<float> / 2;
  }
}

}  // namespace lum::valley
