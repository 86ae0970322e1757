/*
 * Simulates the banner cloth as Verlet points. hang sets every point at rest, and step runs two
 * half steps of blow (wind and gravity) and constrain (distance pulls, with the top row pinned
 * back to the rope). fill copies the points into the block the shader reads. now_ and before_ hold
 * the current and previous positions, whose difference is each point's velocity.
 */
#include "places/vol3/cheese/FortressBanner.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kSpan = 50.0f;
constexpr float kRowGap = 1.6f;
constexpr int kPasses = 4;

}  // namespace

FortressVec FortressBanner::ropePoint(int column, FortressVec offset, float slack) const {
  const float t = float(column) / float(kColumns - 1);
  // The rope spans x -25 to 25 at height 66 and z 168; the sag 12 x slack x t(1 - t) peaks
  // mid-rope, 3 below the ends at slack 1.
  return {kSpan * t - 25 + offset.x, 66 + offset.y - 12 * slack * t * (1 - t), 168 + offset.z};
}

void FortressBanner::hang(FortressVec offset, float slack) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      FortressVec p = ropePoint(column, offset, slack);
      p.y -= kRowGap * float(row);
      now_[std::size_t(row * kColumns + column)] = p;
    }
  }
  // Equal previous positions give every point zero velocity.
  before_ = now_;
}

void FortressBanner::blow(float w, float still, float c) {
  // The wind fades to nothing as still reaches 1, while gravity stays.
  const float e = 1 - still;
  for (std::size_t i = 0; i < now_.size(); ++i) {
    FortressVec& p = now_[i];
    const FortressVec q = before_[i];
    const float gust = e * (0.6f + 0.4f * std::sin(1.3f * w + 0.15f * p.x) + 0.25f * std::sin(3.1f * w + 0.4f * p.x + p.y));
    const FortressVec a{1.2f * gust, 1.5f * e * std::sin(2.2f * w + 0.3f * p.x) - 9.81f, -4.5f * gust};
    const FortressVec old = p;
    // Verlet step: the last move damped by 0.985, plus the acceleration scaled by c squared.
    p.x += 0.985f * (p.x - q.x) + 6 * c * c * a.x;
    p.y += 0.985f * (p.y - q.y) + 6 * c * c * a.y;
    p.z += 0.985f * (p.z - q.z) + 6 * c * c * a.z;
    before_[i] = old;
  }
}

void FortressBanner::pull(std::size_t a, std::size_t b, float rest, bool aPinned) {
  FortressVec& p = now_[a];
  FortressVec& q = now_[b];
  const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d < 0.00001f) return;
  // Each end moves half the error; a pinned end stays put and its partner takes all of it.
  const float share = 0.5f * (d - rest) / d;
  const float own = aPinned ? 0.0f : share, other = aPinned ? 2 * share : share;
  p.x += own * dx;
  p.y += own * dy;
  p.z += own * dz;
  q.x -= other * dx;
  q.y -= other * dy;
  q.z -= other * dz;
}

void FortressBanner::constrain(FortressVec offset, float slack) {
  const float across = kSpan / float(kColumns - 1);
  for (int pass = 0; pass < kPasses; ++pass) {
    // Row 0 skips horizontal pulls because it is reset to the rope after each pass; the last row,
    // left out of this loop, gets its horizontal pulls below.
    for (int row = 0; row < kRows - 1; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const std::size_t here = std::size_t(row * kColumns + column);
        if (row > 0 && column < kColumns - 1) pull(here, here + 1, across, false);
        pull(here, here + kColumns, kRowGap, row == 0);
      }
    }
    for (int column = 0; column < kColumns - 1; ++column) {
      const std::size_t here = std::size_t((kRows - 1) * kColumns + column);
      pull(here, here + 1, across, false);
    }
    for (int column = 0; column < kColumns; ++column) now_[std::size_t(column)] = ropePoint(column, offset, slack);
  }
}

bool FortressBanner::step(double time, double dt, FortressVec offset, float slack) {
  if (dt <= 0) return false;
  // Frames longer than 1/30 s are cut to it, so c is at most 1/60.
  const float c = float(std::min(dt, 1.0 / 30)) / 2;
  for (int half = 0; half < 2; ++half) {
    blow(float(time) + c * float(half), slack, c);
    constrain(offset, slack);
  }
  stepped_ = true;
  return true;
}

void FortressBanner::fill(FortressCloth& cloth, float aspect, float labelAspect) const {
  cloth.aspect = aspect;
  cloth.labelAspect = labelAspect;
  cloth.one = 1;
  cloth.zero = 0;
  for (std::size_t i = 0; i < now_.size(); ++i) cloth.points[i] = {now_[i].x, now_[i].y, now_[i].z, 1};
}

}  // namespace lum
