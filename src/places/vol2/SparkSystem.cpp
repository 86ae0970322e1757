/*
 * Simulates the Spark's net of 160 points. The constructor scatters homes in a 3.2 by 1.76 box,
 * relaxes them apart, links each to its six nearest, counts hops between every pair and lights
 * five points. Each frame, feed gathers hits and advance applies them: it wobbles the points,
 * lands due jumps (which may queue echoes), decays charge, fires due echoes, then bursts leaps on
 * a beat or kick and crawls on a hi-hat. launch moves charge from a source into a jump, and
 * writeSprites draws points and jumps; every random choice draws from state_.
 */
#include "places/vol2/SparkSystem.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "os/Random.h"
#include "places/common/PerlinNoise.h"
#include "places/vol2/Blackbody.h"

namespace lum {
namespace {

constexpr float kHalfWidth = 1.6f;
constexpr float kHalfHeight = 0.88f;
constexpr float kMostCharge = 1.6f;
constexpr float kCharged = 0.3f;   // a point holding this much can be a source
constexpr float kSilent = 0.004f;  // a peak below this is silence
constexpr double kFarAway = 1e9;

bool beatClockValid(double beats, double rate) { return rate > 0 && std::isfinite(beats); }

// Seconds to the next beat, held to [low, high].
double toNextBeat(double beats, double rate, double low, double high) {
  // Beats 3.75 at rate 2 give (4 - 3.75) / 2 = 0.125 s; at exactly 4.0 the gap is a whole beat,
  // 0.5 s, not zero.
  return std::clamp((std::floor(beats) + 1.0 - beats) / rate, low, high);
}

// Bad or negative strengths become 0, so a kick still registers against the -1 that means no kick.
float strengthOf(float value) { return std::isfinite(value) && value > 0 ? value : 0.0f; }

// Removes the element at `index` by moving the last one into its place.
template <typename T>
void dropAt(std::vector<T>& list, std::size_t index) {
  // Order is not kept; callers do not step their index after a drop, so the moved element is still
  // visited.
  list[index] = list.back();
  list.pop_back();
}

}  // namespace

// xorshift stays at zero forever from a zero state, so a zero seed is replaced.
SparkSystem::SparkSystem(std::uint32_t seed) : state_(seed != 0 ? seed : 2654435769u) {
  nodes_.resize(kNodes);
  scatter();
  for (int pass = 0; pass < 40; ++pass) relax();
  for (SparkNode& node : nodes_) {
    node.x = node.homeX;
    node.y = node.homeY;
  }
  // Links and hops come from homes, so they stay fixed while the wobble moves the drawn places.
  findNeighbours();
  countHops();
  // Two draws may hit the same point, leaving fewer than five lit.
  for (int lit = 0; lit < 5; ++lit) {
    SparkNode& node = nodes_[drawIndex(kNodes)];
    node.charge = 1;
    node.litAt = 0;
  }
}

float SparkSystem::draw() { return float(xorshift32(state_)) * 2.3283064e-10f; }

std::size_t SparkSystem::drawIndex(std::size_t count) {
  // The modulo keeps the index below count even if the product rounds up to count.
  return std::size_t(std::uint64_t(draw() * float(count)) % count);
}

void SparkSystem::scatter() {
  for (SparkNode& node : nodes_) {
    const float u1 = draw();
    const float u2 = draw();
    node.homeX = (2 * u1 - 1) * kHalfWidth;
    node.homeY = (2 * u2 - 1) * kHalfHeight;
  }
}

// One pass pushing every point away from those nearer than 0.22, in place, so later points see the moved ones.
void SparkSystem::relax() {
  constexpr float reach = 0.22f;
  for (std::size_t i = 0; i < kNodes; ++i) {
    float pushX = 0, pushY = 0;
    for (std::size_t j = 0; j < kNodes; ++j) {
      if (j == i) continue;
      const float vx = nodes_[i].homeX - nodes_[j].homeX;
      const float vy = nodes_[i].homeY - nodes_[j].homeY;
      const float d = std::sqrt(vx * vx + vy * vy);
      if (d > 1e-5f && d < reach) {
        // At d = 0.11, half the reach, push = 0.05 × 0.5 × 0.5 = 0.0125, falling to 0 at the
        // reach; coincident points are skipped because their direction is undefined.
        const float push = 0.05f * ((reach - d) / reach * 0.5f);
        pushX += vx / d * push;
        pushY += vy / d * push;
      }
    }
    nodes_[i].homeX = std::clamp(nodes_[i].homeX + pushX, -kHalfWidth, kHalfWidth);
    nodes_[i].homeY = std::clamp(nodes_[i].homeY + pushY, -kHalfHeight, kHalfHeight);
  }
}

void SparkSystem::findNeighbours() {
  neighbours_.assign(kNodes * 6, 0);
  for (std::size_t i = 0; i < kNodes; ++i) {
    float best[6];
    std::uint16_t which[6];
    std::size_t kept = 0;
    for (std::size_t j = 0; j < kNodes; ++j) {
      if (j == i) continue;
      const float dx = nodes_[j].homeX - nodes_[i].homeX;
      const float dy = nodes_[j].homeY - nodes_[i].homeY;
      const float d2 = dx * dx + dy * dy;
      // Keeps the six smallest squared distances sorted: once full, a candidate no nearer than the
      // sixth is skipped; otherwise it enters at the end, replacing the sixth when full, and
      // shifts forward past larger ones.
      if (kept == 6 && !(d2 < best[5])) continue;
      std::size_t at = std::min<std::size_t>(kept, 5);
      if (kept < 6) ++kept;
      while (at > 0 && d2 < best[at - 1]) {
        best[at] = best[at - 1];
        which[at] = which[at - 1];
        --at;
      }
      best[at] = d2;
      which[at] = std::uint16_t(j);
    }
    std::copy(which, which + 6, neighbours_.begin() + std::ptrdiff_t(i * 6));
  }
}

// Breadth-first walks over the links both ways, from every point.
void SparkSystem::countHops() {
  // Each nearest-six link is added both ways, so a point may have more than six links; duplicates
  // only repeat already-visited checks.
  std::vector<std::vector<std::uint16_t>> links(kNodes);
  for (std::size_t i = 0; i < kNodes; ++i) {
    for (std::size_t k = 0; k < 6; ++k) {
      const std::uint16_t t = neighbours_[i * 6 + k];
      links[i].push_back(t);
      links[t].push_back(std::uint16_t(i));
    }
  }
  hops_.assign(kNodes * kNodes, kUnreachable);
  std::deque<std::uint16_t> queue;
  for (std::size_t source = 0; source < kNodes; ++source) {
    std::uint8_t* row = &hops_[source * kNodes];
    row[source] = 0;
    queue.assign(1, std::uint16_t(source));
    while (!queue.empty()) {
      const std::uint16_t item = queue.front();
      queue.pop_front();
      for (const std::uint16_t next : links[item]) {
        if (row[next] != kUnreachable) continue;
        // Capping at 253 + 1 keeps counts at or below 254, so a reached point is never read as
        // kUnreachable.
        row[next] = std::uint8_t(std::min<int>(row[item], 253) + 1);
        queue.push_back(next);
      }
    }
  }
}

void SparkSystem::feed(const SparkHits& hits) {
  // Only the strongest kick and hat since the last advance are kept; -1 means none.
  if (hits.kick) kickMax_ = std::max(kickMax_, strengthOf(hits.kickStrength));
  if (hits.hat) hatMax_ = std::max(hatMax_, strengthOf(hits.hatStrength));
  struck_ = struck_ || hits.onset || hits.kick;
  peak_ = std::isfinite(hits.peak) ? hits.peak : 0.0f;
}

void SparkSystem::advance(float dt, double beats, double rate) {
  dt = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
  clock_ += dt;
  // quiet_ counts seconds of unbroken silence; one loud frame resets it, and below one second the
  // net counts as sounding.
  quiet_ = peak_ < kSilent ? quiet_ + dt : 0.0f;
  for (std::size_t i = 0; i < kNodes; ++i) {
    SparkNode& node = nodes_[i];
    // Point 0 uses noise lines g = 1 and h = 2, point 1 uses 3 and 4, so x and y of every point
    // wobble independently; only the first noise coordinate moves with time.
    const double g = double(2 * i + 1);
    const double h = g + 1;
    node.x = float(node.homeX + 0.045 * perlinNoise(13.71 * g + 0.08 * clock_, 4.19 * g, 7.33 * g));
    node.y = float(node.homeY + 0.045 * perlinNoise(13.71 * h + 0.08 * clock_, 4.19 * h, 7.33 * h));
  }
  // Each struck frame adds 0.125. At excitement 4 or more, busy saturates at 1 and charge decays
  // at 0.125 per second instead of 0.05.
  excitement_ *= std::exp(-0.125f * dt);
  if (struck_) excitement_ += 0.125f;
  const bool beatClock = beatClockValid(beats, rate);
  // Echoes from this frame's landings wait until the next beat (0.05 to 1 s), or 0.5 s without a
  // beat clock.
  const double echoDelay = beatClock ? toNextBeat(beats, rate, 0.05, 1.0) : 0.5;
  for (std::size_t i = 0; i < jumps_.size();) {
    if (clock_ >= jumps_[i].arrive) {
      land(jumps_[i], echoDelay);
      dropAt(jumps_, i);
    } else {
      ++i;
    }
  }
  const float busy = std::clamp(excitement_ * 0.25f, 0.0f, 1.0f);
  for (SparkNode& node : nodes_) {
    node.charge *= std::exp(-dt * (0.05f + 0.075f * busy));
    node.flash *= std::exp(-dt / 0.35f);
  }
  const bool sounding = quiet_ < 1;
  if (sounding) launchEchoes(beats, rate);
  // heldKick_ keeps the strongest kick since the last beat, setting the next beat's burst
  // strength.
  if (kickMax_ >= 0) heldKick_ = std::max(heldKick_, kickMax_);
  if (!beatClock) {
    if (kickMax_ >= 0) {
      heldKick_ = -1;
      if (sounding) burst(kickMax_, beats, rate);
    }
  } else {
    const double beat = std::floor(beats);
    // The first valid frame only records the beat; a burst needs the whole beat number to change
    // afterwards, with strength 0.5 if no kick came between.
    const bool crossed = beatSeen_ && beat != lastBeat_;
    float strength = 0;
    if (crossed) {
      strength = heldKick_ >= 0 ? heldKick_ : 0.5f;
      heldKick_ = -1;
    }
    lastBeat_ = beat;
    beatSeen_ = true;
    if (sounding && crossed) burst(strength, beats, rate);
  }
  if (sounding && hatMax_ >= 0) launch(kCrawl, hatMax_, beats, rate, -1, 0, -1);
  kickMax_ = -1;
  hatMax_ = -1;
  struck_ = false;
}

void SparkSystem::land(const SparkJump& jump, double echoDelay) {
  SparkNode& node = nodes_[jump.to];
  // A leap carrying 0.5 adds 0.9, capped at kMostCharge.
  node.charge = std::min(node.charge + 1.8f * jump.amount, kMostCharge);
  node.flash = 1;
  node.litAt = clock_;
  if (node.mark != 0) {
    node.mark = 0;
  } else if (400 * draw() < 1) {
    node.mark = 1;
  }
  // Jumps of generation 4 or more queue no echoes, and none are queued after a second of silence.
  if (jump.generation > 3 || quiet_ >= 1) return;
  std::uint8_t count = 0;
  if (jump.bright != 0) {
    count = 3;
  } else if (draw() < 0.25f) {
    count = 1;
  }
  if (count > 0) echoes_.push_back({jump.to, std::uint8_t(jump.generation + 1), count, clock_ + echoDelay});
}

void SparkSystem::launchEchoes(double beats, double rate) {
  for (std::size_t i = 0; i < echoes_.size();) {
    if (clock_ < echoes_[i].when) {
      ++i;
      continue;
    }
    const SparkEcho echo = echoes_[i];
    dropAt(echoes_, i);
    // One echo needs kCharged at the node and carries a derived amount. Three echoes each carry a
    // quarter of the node's current charge: from 1.2, three carry 0.3 and 0.3 stays.
    if (echo.count < 2) {
      launch(kLeap, 1, beats, rate, echo.node, echo.generation, -1);
    } else {
      const float amount = 0.75f * nodes_[echo.node].charge / float(echo.count);
      for (std::uint8_t n = 0; n < echo.count; ++n) launch(kLeap, 1, beats, rate, echo.node, echo.generation, amount);
    }
  }
}

void SparkSystem::burst(float strength, double beats, double rate) {
  const bool anyCharged =
      std::any_of(nodes_.begin(), nodes_.end(), [](const SparkNode& node) { return node.charge >= kCharged; });
  if (anyCharged) {
    // Below 1 gives 2 leaps, 1 to 2 gives 3, and 2 or more gives 4, each from its own drawn source
    // and each free to fail.
    const int leaps = 2 + (strength >= 1 ? 1 : 0) + (strength >= 2 ? 1 : 0);
    for (int n = 0; n < leaps; ++n) launch(kLeap, strength, beats, rate, -1, 0, -1);
    return;
  }
  // With nothing charged, a burst relights one random point instead, so a dark net restarts.
  SparkNode& node = nodes_[drawIndex(kNodes)];
  node.charge = 1;
  node.flash = 1;
  node.litAt = clock_;
  node.mark = 0;
}

// A charged point drawn in proportion to its charge; -1 when none holds enough.
std::int32_t SparkSystem::chargedSource() {
  float sum = 0;
  for (const SparkNode& node : nodes_)
    if (node.charge >= kCharged) sum += node.charge;
  if (!(sum > 0)) return -1;
  float target = sum * draw();
  std::int32_t chosen = -1;
  for (std::size_t i = 0; i < kNodes; ++i) {
    if (nodes_[i].charge < kCharged) continue;
    chosen = std::int32_t(i);
    target -= nodes_[i].charge;
    // Charges 0.5, 1.0 and 0.5 with draw 0.6 give target 1.2: minus 0.5 leaves 0.7, minus 1.0
    // leaves -0.3, so the second point is chosen.
    if (target <= 0) break;
  }
  return chosen;
}

bool SparkSystem::isDestination(std::size_t node) const {
  return std::any_of(jumps_.begin(), jumps_.end(), [&](const SparkJump& jump) { return jump.to == node; });
}

// The least charged neighbour not already being jumped to; the source itself when there is none.
std::int32_t SparkSystem::crawlTarget(std::size_t from) const {
  std::int32_t chosen = std::int32_t(from);
  float least = 1e9f;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::uint16_t candidate = neighbours_[from * 6 + k];
    if (isDestination(candidate)) continue;
    // Only a strictly smaller charge replaces the choice, so ties keep the nearer neighbour.
    if (nodes_[candidate].charge < least) {
      least = nodes_[candidate].charge;
      chosen = candidate;
    }
  }
  return chosen;
}

// A point two or three links away drawn with weight (1.05 - its charge)², so dark points are found first; -1
// when none can be reached.
std::int32_t SparkSystem::leapTarget(std::size_t from) {
  const auto weight = [&](std::size_t j) {
    const std::uint8_t h = hops(from, j);
    if ((h != 2 && h != 3) || isDestination(j)) return 0.0f;
    // Charge 0 weighs 1.1025 and charge 1 or more weighs 0.0025, about 441 times less.
    const float dark = 1.05f - std::min(nodes_[j].charge, 1.0f);
    return dark * dark;
  };
  float sum = 0;
  for (std::size_t j = 0; j < kNodes; ++j) sum += weight(j);
  if (!(sum > 0)) return -1;
  float target = sum * draw();
  std::int32_t chosen = -1;
  for (std::size_t j = 0; j < kNodes; ++j) {
    const float w = weight(j);
    if (w <= 0) continue;
    chosen = std::int32_t(j);
    target -= w;
    if (target <= 0) break;
  }
  return chosen;
}

bool SparkSystem::launch(std::uint8_t kind, float strength, double beats, double rate, std::int32_t from,
                         std::uint8_t generation, float amount) {
  if (jumps_.size() >= kMostJumps) return false;
  if (from >= 0) {
    if (std::size_t(from) >= kNodes) return false;
    const float held = nodes_[std::size_t(from)].charge;
    // A given amount must be positive and no more than the source holds; a derived amount needs
    // the source to hold kCharged.
    if (amount >= 0 ? !(amount > 0 && amount <= held) : held < kCharged) return false;
  } else {
    from = chargedSource();
    if (from < 0) return false;
  }
  const std::size_t source = std::size_t(from);
  const std::int32_t to = kind == kCrawl ? crawlTarget(source) : leapTarget(source);
  // crawlTarget gives back the source when every neighbour is already targeted, and the launch
  // ends here.
  if (to < 0 || to == from) return false;
  const float b = std::clamp(strength * 0.5f, 0.0f, 1.0f);
  // Strength 2 gives b = 1: a crawl carries 0.25 of the source's charge and a leap about 0.65;
  // strength 0 gives 0.12 and 0.35.
  if (amount < 0) amount = nodes_[source].charge * (kind == kCrawl ? 0.12f + 0.13f * b : 0.35f + 0.29999998f * b);
  SparkJump jump;
  jump.from = std::uint16_t(source);
  jump.to = std::uint16_t(to);
  jump.kind = kind;
  jump.generation = generation;
  jump.bright = draw() < 0.12f ? 1 : 0;
  jump.amount = amount;
  double duration = 1.0;
  if (kind == kCrawl) {
    duration = 0.2;
  } else if (beatClockValid(beats, rate)) {
    duration = toNextBeat(beats, rate, 0.2, 2.0);
  }
  jump.start = clock_;
  jump.arrive = clock_ + duration;
  jump.bend = (2 * draw() - 1) * 0.3f;
  // Charge leaves the source now but reaches the target only on landing.
  nodes_[source].charge -= amount;
  jumps_.push_back(jump);
  return true;
}

std::size_t SparkSystem::writeSprites(SparkSprite* out, std::size_t capacity, float aspect) const {
  if (out == nullptr) return 0;
  // Scales net x so the half-width 1.6 lands at 0.95 × aspect; a bad aspect uses 0.95 alone.
  const float xs = std::isfinite(aspect) && aspect > 0 ? aspect / kHalfWidth * 0.95f : 0.95f;
  std::size_t count = 0;
  for (const SparkNode& node : nodes_) {
    if (count >= capacity) return count;
    const float c = std::min(node.charge, kMostCharge);
    const float age = std::max(0.0f, float(clock_ - node.litAt));
    // 12000 K at a landing, about 5170 K after 4 s, cooling toward 1200 K.
    const BlackbodyRgb colour = blackbodyColour(1200.0f + 10800.0f * std::exp(-0.25f * age));
    const float glow = 0.05f + 2.2f * c;
    SparkSprite& sprite = out[count++];
    sprite.x = xs * node.x;
    sprite.y = node.y;
    sprite.size = (0.02f + 0.03f * c + 0.03f * node.flash) * (node.mark != 0 ? 1.35f : 1.0f);
    sprite.opacity = std::clamp(c, 0.0f, 1.0f);
    sprite.r = glow * colour.r;
    sprite.g = glow * colour.g;
    sprite.b = glow * colour.b;
    sprite.mark = node.mark != 0 ? 1.0f : 0.0f;
  }
  for (const SparkJump& jump : jumps_) {
    if (count >= capacity) return count;
    writeJump(jump, xs, out, capacity, count);
  }
  return count;
}

// A jump's hot head on its curve and the part of its cooling trail that lies behind the head.
void SparkSystem::writeJump(const SparkJump& jump, float xs, SparkSprite* out, std::size_t capacity,
                            std::size_t& count) const {
  const SparkNode& a = nodes_[jump.from];
  const SparkNode& b = nodes_[jump.to];
  const float p0x = xs * a.x, p0y = a.y;
  const float p1x = xs * b.x, p1y = b.y;
  // The control point sits off the chord's midpoint along its perpendicular, at bend times the
  // chord's length.
  const float kx = (p0x + p1x) / 2 - jump.bend * (p1y - p0y);
  const float ky = (p0y + p1y) / 2 + jump.bend * (p1x - p0x);
  const float t = float(std::clamp((clock_ - jump.start) / std::max(jump.arrive - jump.start, 0.001), 0.0, 1.0));
  const bool bright = jump.bright != 0;
  const float size = (jump.kind == kLeap ? 0.016f : 0.01f) * (bright ? 1.7f : 1.0f);
  const float hot = bright ? 16000.0f : 9000.0f;
  const float energy = 4 * jump.amount * (bright ? 1.5f : 1.0f);
  const auto place = [&](float s, SparkSprite& sprite) {
    const float u = 1 - s;
    sprite.x = u * u * p0x + 2 * s * u * kx + s * s * p1x;
    sprite.y = u * u * p0y + 2 * s * u * ky + s * s * p1y;
  };
  const auto write = [&](float s, float spriteSize, float opacity, float scale, float kelvin) {
    SparkSprite& sprite = out[count++];
    place(s, sprite);
    const BlackbodyRgb colour = blackbodyColour(kelvin);
    sprite.size = spriteSize;
    sprite.opacity = opacity;
    sprite.r = scale * colour.r;
    sprite.g = scale * colour.g;
    sprite.b = scale * colour.b;
    sprite.mark = 0;
  };
  write(t, size, 1, energy, hot);
  for (std::size_t j = 1; j <= kTrail; ++j) {
    if (count >= capacity) return;
    const float f = float(j) / float(kTrail);
    // Trail sprites step back up to 0.35 of the curve, fading as (1 - f)² and cooling toward 2500
    // K; they stop at the launch point, so a new jump has a short trail.
    const float s = t - 0.35f * f;
    if (s < 0) return;
    write(s, size * (1 - 0.5f * f), 0.3f, (1 - f) * (1 - f) * energy, hot + f * (2500.0f - hot));
  }
}

}  // namespace lum
