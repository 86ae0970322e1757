/*
 * Each step smooths eight group levels and a fast and slow bass follower with factors drawn from
 * the frame time. It then picks the group rising most and decides whether the answer is the bass,
 * a group or nothing. stepGroups and stepBass must run before the choice, which reads the best_
 * and rose_ they set.
 */
#include "places/common/BandRiseFollower.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kSlowSeconds = 0.45;
constexpr double kFastSeconds = 0.025;
constexpr double kBassGap = 0.12;  // the shortest time between two bass answers, and a kick's hold on the bass
constexpr double kCap = 60;
constexpr double kAudible = 0.004;

// A band counts only when it is finite and above 0.
double counted(float value) { return std::isfinite(value) && value > 0 ? double(value) : 0.0; }

double sumOf(std::span<const float> bands, std::size_t start, std::size_t end) {
  double sum = 0;
  for (std::size_t i = start; i < end; ++i) sum += counted(bands[i]);
  return sum;
}

}  // namespace

std::int32_t BandRiseFollower::step(std::span<const float> bands, bool onset, bool kick, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return kNone;
  // Steps are capped at 0.1 s, so one long frame moves the followers no further than a tenth of a
  // second would.
  const double d = std::min(dt, 0.1);
  // These are one-pole smoothing factors. At 1/60 s the slow one is about 0.036 and the fast one
  // about 0.49.
  const double slow = 1 - std::exp(-d / kSlowSeconds);
  const double fast = 1 - std::exp(-d / kFastSeconds);
  stepGroups(bands, slow);
  stepBass(bands, slow, fast);
  sinceKick_ = kick ? 0.0 : std::min(kCap, sinceKick_ + d);
  sinceBass_ = std::min(kCap, sinceBass_ + d);

  std::int32_t candidate = kNone;
  if (kick) {
    candidate = kBass;
  } else if (onset) {
    // Group 0 answers as the bass. If no group rose, best_ is -1 and the onset answers nothing.
    candidate = best_ == 0 ? kBass : best_;
  }
  // A bass rise caught on its own counts only when no kick came within the last 0.12 s, so a
  // kick's own rise is not answered twice.
  const bool bass = candidate == kBass || (rose_ && candidate == kNone && sinceKick_ > kBassGap);
  if (!bass) return candidate;
  // A bass answer within 0.12 s of the last one becomes nothing, not a group.
  if (sinceBass_ <= kBassGap) return kNone;
  sinceBass_ = 0;
  return kBass;
}

void BandRiseFollower::stepGroups(std::span<const float> bands, double slow) {
  const std::size_t n = bands.size();
  double mean = 0;
  for (double level : levels_) mean += 0.125 * level;
  double bestScore = 0;
  best_ = kNone;
  for (int j = 0; j < 8; ++j) {
    double g = 0;
    if (n > 0) {
      // Group j spans bands n·j/8 up to n·(j+1)/8 and is widened to at least one band. With 4
      // bands, groups 0 and 1 both read band 0.
      const std::size_t start = std::min(n * j / 8, n - 1);
      const std::size_t end = std::max(n * (j + 1) / 8, start + 1);
      g = sumOf(bands, start, end) / double(end - start);
    }
    // Higher groups weigh more: group 0 by 1 and group 7 by 1 + 49/7 = 8.
    const double weight = 1 + double(j * j) / 7;
    // The rise is measured against the mean of all levels plus the group's own, and the group must
    // also be audible to win.
    const double score = weight * (g - levels_[j]) / (mean + levels_[j] + kAudible);
    if (score > bestScore && g > kAudible) {
      bestScore = score;
      best_ = j;
    }
    levels_[j] += slow * (g - levels_[j]);
  }
}

void BandRiseFollower::stepBass(std::span<const float> bands, double slow, double fast) {
  const std::size_t n = bands.size();
  // The bass is the lowest quarter of the bands, with at least one band.
  const std::size_t width = std::max<std::size_t>(n / 4, 1);
  double q = n == 0 ? 0.0 : sumOf(bands, 0, std::min(width, n)) / double(width);
  rose_ = false;
  if (!std::isfinite(q)) return;
  q = std::max(q, 0.0);
  bassFast_ += fast * (q - bassFast_);
  if (bassUp_) {
    peak_ = std::max(peak_, bassFast_);
    // A rise ends when the fast level falls under 60% of its peak. A new one needs 1.6 times the
    // trough since then and half the slow level, so one swell is reported once.
    if (bassFast_ < 0.6 * peak_) {
      bassUp_ = false;
      trough_ = bassFast_;
    }
  } else {
    trough_ = std::min(trough_, bassFast_);
    if (bassFast_ > kAudible && bassFast_ > 1.6 * trough_ && bassFast_ > 0.5 * bassSlow_) {
      bassUp_ = true;
      peak_ = bassFast_;
      rose_ = true;
    }
  }
  bassSlow_ += slow * (q - bassSlow_);
}

}  // namespace lum
