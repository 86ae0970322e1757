/*
 * Builds Swoop's two meshes on the processor, both as plain triangle lists. `buildSwoopRibbons`
 * turns each stored curve into a strip of quads offset along its normals, fading and narrowing
 * with age. `buildSwoopSurface` smooths the frozen curve, sweeps it about the y axis by a fraction
 * of a turn, rotates the result, then appends an axis tripod and, during a flight, a teapot. Both
 * colour their vertices from the 512-entry palette, built once on first use, via `swoopColour`,
 * which wraps any value to its fractional part.
 */
#include "places/vol1/SwoopMeshes.h"

#include <algorithm>
#include <cmath>

#include "places/common/OklabColour.h"
#include "places/common/TeapotMesh.h"

namespace lum {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// One full turn of the surface is 96 slices.
constexpr std::size_t kTurnSegments = 96;
// Splits a quad's corners 0..3 into the triangles (0, 1, 2) and (0, 2, 3).
constexpr std::array<int, 6> kQuadOrder = {0, 1, 2, 0, 2, 3};

using Vec3 = std::array<float, 3>;
using Matrix3 = std::array<Vec3, 3>;  // rows

// Matrix rows dotted with `v`.
Vec3 times(const Matrix3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Right-handed turn by `angle` about `axis` (normalised here; (0, 1, 0) when it has no length).
Matrix3 rotation(std::array<float, 3> axis, double angle) {
  // Rodrigues' matrix. For example, axis (0, 1, 0) and angle π/2 give x' = z and z' = −x, so (1,
  // 0, 0) goes to (0, 0, −1).
  const float l = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const Vec3 a = l > 1e-6f ? Vec3{axis[0] / l, axis[1] / l, axis[2] / l} : Vec3{0, 1, 0};
  const auto c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  const float m = 1 - c;
  return {{{c + m * a[0] * a[0], m * a[0] * a[1] - s * a[2], m * a[0] * a[2] + s * a[1]},
           {m * a[0] * a[1] + s * a[2], c + m * a[1] * a[1], m * a[1] * a[2] - s * a[0]},
           {m * a[0] * a[2] - s * a[1], m * a[1] * a[2] + s * a[0], c + m * a[2] * a[2]}}};
}

// Unit normals of the curve's points, a quarter turn from its local direction; a direction too short keeps the
// previous point's normal ((0, 1) at the start).
void curveNormals(const SwoopCurve& curve, std::array<std::array<float, 2>, kSwoopCurvePoints>& normals) {
  // The normal is the direction (dx, dy) turned left, (−dy, dx); the ends use one-sided
  // differences.
  std::array<float, 2> last{0, 1};
  for (std::size_t j = 0; j < kSwoopCurvePoints; ++j) {
    const std::size_t from = j == 0 ? 0 : j - 1;
    const std::size_t to = std::min(j + 1, kSwoopCurvePoints - 1);
    const float dx = curve[to] - curve[from];
    const float dy = curve[kSwoopCurvePoints + to] - curve[kSwoopCurvePoints + from];
    const float l = std::hypot(dx, dy);
    if (l >= 1e-6f) last = {-dy / l, dx / l};
    normals[j] = last;
  }
}

void addQuad(std::vector<SwoopSurfaceVertex>& out, const std::array<SwoopSurfaceVertex, 4>& corners) {
  for (int corner : kQuadOrder) out.push_back(corners[static_cast<std::size_t>(corner)]);
}

// Three thin square bars of half-width 0.012 and length 1.35, red, green and blue along x, y and
// z. Each bar has four side faces, 72 vertices in all, with zero normals, turned with the surface.
void addTripod(std::vector<SwoopSurfaceVertex>& out, const Matrix3& turn) {
  constexpr std::array<Vec3, 3> kColours = {{{1.0f, 0.1f, 0.1f}, {0.12f, 1.0f, 0.16f}, {0.2f, 0.35f, 1.0f}}};
  constexpr float kHalf = 0.012f, kLength = 1.35f;
  for (std::size_t a = 0; a < 3; ++a) {
    const std::size_t b = (a + 1) % 3, c = (a + 2) % 3;
    const std::array<std::pair<std::size_t, float>, 4> faces = {{{b, kHalf}, {b, -kHalf}, {c, kHalf}, {c, -kHalf}}};
    for (const auto& [fixed, at] : faces) {
      const std::size_t free = fixed == b ? c : b;
      std::array<SwoopSurfaceVertex, 4> corners{};
      const std::array<std::pair<float, float>, 4> spots = {{{0, -kHalf}, {kLength, -kHalf}, {kLength, kHalf}, {0, kHalf}}};
      for (std::size_t k = 0; k < 4; ++k) {
        Vec3 p{};
        p[a] = spots[k].first;
        p[fixed] = at;
        p[free] = spots[k].second;
        corners[k] = {times(turn, p), {0, 0, 0}, kColours[a]};
      }
      addQuad(out, corners);
    }
  }
}

void addTeapot(std::vector<SwoopSurfaceVertex>& out, const SwoopTeapotFlight& teapot) {
  // Flight progress 0..1 over 2.4 s. The teapot moves from depth −6.5 to 2.1 while its sideways
  // offset grows from 0.345 to about 4.49 along `heading`.
  const float y = std::clamp(static_cast<float>(teapot.clock / 2.4), 0.0f, 1.0f);
  const float spread = 1.15f * (0.3f + 3.6f * y * y);
  const float depth = -6.5f + 8.6f * y;
  const auto vertices = teapotVertices();
  for (std::uint16_t index : teapotIndices()) {
    const TeapotVertex& v = vertices[index];
    SwoopSurfaceVertex vertex;
    // The model is scaled by 1.05 with its axes swapped (x from −z, z from x); the normals take
    // the same swap. Indexed triangles are expanded into the list.
    vertex.position = {spread * teapot.heading[0] - 1.05f * v.position[2],
                       spread * teapot.heading[1] + 1.05f * v.position[1], depth + 1.05f * v.position[0]};
    vertex.normal = {-1.05f * v.normal[2], 1.05f * v.normal[1], 1.05f * v.normal[0]};
    if (std::hypot(vertex.normal[0], vertex.normal[1], vertex.normal[2]) < 1e-4f) vertex.normal = {0, 1, 0};
    vertex.colour = {0.86f, 0.83f, 0.78f};
    out.push_back(vertex);
  }
}

}  // namespace

const std::array<std::array<float, 3>, 512>& swoopPalette() {
  // Each of the 512 hues is mixed 88% of the way from a fixed green base to that hue's cusp
  // colour, in Oklab, then converted back to linear sRGB.
  static const std::array<std::array<float, 3>, 512> palette = [] {
    std::array<std::array<float, 3>, 512> colours{};
    const std::array<float, 3> base = linearSrgbToOklab({0.24f, 1.0f, 0.42f});
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const std::array<float, 3> cusp =
          linearSrgbToOklab(hueCusp(static_cast<float>(kTwoPi * static_cast<double>(i) / 512)));
      std::array<float, 3> mixed{};
      for (std::size_t k = 0; k < 3; ++k) mixed[k] = base[k] + (cusp[k] - base[k]) * 0.88f;
      const LinearRgb colour = oklabToLinearSrgb(mixed[0], mixed[1], mixed[2]);
      colours[i] = {colour.red, colour.green, colour.blue};
    }
    return colours;
  }();
  return palette;
}

std::array<float, 3> swoopColour(double v) {
  // Only the fractional part counts, so −0.25 gives entry 384; the `min` catches a fraction that
  // rounds up to 512.
  const auto entry = std::min(static_cast<std::size_t>(std::floor((v - std::floor(v)) * 512)), std::size_t{511});
  return swoopPalette()[entry];
}

void buildSwoopRibbons(const SwoopHistory& history, float hue, std::vector<SwoopRibbonVertex>& out) {
  out.clear();
  if (!history.curves) return;
  std::array<std::array<float, 2>, kSwoopCurvePoints> normals{};
  // The oldest curves come first, so newer, brighter strips are drawn over them.
  for (std::int32_t k = history.count - 1; k >= 0; --k) {
    // Age k fades as f² with f = 1 − k/63. At k = 0, the half-width is 0.0075 and brightness 2.5;
    // at k = 31, about 0.0058 and 0.36. At k = 63 the curve is skipped.
    const float f = 1 - static_cast<float>(k) / 63;
    const float f2 = f * f;
    if (f2 <= 0) continue;
    // Age k sits k slots after the head, wrapped into the 64-slot ring.
    const auto slot = static_cast<std::size_t>((history.head + std::min(k, 63)) % 64);
    const SwoopCurve& curve = (*history.curves)[slot];
    const float halfWidth = 0.0045f + 0.003f * f2;
    const float brightness = f2 + 1.5f * f2 * f2;
    curveNormals(curve, normals);
    for (std::size_t s = 0; s + 1 < kSwoopCurvePoints; ++s) {
      // Each strip spans 85% of the palette along its length; older curves are shifted by 0.004
      // per step of age.
      std::array<float, 3> colour = swoopColour(0.004 * k + 0.85 * static_cast<double>(s) / 127 + hue);
      for (float& channel : colour) channel *= brightness;
      const std::array<std::pair<std::size_t, float>, 4> corners = {{{s, 1}, {s + 1, 1}, {s + 1, -1}, {s, -1}}};
      for (int corner : kQuadOrder) {
        const auto& [point, side] = corners[static_cast<std::size_t>(corner)];
        // Both corners at a point share its position and differ only by `side` (±1) times the
        // offset along its normal.
        out.push_back({curve[point], curve[kSwoopCurvePoints + point], side * halfWidth * normals[point][0],
                       side * halfWidth * normals[point][1], side, colour[0], colour[1], colour[2], f2});
      }
    }
  }
}

void buildSwoopSurface(const SwoopCurve& curve, float weight, double spin, std::array<float, 3> axis, float hue,
                       const SwoopTeapotFlight& teapot, std::vector<SwoopSurfaceVertex>& out) {
  out.clear();
  if (weight <= 0) return;
  // `weight` is the fraction of a turn swept: 0.5 gives 48 slices, half a revolution.
  std::size_t segments = static_cast<std::size_t>(std::floor(std::min(weight, 1.0f) * kTurnSegments));
  if (segments < 3) segments = 2;

  // The curve smoothed and its tangents.
  std::array<std::array<float, 2>, kSwoopCurvePoints> smooth{}, tangent{};
  constexpr std::size_t n = kSwoopCurvePoints;
  for (std::size_t axisIndex = 0; axisIndex < 2; ++axisIndex) {
    const float* p = curve.data() + axisIndex * n;
    for (std::size_t i = 0; i < n; ++i) {
      // A 1-2-1 smoothing along the curve; each end mixes 3:1 with its neighbour.
      smooth[i][axisIndex] = i == 0       ? 0.75f * p[0] + 0.25f * p[1]
                             : i == n - 1 ? 0.75f * p[n - 1] + 0.25f * p[n - 2]
                                          : 0.25f * p[i - 1] + 0.5f * p[i] + 0.25f * p[i + 1];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = i == 0 ? 0 : i - 1, to = std::min(i + 1, n - 1);
    tangent[i] = {smooth[to][0] - smooth[from][0], smooth[to][1] - smooth[from][1]};
  }

  const Matrix3 turn = rotation(axis, spin);
  // 97 entries, so slice j + 1 reaches index 96, which closes a full turn.
  std::array<float, 97> cosines{}, sines{};
  for (std::size_t j = 0; j <= kTurnSegments; ++j) {
    cosines[j] = static_cast<float>(std::cos(kTwoPi * static_cast<double>(j) / kTurnSegments));
    sines[j] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(j) / kTurnSegments));
  }
  const auto corner = [&](std::size_t i, std::size_t j, const std::array<float, 3>& colour) {
    const float c = cosines[j], s = sines[j];
    // The profile's x is the distance from the axis and its y the height, so the curve is swept
    // about the y axis.
    const Vec3 local{smooth[i][0] * c, smooth[i][1], smooth[i][0] * s};
    const float l = std::hypot(tangent[i][0], tangent[i][1]);
    // The profile normal (ty, −tx) is swung round with the slice; where the tangent vanishes, the
    // radial direction is used instead.
    const Vec3 normal = l > 1e-6f ? Vec3{tangent[i][1] * c / l, -tangent[i][0] / l, tangent[i][1] * s / l} : Vec3{c, 0, s};
    return SwoopSurfaceVertex{times(turn, local), times(turn, normal), colour};
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const std::array<float, 3> here = swoopColour(0.85 * static_cast<double>(i) / 127 + hue);
    const std::array<float, 3> next = swoopColour(0.85 * static_cast<double>(i + 1) / 127 + hue);
    for (std::size_t j = 0; j < segments; ++j) {
      // 127 rows × slices × 6 vertices; a full turn is 73152 vertices.
      addQuad(out, {corner(i, j, here), corner(i + 1, j, next), corner(i + 1, j + 1, next), corner(i, j + 1, here)});
    }
  }
  addTripod(out, turn);
  if (teapot.clock >= 0) addTeapot(out, teapot);
}

}  // namespace lum
