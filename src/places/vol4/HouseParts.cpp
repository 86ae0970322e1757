/*
 * Builds the homestead's still-part lists. Every helper ends in appendPart, which pushes a part as
 * four 4-float entries: the centre with its material, then three half-axes with a zero fourth
 * float. addHousePart sends the centre through homesteadPoint and the half-axes through
 * homesteadDirection, and addHouseBox derives those values from extents. addSashWindow lays out a
 * window's boxes from a table, in a frame built from its facing. addTurnedPart instead turns about
 * the vertical itself and adds a world base. buildHouseParts fills one HouseParts, the house first
 * and then the yard and farm.
 */
#include "places/vol4/HouseParts.h"

#include <cmath>

#include "places/vol4/ClotheslineModel.h"

namespace lum {

namespace {

void appendPart(PartEntries& list, const PartVector& centre, float material, const PartVector& a,
                const PartVector& b, const PartVector& c) {
  list.push_back({centre[0], centre[1], centre[2], material});
  list.push_back({a[0], a[1], a[2], 0.0f});
  list.push_back({b[0], b[1], b[2], 0.0f});
  list.push_back({c[0], c[1], c[2], 0.0f});
}

PartVector turned(const PartVector& v) { return homesteadDirection(v[0], v[1], v[2]); }

PartVector scaled(const PartVector& v, float k) { return {v[0] * k, v[1] * k, v[2] * k}; }

PartVector summed(const PartVector& a, const PartVector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// A window box: its centre offset and half-sizes along the window's across, up and outward directions.
struct WindowBox {
  float across, up, out;
  float halfAcross, halfUp, halfOut;
  float material;
};

void addWindowBox(PartEntries& boxes, const PartVector& position, const PartVector& u, const PartVector& n,
                  const WindowBox& box) {
  const PartVector up{0.0f, 1.0f, 0.0f};
  // The centre is offset along across, world up and outward. The half-sizes scale the same three
  // vectors, so the box stays aligned with its wall whichever way that wall faces.
  const PartVector centre =
      summed(position, summed(scaled(u, box.across), summed(scaled(up, box.up), scaled(n, box.out))));
  addHousePart(boxes, centre, scaled(u, box.halfAcross), scaled(up, box.halfUp), scaled(n, box.halfOut),
               box.material);
}

// The rows are: the backing, the sill (reaching 0.08 out), the head, one glass pane, the two
// stiles, then the top, bottom and meeting rails. Muntins at ±0.13333 across and ±0.34 up split
// each sash into three by two panes.
constexpr WindowBox kClosedWindow[13] = {
    {0, 0, 0.012f, 0.5f, 0.78f, 0.012f, 3},       {0, -0.8f, 0.04f, 0.56f, 0.025f, 0.04f, 3},
    {0, 0.81f, 0.03f, 0.54f, 0.04f, 0.03f, 3},    {0, 0, 0.026f, 0.4f, 0.68f, 0.004f, 6},
    {-0.375f, 0, 0.03f, 0.025f, 0.68f, 0.008f, 15}, {0.375f, 0, 0.03f, 0.025f, 0.68f, 0.008f, 15},
    {0, 0.65f, 0.03f, 0.4f, 0.03f, 0.008f, 15},   {0, -0.64f, 0.03f, 0.4f, 0.04f, 0.008f, 15},
    {0, 0, 0.034f, 0.4f, 0.025f, 0.01f, 15},      {-0.13333f, 0, 0.03f, 0.011f, 0.68f, 0.007f, 15},
    {0.13333f, 0, 0.03f, 0.011f, 0.68f, 0.007f, 15}, {0, -0.34f, 0.03f, 0.4f, 0.011f, 0.007f, 15},
    {0, 0.34f, 0.03f, 0.4f, 0.011f, 0.007f, 15},
};

// The lower sash raised behind the upper: the lower half shows the room behind.
constexpr WindowBox kOpenWindow[13] = {
    {0, 0, 0.012f, 0.5f, 0.78f, 0.012f, 3},          {0, -0.8f, 0.04f, 0.56f, 0.025f, 0.04f, 3},
    {0, 0.81f, 0.03f, 0.54f, 0.04f, 0.03f, 3},       {0, 0.34f, 0.026f, 0.4f, 0.34f, 0.004f, 6},
    {0, -0.34f, 0.026f, 0.4f, 0.34f, 0.001f, 16},    {-0.375f, 0.34f, 0.03f, 0.025f, 0.34f, 0.008f, 15},
    {0.375f, 0.34f, 0.03f, 0.025f, 0.34f, 0.008f, 15}, {0, 0.65f, 0.03f, 0.4f, 0.03f, 0.008f, 15},
    {0, -0.06f, 0.03f, 0.4f, 0.04f, 0.008f, 15},     {0, 0, 0.034f, 0.4f, 0.025f, 0.01f, 15},
    {-0.13333f, 0.34f, 0.03f, 0.011f, 0.34f, 0.007f, 15}, {0.13333f, 0.34f, 0.03f, 0.011f, 0.34f, 0.007f, 15},
    {0, 0.34f, 0.03f, 0.4f, 0.011f, 0.007f, 15},
};

}  // namespace

void addHousePart(PartEntries& list, const PartVector& centre, const PartVector& halfA, const PartVector& halfB,
                  const PartVector& halfC, float material) {
  appendPart(list, homesteadPoint(centre[0], centre[1], centre[2]), material, turned(halfA), turned(halfB),
             turned(halfC));
}

void addTurnedPart(PartEntries& list, const PartVector& base, float angle, const PartVector& offset,
                   const PartVector& halfA, const PartVector& halfB, const PartVector& halfC, float material) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // A rotation about y: angle π/2 sends (1, 0, 0) to (0, 0, -1).
  const auto turn = [c, s](const PartVector& v) { return PartVector{v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c}; };
  // The offset is turned before it is added to base. base itself is used as given, without
  // homesteadPoint, and the half-axes skip homesteadDirection.
  appendPart(list, summed(base, turn(offset)), material, turn(halfA), turn(halfB), turn(halfC));
}

void addHouseBox(PartEntries& list, float x0, float x1, float y0, float y1, float z0, float z1, float material) {
  // Each half-axis is half its extent: x0 = 1 and x1 = 3 give centre 2 and halfA (1, 0, 0).
  addHousePart(list, {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2}, {(x1 - x0) / 2, 0, 0}, {0, (y1 - y0) / 2, 0},
               {0, 0, (z1 - z0) / 2}, material);
}

void addSashWindow(PartEntries& boxes, const PartVector& position, const PartVector& facing, bool open) {
  const float length = std::sqrt(facing[0] * facing[0] + facing[1] * facing[1] + facing[2] * facing[2]);
  // A zero facing is passed through unnormalised.
  const PartVector n = length > 0.0f ? scaled(facing, 1.0f / length) : facing;
  // The across direction depends on facing's x: (-1, 0, 0) gives across along z, and (0, 0, ±1)
  // gives across along x. Up is always world y.
  const PartVector u = std::abs(facing[0]) > 0.5f ? PartVector{0, 0, 1} : PartVector{1, 0, 0};
  // Both tables hold 13 entries, so an open window appends as many parts as a closed one.
  for (const WindowBox& box : open ? kOpenWindow : kClosedWindow) addWindowBox(boxes, position, u, n, box);
}

HouseParts buildHouseParts() {
  HouseParts parts;
  addHouseAndPorch(parts);
  // The yard and farm parts follow the house's in every list.
  addYardAndFarm(parts);
  return parts;
}

}  // namespace lum
