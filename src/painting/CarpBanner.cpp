/*
 * Simulates each banner as a grid of points by Verlet integration. In each substep, two flutter
 * phases advance, free points are pushed by wind pressure, weight and flutter, the top row and
 * left column are pinned back to rest, and eight passes of distance constraints follow. The
 * previous array carries each point's velocity, so points and previous must be set together, as
 * restingBanner does. packCarpBanner turns the points into picture coordinates plus facings for
 * the shader.
 */
#include "painting/CarpBanner.h"

#include <algorithm>
#include <cmath>

#include "painting/CarpWind.h"

namespace lum {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kColumnStep = 0.047f;
constexpr float kRowStep = 0.10285715f;
constexpr double kLongest = 0.05;
constexpr double kSubstep = 1.0 / 240.0;
constexpr int kPasses = 8;

// Row-major index, with row 0 the top.
int at(int row, int column) { return row * kBannerColumns + column; }
// The top row (the rod) and the left column (the pole) are pinned.
bool held(int row, int column) { return row == 0 || column == 0; }

BannerPoint minus(const BannerPoint& a, const BannerPoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
BannerPoint cross(const BannerPoint& a, const BannerPoint& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const BannerPoint& a, const BannerPoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float norm(const BannerPoint& a) { return std::sqrt(dot(a, a)); }

// The cloth's unnormalised normal at a point from its neighbours across the rows and the columns.
BannerPoint crossing(const CarpBanner& b, int row, int column, int firstRow, int firstColumn) {
  // Central differences whose neighbours are clamped at the grid's edges.
  const int r0 = std::max(firstRow, row - 1), r1 = std::min(kBannerRows - 1, row + 1);
  const int c0 = std::max(firstColumn, column - 1), c1 = std::min(kBannerColumns - 1, column + 1);
  return cross(minus(b.points[at(r1, column)], b.points[at(r0, column)]),
               minus(b.points[at(row, c1)], b.points[at(row, c0)]));
}

BannerPoint facingNormal(const CarpBanner& b, int row, int column) {
  BannerPoint n = crossing(b, row, column, 0, 0);
  const float length = norm(n);
  // A degenerate normal falls back to facing the viewer.
  if (length <= 1e-9f) return {0.0f, 0.0f, 1.0f};
  n = {n[0] / length, n[1] / length, n[2] / length};
  // Turning the normal toward +z makes the pressure's sign independent of the triangle winding.
  if (n[2] < 0) n = {-n[0], -n[1], -n[2]};
  return n;
}

// Moves one free point by the wind's pressure on its face, its weight and the flutter; points are moved in
// order, each seeing its neighbours as they already are.
void pushPoint(CarpBanner& b, int row, int column, float h, const BannerPoint& wind, float strength) {
  const int i = at(row, column);
  // f runs from 0 at the top row to 1 at row 7, and across runs from 0 at the pole to 1 at column
  // 4.
  const float f = static_cast<float>(row) / 7.0f;
  const float across = static_cast<float>(column) / 4.0f;
  const BannerPoint n = facingNormal(b, row, column);
  const BannerPoint v = {(b.points[i][0] - b.previous[i][0]) / h, (b.points[i][1] - b.previous[i][1]) / h,
                         (b.points[i][2] - b.previous[i][2]) / h};
  // The wind relative to the point, along its normal; p is that value squared with its sign kept.
  const float e = dot(n, minus(wind, v));
  const float p = e * std::fabs(e) * 6.0f;
  const float flutter = across * (0.6f * f + 0.4f) * strength *
                        (std::sin(1.3f * f + 5.6548667f * across - b.phase1) +
                         0.5f * std::sin(3.7699115f * f - b.phase2));
  // The -1.6 in y is the weight, and the flutter acts only along z.
  const BannerPoint a{n[0] * p, n[1] * p - 1.6f, n[2] * p + flutter};
  const BannerPoint point = b.points[i];
  // Verlet step: the point keeps 0.99 of its last move as damping, plus the push times h squared.
  for (int k = 0; k < 3; ++k) b.points[i][k] = point[k] + 0.99f * (point[k] - b.previous[i][k]) + a[k] * h * h;
  b.previous[i] = point;
}

void push(CarpBanner& b, float h, float d) {
  // The wind blows toward -x, with a z part that swings with phase2.
  const BannerPoint wind{-d, 0.0f, 0.35f * d * std::sin(b.phase2)};
  const float strength = 1.2f * d * d;
  // The loops start at 1, so pinned points are never pushed.
  for (int row = 1; row < kBannerRows; ++row) {
    for (int column = 1; column < kBannerColumns; ++column) pushPoint(b, row, column, h, wind, strength);
  }
}

void holdEdges(CarpBanner& b) {
  for (int row = 0; row < kBannerRows; ++row) {
    for (int column = 0; column < kBannerColumns; ++column) {
      // Only points are reset here, not previous; pushPoint never moves pinned points anyway.
      if (held(row, column)) b.points[at(row, column)] = bannerRestPoint(row, column);
    }
  }
}

void keep(CarpBanner& b, int r1, int c1, int r2, int c2, float rest, float strength) {
  BannerPoint& p = b.points[at(r1, c1)];
  BannerPoint& q = b.points[at(r2, c2)];
  // A pinned end has weight 0, so only the free end moves; when both ends are pinned, nothing
  // moves.
  const float w1 = held(r1, c1) ? 0.0f : 1.0f, w2 = held(r2, c2) ? 0.0f : 1.0f;
  const BannerPoint d = minus(q, p);
  const float length = norm(d);
  if (length <= 1e-6f || w1 + w2 <= 0) return;
  // For a length of 0.06, a rest length of 0.047, both ends free and strength 1, k is about 0.108.
  // Each end moves 0.108 of d, closing the 0.013 gap.
  const float k = strength * (length - rest) / ((w1 + w2) * length);
  for (int i = 0; i < 3; ++i) {
    p[i] += w1 * k * d[i];
    q[i] -= w2 * k * d[i];
  }
}

void constrainPoint(CarpBanner& b, int row, int column) {
  // Stiff links go right and down with a diagonal link, and weak links skip one point; the last
  // row has no row below it.
  if (column < kBannerColumns - 1) keep(b, row, column, row, column + 1, kColumnStep, 1.0f);
  if (row == kBannerRows - 1) {
    // column+2 stays inside the 5 columns only for columns up to 2; likewise row+2 stays inside
    // for rows up to 5.
    if (column <= 2) keep(b, row, column, row, column + 2, 2 * kColumnStep, 0.08f);
    return;
  }
  keep(b, row, column, row + 1, column, kRowStep, 1.0f);
  if (column < kBannerColumns - 1) keep(b, row, column, row + 1, column + 1, 0.11308666f, 0.6f);
  if (column <= 2) keep(b, row, column, row, column + 2, 2 * kColumnStep, 0.08f);
  if (row <= 5) keep(b, row, column, row + 2, column, 2 * kRowStep, 0.08f);
}

void constrain(CarpBanner& b) {
  // The passes work in place, so each link sees the moves made before it.
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int row = 0; row < kBannerRows; ++row) {
      for (int column = 0; column < kBannerColumns; ++column) constrainPoint(b, row, column);
    }
  }
}

}  // namespace

BannerPoint bannerRestPoint(int row, int column) {
  // Columns step toward -x from just beside the pole, and rows step down from 1.
  return {-0.012f - kColumnStep * static_cast<float>(column), 1.0f - kRowStep * static_cast<float>(row), 0.0f};
}

CarpBanner restingBanner() {
  CarpBanner b;
  for (int row = 0; row < kBannerRows; ++row) {
    for (int column = 0; column < kBannerColumns; ++column) b.points[at(row, column)] = bannerRestPoint(row, column);
  }
  // previous equals points, so the banner starts with zero velocity.
  b.previous = b.points;
  return b;
}

int bannerSubsteps(double dt) {
  // dt 0.02 gives 4.8, so 5 substeps; dt 1 is cut to 0.05, so 12. The 1e-9 keeps an exact multiple
  // such as 1/60 at 4 rather than 5.
  const double t = std::min(dt, kLongest);
  return std::max(1, static_cast<int>(std::ceil(t / kSubstep - 1e-9)));
}

void stepCarpBanner(CarpBanner& banner, const CarpBannerPole& pole, float baseWind,
                    const std::array<CarpGust, 4>& gusts, double dt) {
  // The negated test also rejects a NaN dt.
  if (!(dt > 0) || !std::isfinite(baseWind)) return;
  const int n = bannerSubsteps(dt);
  // Time beyond 0.05 s is dropped, not made up later.
  const float h = static_cast<float>(std::min(dt, kLongest) / n);
  for (int s = 0; s < n; ++s) {
    const float w = std::clamp(carpWindAt(pole.x, baseWind, gusts), 0.0f, 1.0f);
    // fmod keeps both phases in 0 to 2π, so float precision does not drift as they grow.
    banner.phase1 = std::fmod(banner.phase1 + h * kTwoPi * (1.6f * w + 0.5f), kTwoPi);
    banner.phase2 = std::fmod(banner.phase2 + h * kTwoPi * (0.55f * w + 0.23f), kTwoPi);
    push(banner, h, 1.8f * w);
    holdEdges(banner);
    constrain(banner);
  }
}

float bannerFacing(const CarpBanner& banner, int row, int column) {
  // The clamps always give two different rows and columns, even at the edges: row 0 uses rows 0
  // and 1, and row 7 uses rows 6 and 7.
  const int r0 = std::clamp(row - 1, 0, kBannerRows - 2), c0 = std::clamp(column - 1, 0, kBannerColumns - 2);
  const int r1 = std::clamp(row + 1, 1, kBannerRows - 1), c1 = std::clamp(column + 1, 1, kBannerColumns - 1);
  const BannerPoint n = cross(minus(banner.points[at(r1, column)], banner.points[at(r0, column)]),
                              minus(banner.points[at(row, c1)], banner.points[at(row, c0)]));
  const float length = norm(n);
  // Returns the normal's z share, |n_z|/|n|; a degenerate normal counts as facing.
  return length <= 1e-9f ? 1.0f : std::min(1.0f, std::fabs(n[2]) / length);
}

void packCarpBanner(std::span<float, kBannerRecordBytes / 4> destination, const CarpBannerPole& pole,
                    const CarpBanner& banner) {
  destination[0] = pole.x;
  destination[1] = pole.y;
  destination[2] = pole.scale;
  destination[3] = pole.fourth;
  for (int row = 0; row < kBannerRows; ++row) {
    for (int column = 0; column < kBannerColumns; ++column) {
      const int i = at(row, column);
      // Each point is scaled by the pole's scale and offset by its position; z is dropped.
      destination[4 + i] = pole.x + pole.scale * banner.points[i][0];
      destination[4 + kBannerPoints + i] = pole.y + pole.scale * banner.points[i][1];
      destination[4 + 2 * kBannerPoints + i] = bannerFacing(banner, row, column);
    }
  }
}

}  // namespace lum
