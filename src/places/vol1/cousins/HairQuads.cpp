/*
 * Helps the hair draws with a fixed cap on hairs per guide and with index lists that split each
 * four-vertex quad into two triangles. It also finds the picture rectangle under one head's hair
 * by projecting probes around the hair's bounding box.
 */
#include "places/vol1/cousins/HairQuads.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lum {
namespace {

struct Probe {
  double u = 0;
  double v = 0;
};

// The picture position of (x, y, z); false when it lies behind the camera or does not land on a finite point.
bool project(const std::array<float, 16>& m, double x, double y, double z, Probe& probe) {
  // Column-major: w comes from row 3. The negated test also rejects a NaN w.
  const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (!(w > 0.000001)) return false;
  const double clipX = m[0] * x + m[4] * y + m[8] * z + m[12];
  const double clipY = m[1] * x + m[5] * y + m[9] * z + m[13];
  probe.u = (clipX / w + 1) / 2;
  // v is flipped so it grows downward: clipY / w = 1 gives v = 0.
  probe.v = (1 - clipY / w) / 2;
  return std::isfinite(probe.u) && std::isfinite(probe.v);
}

struct Bounds {
  double low[3]{INFINITY, INFINITY, INFINITY};
  double high[3]{-INFINITY, -INFINITY, -INFINITY};
};

bool boundsOf(std::span<const HairPoint> points, Bounds& bounds) {
  for (const HairPoint& p : points) {
    const double c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      // Any non-finite coordinate rejects the whole head.
      if (!std::isfinite(c[a])) return false;
      bounds.low[a] = std::min(bounds.low[a], c[a]);
      bounds.high[a] = std::max(bounds.high[a], c[a]);
    }
  }
  return true;
}

}  // namespace

// Every tier gets 10.
std::int32_t hairPerGuideMost(std::uint32_t /*tier*/) { return 10; }

std::vector<std::uint32_t> quadIndices(std::uint32_t count) {
  std::vector<std::uint32_t> indices;
  indices.reserve(static_cast<std::size_t>(count) * 6);
  for (std::uint32_t q = 0; q < count; ++q) {
    const std::uint32_t v = 4 * q;
    // Quad 1 gives 4, 5, 6, 6, 5, 7.
    indices.insert(indices.end(), {v, v + 1, v + 2, v + 2, v + 1, v + 3});
  }
  return indices;
}

bool hairHeadRect(std::span<const HairPoint> points, const std::array<float, 16>& viewProjection,
                  std::array<float, 4>& out) {
  Bounds b;
  if (points.empty() || !boundsOf(points, b)) return false;
  const double xc = (b.low[0] + b.high[0]) / 2;
  const double zc = (b.low[2] + b.high[2]) / 2;
  // reach is 1.15 times the larger half-extent in x or z. The bottom probe sits 15% of the height
  // below the lowest point. The top sits 0.85 reach under the highest point but never below the
  // bottom. For y in 0..2 with reach 0.5, low is -0.3 and upper is 1.575.
  const double reach = 1.15 * std::max((b.high[0] - b.low[0]) / 2, (b.high[2] - b.low[2]) / 2);
  const double low = b.low[1] - 0.15 * (b.high[1] - b.low[1]);
  const double upper = std::max(low, b.high[1] - 0.85 * reach);
  // The top and bottom centres of the hair's box, then each moved by the reach along x and along z.
  const double offsets[5][2] = {{0, 0}, {reach, 0}, {-reach, 0}, {0, reach}, {0, -reach}};
  Probe top[5];
  Probe bottom[5];
  if (!project(viewProjection, xc, upper, zc, top[0]) || !project(viewProjection, xc, low, zc, bottom[0]))
    return false;
  for (const auto& [probes, y] : {std::pair{top, upper}, std::pair{bottom, low}})
    for (int k = 1; k < 5; ++k)
      if (!project(viewProjection, xc + offsets[k][0], y, zc + offsets[k][1], probes[k])) return false;
  double halfWidth = 0;
  // The half width is the largest horizontal offset of any side probe from its centre, top or
  // bottom.
  for (int k = 1; k < 5; ++k) {
    halfWidth = std::max(halfWidth, std::abs(top[k].u - top[0].u));
    halfWidth = std::max(halfWidth, std::abs(bottom[k].u - bottom[0].u));
  }
  out = {static_cast<float>((top[0].u + bottom[0].u) / 2), static_cast<float>(top[0].v),
         static_cast<float>(halfWidth), static_cast<float>(std::max(top[0].v, bottom[0].v))};
  return true;
}

}  // namespace lum
