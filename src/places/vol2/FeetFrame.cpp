/*
 * Builds what the Dancing passes read each frame. prepare fills the uniform block with the fixed
 * camera, the clock and the gum spot and strand. It then turns each shoe pose, spats first and
 * then the band, up to kFeetMostInstances, into an instance with a model matrix. For each instance
 * it projects the eight corners of the kind's box, both to grow a pixel rectangle and to widen the
 * bounds seen from the light. The gum adds its own rectangle, overlapping rectangles are merged,
 * and fitLight turns the light bounds into the shadow map's matrix. light_ and inkRects_ are reset
 * by every prepare.
 */
#include "places/vol2/FeetFrame.h"

#include <algorithm>
#include <cmath>

#include "places/vol2/FeetShoeKinds.h"

namespace lum {
namespace {

using Matrix = std::array<double, 16>;  // four columns

constexpr double kFocal = 2.144507;  // the cotangent of half the 50-degree view
constexpr double kNearDepth = 0.05;
// Equal to uniforms_.eye; viewDepth measures along kForward from this point.
constexpr std::array<double, 3> kEye = {0, 0.55, 0};
constexpr std::array<double, 3> kForward = {0, -0.34195828, 0.9397151};
// Dot products with these three give a point's coordinates across the light (lx, ly) and along it
// (lz), both for the bounds and for fitLight's matrix.
constexpr std::array<double, 3> kLightRight = {0.7739573, 0, 0.6332377};
constexpr std::array<double, 3> kLightUp = {-0.4858195, 0.6414088, 0.5937795};
constexpr std::array<double, 3> kLightForward = {-0.4061643, -0.7671993, 0.4964231};
// Indexed by the clamped kind 0 to 7; these are the sole positions, in the shoe's units, about
// which heel and toe tip.
constexpr double kHeelPivot[] = {-0.084, -0.084, -0.076, -0.084, -0.086, -0.098, -0.082, -0.084};
constexpr double kToePivot[] = {0.19, 0.22, 0.19, 0.21, 0.19, 0.30, 0.19, 0.19};
// Texels across the shadow map; fitLight snaps the map's centre to side / kShadowTexels.
constexpr double kShadowTexels = 2048;

Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Column-major product a·b, so a point transformed by the result goes through b first and then a.
Matrix times(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      m[column * 4 + row] = sum;
    }
  }
  return m;
}

// Transforms a point taken with w = 1 and drops the fourth row.
std::array<double, 3> apply(const Matrix& m, double x, double y, double z) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// Turns about the line through (pivot, 0, 0) parallel to z, counter-clockwise seen from +z.
Matrix turnAbout(double pivot, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // The translation keeps (pivot, 0, 0) fixed: x = c·pivot + pivot − c·pivot = pivot and y =
  // s·pivot − s·pivot = 0.
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, pivot - c * pivot, -s * pivot, 0, 1};
}

Matrix shoeModel(const FeetShoePose& p, int kind) {
  const double c = std::cos(p.heading), s = std::sin(p.heading), k = p.scale;
  // Turns by heading about the vertical axis and scales by k, so the shoe's +x goes to (cos, 0,
  // sin)·k; then it moves to (x, height, depth).
  const Matrix place = {c * k, 0, s * k, 0, 0, k, 0, 0, -s * k, 0, c * k, 0, p.x, p.height, p.depth, 1};
  // Because times applies its right operand first, a model point is mirrored first, then
  // heel-tipped, then toe-tipped, and placed last.
  Matrix m = times(place, turnAbout(kToePivot[kind], -p.toeLift));
  m = times(m, turnAbout(kHeelPivot[kind], p.heelLift));
  // A nonzero left flips z, so one mesh serves both feet.
  if (p.left != 0) m = times(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
  return m;
}

// The fourth row of the view-projection, which is the distance along kForward from kEye:
// 0.34195828 · 0.55 gives the constant 0.1880771.
double viewDepth(const std::array<double, 3>& p) { return -0.3419583 * p[1] + 0.9397151 * p[2] + 0.1880771; }

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

// After each merge the scan starts again, so it ends only when no pair meets. The strict
// comparisons let rectangles that merely share an edge merge, e.g. {0,0,10,10} and {10,5,20,8}
// become {0,0,20,10}. Each merge removes one rectangle, so the loop ends.
void mergeInkRects(std::vector<FeetInkRect>& rects) {
  bool merged = true;
  while (merged && rects.size() >= 2) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
        const FeetInkRect& a = rects[i];
        const FeetInkRect& b = rects[j];
        if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) continue;
        rects[i] = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
    }
  }
}

// Adds 0.6 m and rounds up to a quarter metre, e.g. an extent of 1.3 gives ceil(7.6)/4 = 2.0, so
// small changes in extent leave the side and the texel size unchanged.
double feetShadowSide(double extent) { return std::ceil((extent + 0.6) * 4) / 4; }

FeetFrame::FeetFrame() {
  // Reserved at the cap that prepare enforces, with one more rectangle for the gum, so a frame
  // never grows these vectors.
  instances_.reserve(kFeetMostInstances);
  inkRects_.reserve(kFeetMostInstances + 1);
}

void FeetFrame::prepare(std::span<const FeetShoePose> spats, std::span<const FeetShoePose> band,
                        const FeetStrand& strand, double clock, std::uint32_t drawWidth, std::uint32_t drawHeight) {
  // max with 1 keeps a zero height from dividing by zero.
  const double aspect = static_cast<double>(drawWidth) / std::max(drawHeight, 1u);
  uniforms_ = FeetUniforms{};
  // Only the first entry depends on the aspect; the fourth row matches viewDepth, so the w the
  // shaders see is the depth used here.
  uniforms_.viewProjection = {static_cast<float>(kFocal / aspect), 0, 0, 0, 0, 2.0152256f, -0.3428153f,
                              -0.3419583f, 0, 0.7333319f, 0.9420703f, 0.9397151f, 0, -1.1083741f, 0.1384231f,
                              0.1880771f};
  uniforms_.eye = {0, 0.55f, 0};
  uniforms_.clock = static_cast<float>(clock);
  uniforms_.forward = {0, -0.34195828f, 0.9397151f};
  // For example, 1.5 at 1920 pixels wide and 3.0 at 3840; appendRect pads by it.
  uniforms_.pixelScale = static_cast<float>(drawWidth * 1.5 / 1920);
  uniforms_.drawWidth = drawWidth;
  uniforms_.drawHeight = drawHeight;
  uniforms_.ink = 2.4f;
  uniforms_.spotX = strand.spotX;
  uniforms_.spotDepth = strand.spotDepth;
  uniforms_.spotRadius = strand.spotRadius;
  uniforms_.spotShown = strand.spotShown ? 1.0f : 0.0f;
  // Otherwise strandTop and strandThickness stay zero, and a zero thickness is what addGum and
  // encodeScene read as no strand.
  if (strand.strandShown) {
    uniforms_.strandTop = {strand.topX, strand.topHeight, strand.topDepth};
    uniforms_.strandThickness = strand.thickness;
  }
  instances_.clear();
  inkRects_.clear();
  // Inverted bounds so the first corner sets them; if no corner is in front of the near depth they
  // stay inverted, and fitLight checks for that.
  light_ = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
  // Spats come first, so when the cap is reached it is band shoes that are left out.
  for (std::span<const FeetShoePose> poses : {spats, band}) {
    for (const FeetShoePose& pose : poses) {
      if (instances_.size() < kFeetMostInstances) addShoe(pose);
    }
  }
  addGum();
  mergeInkRects(inkRects_);
  // Runs after every shoe has widened light_.
  fitLight();
}

std::array<double, 2> FeetFrame::pixelOf(const std::array<double, 3>& p, double w) const {
  const double aspect = static_cast<double>(uniforms_.drawWidth) / std::max(uniforms_.drawHeight, 1u);
  // Clip x and y over w are mapped from [−1, 1] to pixels, with y flipped so it runs downward; a
  // point with x = 0 lands on the middle column.
  return {(kFocal / aspect * p[0] * 0.5 / w + 0.5) * uniforms_.drawWidth,
          (0.5 - (2.0152256 * p[1] + 0.7333319 * p[2] - 1.1083741) * 0.5 / w) * uniforms_.drawHeight};
}

void FeetFrame::addShoe(const FeetShoePose& pose) {
  // Clamped only for the table lookups; instance.kind keeps pose.kind as given.
  const int kind = std::clamp(pose.kind, 0, 7);
  const Matrix model = shoeModel(pose, kind);
  FeetInstance instance;
  std::transform(model.begin(), model.end(), instance.model.begin(), [](double v) { return static_cast<float>(v); });
  instance.colourA = pose.colourA;
  instance.kind = static_cast<float>(pose.kind);
  instance.colourB = pose.colourB;
  instance.scale = pose.scale;
  instance.colourC = pose.colourC;
  // The count before push_back, so the first shoe is 1.
  instance.number = static_cast<float>(instances_.size() + 1);
  instances_.push_back(instance);
  const VolumeShape& box = kFeetShoeKinds[static_cast<std::size_t>(kind)];
  Bounds bounds;
  // Bits 0, 1 and 2 of corner pick from or to on x, y and z, giving the box's eight corners.
  for (int corner = 0; corner < 8 && !bounds.whole; ++corner) {
    const std::array<double, 3> p = apply(model, (corner & 1) ? box.to[0] : box.from[0],
                                          (corner & 2) ? box.to[1] : box.from[1],
                                          (corner & 4) ? box.to[2] : box.from[2]);
    const double w = viewDepth(p);
    // A corner at or behind the near depth cannot be projected, so the shoe's rectangle becomes
    // the whole picture and the remaining corners are skipped.
    if (w <= kNearDepth) {
      bounds.whole = true;
      break;
    }
    bounds.extend(pixelOf(p, w));
    const double lx = dot(kLightRight, p), ly = dot(kLightUp, p), lz = dot(kLightForward, p);
    light_ = {std::min(light_[0], lx), std::max(light_[1], lx), std::min(light_[2], ly),
              std::max(light_[3], ly), std::min(light_[4], lz), std::max(light_[5], lz)};
  }
  appendRect(bounds);
}

void FeetFrame::addGum() {
  // No spot, no gum rectangle.
  if (uniforms_.spotShown <= 0.5f) return;
  const double r = uniforms_.spotRadius;
  // The gum's box reaches from the floor up to the strand's top while a strand is drawn, and is
  // flat otherwise.
  const double top = uniforms_.strandThickness > 0 ? uniforms_.strandTop[1] : 0.0;
  Bounds bounds;
  for (int corner = 0; corner < 8; ++corner) {
    const std::array<double, 3> p = {uniforms_.spotX + ((corner & 1) ? r : -r), (corner & 2) ? top : 0.0,
                                     uniforms_.spotDepth + ((corner & 4) ? r : -r)};
    const double w = viewDepth(p);
    // Unlike a shoe, a gum corner behind the near depth is only skipped.
    if (w <= kNearDepth) continue;
    bounds.extend(pixelOf(p, w));
  }
  if (!bounds.empty()) appendRect(bounds);
}

void FeetFrame::appendRect(const Bounds& b) {
  const double width = uniforms_.drawWidth, height = uniforms_.drawHeight;
  if (b.whole) {
    inkRects_.push_back({0, 0, uniforms_.drawWidth, uniforms_.drawHeight});
    return;
  }
  if (b.empty()) return;
  // For example, pixelScale 1.5 gives 4 pixels, so bounds 100.3 to 200.7 become columns 96 to 205.
  const double pad = std::ceil(uniforms_.pixelScale) + 2;
  const auto x0 = static_cast<std::uint32_t>(std::clamp(std::floor(b.x0 - pad), 0.0, width));
  const auto y0 = static_cast<std::uint32_t>(std::clamp(std::floor(b.y0 - pad), 0.0, height));
  const auto x1 = static_cast<std::uint32_t>(std::clamp(std::ceil(b.x1 + pad), 0.0, width));
  const auto y1 = static_cast<std::uint32_t>(std::clamp(std::ceil(b.y1 + pad), 0.0, height));
  // A rectangle wholly outside the picture clamps to nothing and is dropped.
  if (x1 > x0 && y1 > y0) inkRects_.push_back({x0, y0, x1, y1});
}


void FeetFrame::fitLight() {
  Matrix m = identity();
  if (instances_.empty() || light_[0] > light_[1]) {
    m[14] = 2;  // everything beyond the shadow map's depth: nothing is shadowed
  } else {
    // A square map sized by the larger of the two across extents.
    const double side = feetShadowSide(std::max(light_[1] - light_[0], light_[3] - light_[2]));
    const double texel = side / kShadowTexels;
    // Snapping the centre to whole texels means the map moves by whole texels as the shoes move.
    const double cx = std::round((light_[0] + light_[1]) / 2 / texel) * texel;
    const double cy = std::round((light_[2] + light_[3]) / 2 / texel) * texel;
    // Depth runs from 0.3 before the nearest corner to 1 beyond the farthest; e.g. lz 1.0 to 1.5
    // gives nearest 0.7, range 1.8, and lz 1.0 maps to 0.1667.
    const double nearest = light_[4] - 0.3;
    const double range = light_[5] + 1 - nearest;
    for (int axis = 0; axis < 3; ++axis) {
      // Across the light, x' = 2(lx − cx)/side, which is within [−1, 1] for points within half a
      // side of the centre; along it, z' = (lz − nearest)/range.
      m[axis * 4 + 0] = 2 * kLightRight[axis] / side;
      m[axis * 4 + 1] = 2 * kLightUp[axis] / side;
      m[axis * 4 + 2] = kLightForward[axis] / range;
      m[axis * 4 + 3] = 0;
    }
    m[12] = -2 * cx / side;
    m[13] = -2 * cy / side;
    m[14] = -nearest / range;
    m[15] = 1;
  }
  std::transform(m.begin(), m.end(), uniforms_.light.begin(), [](double v) { return static_cast<float>(v); });
}

}  // namespace lum
