// A struck faller's shards: cells of the cut gem around the strike point, flying off, tumbling, falling and
// bouncing off the walkers for seven seconds at most.
#include <algorithm>
#include <cmath>

#include "places/vol2/CatchWorld.h"

namespace lum {
namespace {

constexpr float kStrikeY = -0.83581024f;  // just above the culet, where the gem is struck
constexpr float kEyeNear = 6.67375f;      // 0.6 short of the camera

// A zero vector is left unchanged.
void normalise(float v[3]) {
  const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0)
    for (int a = 0; a < 3; ++a) v[a] /= l;
}

// `v` turned by `angle` about the unit `axis`, right-handed.
void turn(float v[3], const float axis[3], float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float along = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
  const float across[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                           axis[0] * v[1] - axis[1] * v[0]};
  // Rodrigues' rotation formula: v cos + (axis × v) sin + axis (axis · v)(1 − cos).
  for (int a = 0; a < 3; ++a) v[a] = v[a] * c + across[a] * s + axis[a] * along * (1 - c);
}

}  // namespace

// Seeds 20 to 40 points in a unit gem around the strike point. Each direction comes from rejection
// in the unit ball, at distance 2·u4^2.2 from the strike, which biases points toward it. Points
// outside the gem are dropped, with at most 30 tries per wanted point.
void CatchWorld::shatter(const CatchGem& faller, const CatchGem& darkGem) {
  const int wanted = 20 + int(std::floor(21 * draw()));
  std::vector<GemPoint> points;
  for (int attempt = 0; attempt < 30 * wanted && int(points.size()) < wanted; ++attempt) {
    const float u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw();
    const float v[3] = {2 * u1 - 1, 2 * u2 - 1, 2 * u3 - 1};
    const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (l2 < 1e-4f || l2 > 1) continue;
    const float reach = 2 * std::pow(u4, 2.2f) / std::sqrt(l2);
    const GemPoint point{v[0] * reach, kStrikeY + v[1] * reach, v[2] * reach};
    if (insideGem(point[0], point[1], point[2])) points.push_back(point);
  }
  const std::size_t cut = cutShardCells(points.data(), points.size(), cells_.data(), cells_.size());
  if (cut == 0) return;
  // The oldest shards are dropped first to make room. The loop below still stops at kMostShards if
  // this strike alone cuts more.
  if (shards_.size() + cut > kMostShards) {
    const std::size_t dropped = std::min(shards_.size(), shards_.size() + cut - kMostShards);
    shards_.erase(shards_.begin(), shards_.begin() + std::ptrdiff_t(dropped));
  }
  const float h = viewHalfHeight(faller.z);
  // q maps the faller's height in the view, from 10% to 92% up, onto 0..1, and e smooths it. Low
  // shards get refraction 1.52 and no dispersion, high ones 2.417 and 0.028.
  const float q = std::clamp(((h + faller.y) / (2 * h) - 0.1f) / 0.82f, 0.0f, 1.0f);
  const float e = q * q * (3 - 2 * q);
  const float refraction = 2.417f - 0.897f * (1 - e);
  const float dispersion = 0.028f * e;
  // Only a dark gem rising faster than the faller adds force. A closing speed of 2 gives 1.7 times
  // the speed and 1.5 times the spin.
  const float struck = std::max(0.0f, darkGem.vy - faller.vy);
  const float speedFactor = 0.8f + 0.45f * struck;
  const float spinFactor = 1 + 0.25f * struck;
  const float ca = std::cos(faller.spinAngle), sa = std::sin(faller.spinAngle);
  const float r = faller.radius;
  for (std::size_t c = 0; c < cut && shards_.size() < kMostShards; ++c) {
    const ShardCell& cell = cells_[c];
    CatchShard shard;
    const float X = r * cell.centre[0], Y = r * cell.centre[1], Z = r * cell.centre[2];
    // The cell's centre is scaled by the radius and turned about y by the faller's spin angle to
    // place it in the world.
    const float offset[3] = {ca * X - sa * Z, Y, sa * X + ca * Z};
    shard.x = faller.x + offset[0];
    shard.y = faller.y + offset[1];
    shard.z = faller.z + offset[2];
    // Each shard flies away from the strike point; one sitting on that point goes straight up.
    float away[3] = {offset[0], offset[1] - kStrikeY * r, offset[2]};
    const float j = std::sqrt(away[0] * away[0] + away[1] * away[1] + away[2] * away[2]);
    if (j < 1e-5f) {
      away[0] = 0;
      away[1] = 1;
      away[2] = 0;
    } else {
      for (float& a : away) a /= j;
    }
    // Smaller cells fly faster: (0.35 / radius)^0.35, clamped to 0.5..2.5, gives 1 for radius
    // 0.35. A random factor of 0.6..1.4 then varies it.
    const float speed = std::clamp(std::pow(0.35f / std::max(0.05f, cell.radius), 0.35f), 0.5f, 2.5f) *
                        (0.6f + 0.8f * draw()) * speedFactor;
    const float w = draw();
    shard.vx = faller.vx + 0.5f * darkGem.vx + speed * away[0];
    // Shards keep the faller's velocity and half the dark gem's, plus a lift of 1.2 and a random
    // push in z.
    shard.vy = faller.vy + 0.5f * darkGem.vy + speed * away[1] + 1.2f;
    shard.vz = faller.vz + 0.5f * darkGem.vz + speed * away[2] + 0.6f * speed * (2 * w - 1);
    const float rows[3][3] = {{ca, 0, sa}, {0, 1, 0}, {-sa, 0, ca}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &shard.orientation[0][0]);
    float axis[3] = {0, 1, 0};
    // A random spin axis by rejection in the unit ball, keeping y if all 30 tries fail.
    for (int attempt = 0; attempt < 30; ++attempt) {
      const float v[3] = {2 * draw() - 1, 2 * draw() - 1, 2 * draw() - 1};
      const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      if (l2 < 1e-4f || l2 > 1) continue;
      std::copy(v, v + 3, axis);
      normalise(axis);
      break;
    }
    const float spin = (2 + 7 * draw()) * spinFactor;
    for (int a = 0; a < 3; ++a) shard.spin[a] = axis[a] * spin;
    shard.size = r * cell.radius;
    shard.refraction = refraction;
    shard.dispersion = dispersion;
    shard.planeCount = cell.faceCount;
    for (int f = 0; f < cell.faceCount; ++f) {
      std::copy(cell.planes[f], cell.planes[f] + 3, shard.planes[f]);
      // Only each plane's offset is scaled by the radius; its first three components are copied
      // unchanged.
      shard.planes[f][3] = cell.planes[f][3] * r;
    }
    shards_.push_back(shard);
  }
}

// Each axis loses speed to a drag of 0.3 a second. Gravity of 2.6 is applied to y before the drag.
void CatchWorld::moveShards(float dt) {
  const float g = std::exp(-0.3f * dt);
  for (CatchShard& shard : shards_) {
    shard.age += dt;
    shard.vx *= g;
    shard.x += dt * shard.vx;
    shard.vy = g * (shard.vy - 2.6f * dt);
    shard.y += dt * shard.vy;
    shard.vz *= g;
    shard.z += dt * shard.vz;
    const float rate =
        std::sqrt(shard.spin[0] * shard.spin[0] + shard.spin[1] * shard.spin[1] + shard.spin[2] * shard.spin[2]);
    if (rate > 1e-6f) {
      const float axis[3] = {shard.spin[0] / rate, shard.spin[1] / rate, shard.spin[2] / rate};
      float* first = shard.orientation[0];
      float* second = shard.orientation[1];
      turn(first, axis, rate * dt);
      turn(second, axis, rate * dt);
      // After turning, the first two rows are made orthonormal again and the third becomes their
      // cross product, so rounding drift never builds up.
      normalise(first);
      const float along = first[0] * second[0] + first[1] * second[1] + first[2] * second[2];
      for (int a = 0; a < 3; ++a) second[a] -= along * first[a];
      normalise(second);
      float* third = shard.orientation[2];
      third[0] = first[1] * second[2] - first[2] * second[1];
      third[1] = first[2] * second[0] - first[0] * second[2];
      third[2] = first[0] * second[1] - first[1] * second[0];
    }
    for (const CatchGem& walker : gems_) {
      // Walkers too far off in depth are skipped. A touching shard is pushed out along the normal,
      // and if it is closing on the walker it rebounds at 0.4 of its relative normal speed (s −
      // 1.4s).
      if (!walker.walker() || std::fabs(shard.z - walker.z) > 1.06f * walker.radius + shard.size) continue;
      const GemTouch touch = gemsTouch(walker.x, walker.y, walker.radius, shard.x, shard.y, shard.size, true);
      if (!touch.touching) continue;
      shard.x += touch.nx * touch.depth;
      shard.y += touch.ny * touch.depth;
      const float s = touch.nx * (shard.vx - walker.vx) + touch.ny * (shard.vy - walker.vy);
      if (s < 0) {
        shard.vx += touch.nx * (-1.4f * s);
        shard.vy += touch.ny * (-1.4f * s);
      }
    }
  }
  const float reach = std::sqrt(1 + (0.36397f * aspect_) * (0.36397f * aspect_));
  // A shard is removed after 7 seconds, once past the near limit, or once wholly below or beside
  // the view at its depth.
  std::erase_if(shards_, [&](const CatchShard& shard) {
    const float h = viewHalfHeight(shard.z);
    return shard.age > 7 || shard.z > kEyeNear || shard.y < -1.0641778f * shard.size - h ||
           std::fabs(shard.x) > reach * shard.size + aspect_ * h;
  });
}

}  // namespace lum
