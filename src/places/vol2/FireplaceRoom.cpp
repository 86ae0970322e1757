/*
 * Generates the room as 35 flat rectangles sized by the layout, packs their light-map texels into
 * one square atlas, and turns them into meshes by material. The constructor runs makeRects, then
 * packLightMap, which tries densities from the first down by halves, then makeMeshes, which reads
 * the packed placements to write atlas coordinates and bake surfaces. When no density fits, every
 * vertex gets coordinates 0, 0 and surfaces() stays empty. groupOf maps a material to its slot in
 * kGroupMaterials for both makeMeshes and meshOf.
 */
#include "places/vol2/FireplaceRoom.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {
namespace {

using Vec3 = std::array<float, 3>;

constexpr float kWideAspect = 1.7777778f;
constexpr float kWallZ = -3.2f;
// Rectangles stay two texels apart and two texels in from the atlas border.
constexpr std::uint32_t kGutter = 2;
constexpr float kLeastDensity = 4;

float lengthOf(const Vec3& a) { return std::sqrt(std::max(1e-20f, a[0] * a[0] + a[1] * a[1] + a[2] * a[2])); }

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// A side's texels at a density: to the nearest whole number, and never under the 2 a bake needs to span an edge.
std::uint32_t texelsFor(const Vec3& edge, float density) {
  // Example: a 6.4 m wall side at 64 texels a metre is 410 texels; an 8 mm bezel edge rounds to 1
  // and is raised to 2.
  return std::max<std::uint32_t>(2, std::uint32_t(std::lround(density * lengthOf(edge))));
}

// Shelves of the tallest first; false as soon as one rectangle finds no room.
bool shelfPack(std::span<RoomRect> rects, std::span<const std::size_t> order) {
  // Rectangles go left to right; one that would cross the right gutter starts a new shelf below
  // the tallest on the current one. Each placement is written as the rectangle lands.
  std::uint32_t x = kGutter, y = kGutter, shelf = 0;
  for (const std::size_t i : order) {
    RoomRect& rect = rects[i];
    if (rect.width > FireplaceRoom::kAtlas - 2 * kGutter) return false;
    if (x + rect.width > FireplaceRoom::kAtlas - kGutter) {
      y += shelf + kGutter;
      x = kGutter;
      shelf = 0;
    }
    if (y + rect.height > FireplaceRoom::kAtlas - kGutter) return false;
    rect.x = x;
    rect.y = y;
    x += rect.width + kGutter;
    shelf = std::max(shelf, rect.height);
  }
  return true;
}

float atlasCoordinate(float texel) { return texel / float(FireplaceRoom::kAtlas); }

// The mesh group of a material; a material without a group of its own joins the walls'.
std::size_t groupOf(std::int32_t material) {
  const auto& groups = FireplaceRoom::kGroupMaterials;
  const auto* found = std::find(groups.begin(), groups.end(), material);
  // A negative material also goes to group 0, so -1 never selects the spare slot. Example:
  // material 10 is group 7; material 7, which is not listed, joins group 0.
  return found == groups.end() || material < 0 ? 0 : std::size_t(found - groups.begin());
}

}  // namespace

FireplaceLayout layoutForAspect(float aspect, double widthFactor) {
  const bool usable = std::isfinite(aspect) && aspect > 0;
  // At 16:9 the opening is 1.5 m half-wide and scales with the aspect; a zero, negative or
  // non-finite aspect uses 1.5. Example: 4:3 gives 1.333 x 1.5 / 1.778 = 1.125 m. A non-finite
  // product becomes 0 and clamps to 0.8.
  const double a = (usable ? double(aspect) * 1.5 / kWideAspect : 1.5) * widthFactor;
  FireplaceLayout layout;
  layout.openingHalfWidth = float(std::clamp(std::isfinite(a) ? a : 0.0, 0.8, 2.2));
  const float w = layout.openingHalfWidth;
  layout.surroundHalfWidth = w + 0.25f;
  layout.hearthHalfWidth = w + 0.6f;
  // The room is at least 4.5 m half-wide and grows once the opening passes 1.85 m.
  layout.roomHalfWidth = std::max(w + 2.65f, 4.5f);
  layout.televisionHalfWidth = 0.9f * w;
  // The screen is 16:9 from a bottom at 1.698 m: at w = 1.125 it is 2.025 m wide and 1.139 m tall,
  // with its top at 2.837 m.
  layout.televisionTop = 2.0f * layout.televisionHalfWidth / kWideAspect + 1.698f;
  return layout;
}

double fireWidthFactor() {
  const std::optional<std::string> text = tunableText("LUM_FIRE_WIDTH");
  if (!text) return 1.0;
  return decimalIn(*text).value_or(0.0);
}

float packLightMap(std::span<RoomRect> rects, float first) {
  std::vector<std::size_t> order(rects.size());
  std::iota(order.begin(), order.end(), 0);
  // From 64 this tries 64, 32, 16, 8 and 4 texels a metre; from the processor's 16 it tries only
  // 16, 8 and 4. Each try resizes every rectangle.
  for (float density = first; density >= kLeastDensity; density /= 2) {
    for (RoomRect& rect : rects) {
      rect.width = texelsFor(rect.u, density);
      rect.height = texelsFor(rect.v, density);
    }
    // Sorting is tallest first over an index list, so rects keep their own order; the stable sort
    // makes the packing repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&rects](std::size_t a, std::size_t b) { return rects[a].height > rects[b].height; });
    if (shelfPack(rects, order)) return density;
  }
  return 0;
}

FireplaceRoom::FireplaceRoom(const FireplaceLayout& layout, bool processor) {
  rects_.reserve(64);
  makeRects(layout);
  const float first = processor ? kProcessorDensity : kFirstDensity;
  density_ = packLightMap(rects_, first);
  if (density_ == 0) {
    logErr("FireplaceRoom: the room's %zu surfaces do not fit a %d-texel light map at any useful density; it will "
           "be drawn by tracing every frame instead.\n",
           rects_.size(), int(kAtlas));
  } else if (density_ < first) {
    logErr("FireplaceRoom: the light map packed at %.0f texels a metre, not %.0f: the room is large for a %d-texel "
           "atlas.\n",
           double(density_), double(first), int(kAtlas));
  }
  makeMeshes();
}

const RoomMesh& FireplaceRoom::meshOf(std::int32_t material) const { return meshes_[groupOf(material)]; }

void FireplaceRoom::addRect(std::int32_t material, Vec3 origin, Vec3 u, Vec3 v, Vec3 facing) {
  const Vec3 c = cross(u, v);
  const float length = lengthOf(c);
  // The sign of u x v depends on which edge comes first; turning it toward facing lets makeRects
  // give the edges in either order. Example: u along +x and v along +y give +z, which agrees with
  // pz.
  Vec3 normal{c[0] / length, c[1] / length, c[2] / length};
  if (normal[0] * facing[0] + normal[1] * facing[1] + normal[2] * facing[2] < 0) {
    normal = {-normal[0], -normal[1], -normal[2]};
  }
  RoomRect rect;
  rect.origin = origin;
  rect.u = u;
  rect.v = v;
  rect.normal = normal;
  rect.material = material;
  rects_.push_back(rect);
}

void FireplaceRoom::makeRects(const FireplaceLayout& layout) {
  const float w = layout.openingHalfWidth, s = layout.surroundHalfWidth, h = layout.hearthHalfWidth;
  const float r = layout.roomHalfWidth, t = layout.televisionHalfWidth, top = layout.televisionTop;
  const Vec3 px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};
  // The fire wall around its opening, the wall behind the camera, the side walls and the ceiling.
  addRect(0, {-r, 0, kWallZ}, {2 * r, 0, 0}, {0, 0.55f, 0}, pz);
  addRect(0, {-r, 1.25f, kWallZ}, {2 * r, 0, 0}, {0, 1.85f, 0}, pz);
  // Together with the pieces below and above, these fill the fire wall beside the opening, leaving
  // x -w..w, y 0.55..1.25 open onto the firebox.
  addRect(0, {-r, 0.55f, kWallZ}, {r - w, 0, 0}, {0, 0.7f, 0}, pz);
  addRect(0, {w, 0.55f, kWallZ}, {r - w, 0, 0}, {0, 0.7f, 0}, pz);
  addRect(0, {-r, 0, 3.2f}, {2 * r, 0, 0}, {0, 3.1f, 0}, nz);
  addRect(0, {-r, 0, kWallZ}, {0, 3.1f, 0}, {0, 0, 6.4f}, px);
  addRect(0, {r, 0, kWallZ}, {0, 3.1f, 0}, {0, 0, 6.4f}, nx);
  addRect(1, {-r, 3.1f, kWallZ}, {2 * r, 0, 0}, {0, 0, 6.4f}, ny);
  // The hearth's tiles in front of the fire, carpet elsewhere.
  addRect(3, {-h, 0, kWallZ}, {2 * h, 0, 0}, {0, 0, 1.4f}, py);
  addRect(2, {-r, 0, -1.8f}, {2 * r, 0, 0}, {0, 0, 5}, py);
  addRect(2, {-r, 0, kWallZ}, {r - h, 0, 0}, {0, 0, 1.4f}, py);
  addRect(2, {h, 0, kWallZ}, {r - h, 0, 0}, {0, 0, 1.4f}, py);
  // The firebox, 0.4 m deep behind the opening.
  addRect(5, {-w, 0.55f, -3.6f}, {2 * w, 0, 0}, {0, 0.7f, 0}, pz);
  addRect(5, {-w, 0.55f, -3.6f}, {2 * w, 0, 0}, {0, 0, 0.4f}, py);
  addRect(5, {-w, 1.25f, -3.6f}, {2 * w, 0, 0}, {0, 0, 0.4f}, ny);
  addRect(5, {-w, 0.55f, -3.6f}, {0, 0.7f, 0}, {0, 0, 0.4f}, px);
  addRect(5, {w, 0.55f, -3.6f}, {0, 0.7f, 0}, {0, 0, 0.4f}, nx);
  // The stone surround, 8 cm proud of the wall, with its opening lined.
  addRect(4, {-s, 0, -3.12f}, {s - w, 0, 0}, {0, 1.55f, 0}, pz);
  addRect(4, {w, 0, -3.12f}, {s - w, 0, 0}, {0, 1.55f, 0}, pz);
  addRect(4, {-w, 1.25f, -3.12f}, {2 * w, 0, 0}, {0, 0.3f, 0}, pz);
  addRect(4, {-w, 0, -3.12f}, {2 * w, 0, 0}, {0, 0.55f, 0}, pz);
  addRect(4, {-s, 0, kWallZ}, {0, 1.55f, 0}, {0, 0, 0.08f}, nx);
  addRect(4, {s, 0, kWallZ}, {0, 1.55f, 0}, {0, 0, 0.08f}, px);
  addRect(4, {-s, 1.55f, kWallZ}, {2 * s, 0, 0}, {0, 0, 0.08f}, py);
  addRect(4, {-w, 0.55f, kWallZ}, {0, 0.7f, 0}, {0, 0, 0.08f}, px);
  addRect(4, {w, 0.55f, kWallZ}, {0, 0.7f, 0}, {0, 0, 0.08f}, nx);
  addRect(4, {-w, 1.25f, kWallZ}, {2 * w, 0, 0}, {0, 0, 0.08f}, ny);
  addRect(4, {-w, 0.55f, kWallZ}, {2 * w, 0, 0}, {0, 0, 0.08f}, py);
  // The television, its 8 mm bezel a little in front, and the two prints.
  const float bezel = t + 0.008f, screen = top - 1.698f;
  addRect(10, {-t, 1.698f, -3.196f}, {2 * t, 0, 0}, {0, screen, 0}, pz);
  addRect(11, {-bezel, top, -3.192f}, {2 * bezel, 0, 0}, {0, 0.008f, 0}, pz);
  addRect(11, {-bezel, 1.69f, -3.192f}, {2 * bezel, 0, 0}, {0, 0.008f, 0}, pz);
  addRect(11, {-bezel, 1.698f, -3.192f}, {0.008f, 0, 0}, {0, screen, 0}, pz);
  addRect(11, {t, 1.698f, -3.192f}, {0.008f, 0, 0}, {0, screen, 0}, pz);
  // Each print is a 0.68 m square, 1.61 to 2.29 m high, centred 0.5 m beyond the surround and 3 cm
  // off the wall.
  addRect(12, {-(s + 0.5f) - 0.34f, 1.61f, -3.17f}, {0.68f, 0, 0}, {0, 0.68f, 0}, pz);
  addRect(12, {(s + 0.5f) - 0.34f, 1.61f, -3.17f}, {0.68f, 0, 0}, {0, 0.68f, 0}, pz);
}

void FireplaceRoom::makeMeshes() {
  const bool packed = density_ > 0;
  for (const RoomRect& rect : rects_) {
    RoomMesh& mesh = meshes_[groupOf(rect.material)];
    const auto base = std::uint32_t(mesh.vertices.size());
    // Coordinates sit at the centres of the edge texels, half a texel in, so filtered reads stay
    // inside the rectangle: x = 2 with width 10 runs from 2.5/1024 to 11.5/1024.
    const float x0 = atlasCoordinate(float(rect.x) + 0.5f), x1 = atlasCoordinate(float(rect.x + rect.width) - 0.5f);
    const float y0 = atlasCoordinate(float(rect.y) + 0.5f), y1 = atlasCoordinate(float(rect.y + rect.height) - 0.5f);
    const Vec3 corners[4] = {rect.origin, plus(rect.origin, rect.u), plus(plus(rect.origin, rect.u), rect.v),
                             plus(rect.origin, rect.v)};
    const float us[4] = {x0, x1, x1, x0}, vs[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k) {
      mesh.vertices.push_back({corners[k], rect.normal, packed ? us[k] : 0.0f, packed ? vs[k] : 0.0f});
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    if (!packed) continue;
    LightMapSurface surface;
    // Bake surfaces carry the whole atlas rectangle, without the inset, with each vector padded to
    // four floats for the 80-byte LightMapSurface.
    surface.origin = {rect.origin[0], rect.origin[1], rect.origin[2], 0};
    surface.u = {rect.u[0], rect.u[1], rect.u[2], 0};
    surface.v = {rect.v[0], rect.v[1], rect.v[2], 0};
    surface.normal = {rect.normal[0], rect.normal[1], rect.normal[2], 0};
    surface.atlas = {atlasCoordinate(float(rect.x)), atlasCoordinate(float(rect.y)), atlasCoordinate(float(rect.width)),
                     atlasCoordinate(float(rect.height))};
    surfaces_.push_back(surface);
  }
}

}  // namespace lum
