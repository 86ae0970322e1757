/*
 * Turns each frame's hearing into the geese's motion. GeeseHeard::compose reduces a Hearing to
 * finite timing values, an RMS loudness and four band levels. GeeseWorld::step smooths those
 * levels and builds an urge that launches skeins. It sends section changes to reshaping, takeoff
 * and leader rotation, then advances skeins, birds, rings, reeds and wind in a fixed order. Skeins
 * hold indices into the shared bird pool, and GeesePath gives each route a polyline with
 * cumulative arc length that position and tangent sample by distance flown.
 */
#include "places/vol8/GeeseWorld.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180;

// Replaces NaN or infinite values with 0, so dt, beats and rate stay usable further down the
// frame.
double finiteOr0(double value) { return std::isfinite(value) ? value : 0; }

// 5 × the mean of the positive finite levels of [from, to), clamped to [0, 1]; 0 for an empty range.
float bandMean(const float* levels, std::size_t from, std::size_t to) {
  if (to <= from) return 0;
  // Non-positive or non-finite levels add nothing but still count in the divisor. For example,
  // {0.1, 0.02, NaN} over [0, 3) gives 5 × 0.12 / 3 = 0.2.
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (std::isfinite(levels[i]) && levels[i] > 0) sum += levels[i];
  }
  return std::clamp(static_cast<float>(5 * sum / static_cast<double>(to - from)), 0.0f, 1.0f);
}

GeeseVector add(GeeseVector a, GeeseVector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GeeseVector sub(GeeseVector a, GeeseVector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GeeseVector scale(GeeseVector a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float norm(GeeseVector a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Eases toward the target with time constant tau: fast when rising, slow when falling.
float follow(float value, float target, float dt, float rising, float falling) {
  // The time constant is chosen by direction. With dt = 1/60 and tau = 0.05, exp(−0.333) ≈ 0.717,
  // so a jump from 0 to 1 reaches about 0.283 after one frame.
  const float tau = value < target ? rising : falling;
  return target + (value - target) * std::exp(-dt / tau);
}

}  // namespace

// Input is not clamped, so t outside [0, 1] extrapolates past the ends.
float geeseSmoothstep(float t) { return t * t * (3 - 2 * t); }

// Insertion sort that shifts larger depths right. The strict > stops at equal depths, which keeps
// equal entries in their original order.
void sortNearestFirst(std::span<std::pair<float, int>> candidates) {
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const std::pair<float, int> moving = candidates[i];
    std::size_t j = i;
    for (; j > 0 && candidates[j - 1].first > moving.first; --j) candidates[j] = candidates[j - 1];
    candidates[j] = moving;
  }
}

float geeseWrap(float angle) {
  const float turn = 2 * kPi;
  // Maps into [−π, π). For example, 4 gives floor((4 + π) / 2π) = 1, so 4 − 2π ≈ −2.283.
  return angle - turn * std::floor((angle + kPi) / turn);
}

std::int32_t geeseRank(std::int32_t member, std::int32_t split) {
  // With split 3, member 5 is rank 2, the second bird back on the right arm.
  return member <= split ? member : member - split;
}

GeeseVector geeseSlot(std::int32_t member, std::int32_t split, float open) {
  // Member 0 is the leader and sits at zero offset.
  if (member == 0) return {};
  const auto n = static_cast<float>(geeseRank(member, split));
  const float side = member <= split ? -1.0f : 1.0f;
  // With split 3 and open 1, member 5 (rank 2) lands at (2.2, 0.24, 3.5) and member 2 at (−2.2,
  // 0.24, 3.5).
  return {open * (side * 1.1f * n), open * (0.12f * n), open * (1.75f * n)};
}

GeeseHeard GeeseHeard::compose(const Hearing& hearing) {
  GeeseHeard heard;
  heard.dt = finiteOr0(hearing.dt);
  heard.beats = finiteOr0(hearing.beats);
  heard.rate = finiteOr0(hearing.rate);
  heard.onset = hearing.onset;
  heard.kick = hearing.kick;
  heard.section = hearing.section;
  heard.paused = hearing.paused;
  // A non-positive or non-finite aspect falls back to 1.6.
  heard.aspect = hearing.aspect > 0 && std::isfinite(hearing.aspect) ? hearing.aspect : 1.6f;
  // Loudness uses at most the newest 2048 samples. Non-finite samples add nothing to the sum but
  // still count in the divisor.
  const std::size_t count = std::min<std::size_t>(hearing.wave.size(), 2048);
  if (count > 0) {
    const std::span<const float> newest = hearing.wave.last(count);
    double squares = 0;
    for (float sample : newest) {
      if (std::isfinite(sample)) squares += static_cast<double>(sample) * sample;
    }
    heard.loudness = std::clamp(static_cast<float>(3 * std::sqrt(squares / static_cast<double>(count))), 0.0f, 1.0f);
  }
  const std::size_t n = hearing.bands ? hearing.bandCount : 0;
  if (n > 0) {
    const float nf = static_cast<float>(n);
    // Band edges fall at 12%, 30% and 55% of the band count. With 64 bands, b1 = 7, b2 = 19 and b3
    // = 35. With a single band all three are 0, so only high is non-zero.
    const auto b1 = static_cast<std::size_t>(std::floor(0.12f * nf));
    const auto b2 = static_cast<std::size_t>(std::floor(0.3f * nf));
    const auto b3 = static_cast<std::size_t>(std::floor(0.55f * nf));
    heard.bass = bandMean(hearing.bands, 0, std::min(b1, n));
    heard.lowMid = bandMean(hearing.bands, b1, std::min(b2, n));
    heard.mid = bandMean(hearing.bands, b2, std::min(b3, n));
    heard.high = bandMean(hearing.bands, b3, n);
  }
  return heard;
}

void GeesePath::clear() {
  points = {};
  arc = {};
  pointCount = 0;
}

void GeesePath::append(GeeseVector point) {
  // Once kPoints points are stored, further points are dropped without notice.
  if (pointCount > kPoints - 1) return;
  const auto i = static_cast<std::size_t>(pointCount);
  // arc[i] is the running length along the polyline, with arc[0] = 0.
  arc[i] = i == 0 ? 0 : arc[i - 1] + norm(sub(point, points[i - 1]));
  points[i] = point;
  ++pointCount;
}

GeeseVector GeesePath::position(float s) const {
  const int n = pointCount;
  if (n == 0) return {};
  if (n == 1) return points[0];
  // Picks the first segment whose end arc reaches s, and falls back to the last segment. With arcs
  // 0, 10, 20 and s = 15, g = 1 and t = 0.5.
  int g = n - 2;
  if (s <= 0) {
    g = 0;
  } else {
    for (int i = 0; i <= n - 3; ++i) {
      if (s <= arc[static_cast<std::size_t>(i + 1)]) {
        g = i;
        break;
      }
    }
  }
  const auto gi = static_cast<std::size_t>(g);
  // t is not clamped, so s before 0 or past the end extrapolates along the first or last segment.
  // The 1e-4 floor avoids dividing by zero when two points coincide.
  const float t = (s - arc[gi]) / std::max(arc[gi + 1] - arc[gi], 1e-4f);
  return add(points[gi], scale(sub(points[gi + 1], points[gi]), t));
}

GeeseVector GeesePath::tangent(float s) const {
  // Central difference over ±1 m of arc. A degenerate result falls back to straight ahead along
  // −z.
  const GeeseVector d = sub(position(s + 1), position(s - 1));
  const float l = norm(d);
  if (l <= 1e-6f) return {0, 0, -1};
  return scale(d, 1 / l);
}

bool GeesePath::flyable(float a, float b) const {
  // Walks a forward in 1 m steps while a + 2 < b, comparing the tangents 2 m apart. An empty span
  // returns true.
  for (float c = a + 2; c < b; a += 1, c = a + 2) {
    const GeeseVector t1 = tangent(a), t2 = tangent(a + 2);
    const float flat1 = std::hypot(t1.x, t1.z), flat2 = std::hypot(t2.x, t2.z);
    // Rejects a descent steeper than 0.364 m per horizontal metre.
    if (-t1.y > 0.364f * flat1) return false;
    // Rejects turns that are too sharp. With level tangents (flat 1 each), the heading may change
    // at most 2 / 25 = 0.08 rad over the 2 m.
    if (25 * std::fabs(geeseWrap(std::atan2(t2.z, t2.x) - std::atan2(t1.z, t1.x))) > flat1 + flat2) return false;
  }
  return true;
}

GeeseVector GeeseBird::shownOffset() const {
  const float m = geeseSmoothstep(slotBlend);
  // The sine bump is 0 at blend 0 and 1 and peaks at 0.5. At blend 0.5 with swingSide 1, the
  // offset gains 1.4 sideways and 0.5 up.
  const float sw = std::sin(kPi * std::clamp(slotBlend, 0.0f, 1.0f));
  return {slotFrom.x + (slotTo.x - slotFrom.x) * m + 1.4f * swingSide * sw,
          slotFrom.y + (slotTo.y - slotFrom.y) * m + 0.5f * std::fabs(swingSide) * sw,
          slotFrom.z + (slotTo.z - slotFrom.z) * m};
}

GeeseWorld::GeeseWorld(std::uint32_t seed) {
  // A zero seed is replaced by 15, so rng never starts at 0.
  rng = seed != 0 ? seed : 15;
  // Heading, wave and shader-seed draws come from this separate local state. They therefore don't
  // shift the sequence that rng gives to the reeds and later launches.
  std::uint32_t local = rng ^ 0x3A7E5u;
  for (GeeseSkein& skein : skeins) {
    skein.speed = 10;
    skein.cruise = 10;
    skein.touchdown = 1e9f;
  }
  const std::vector<ReedPlace> placement = placeReeds(seed ^ 0x5EEDu);
  reeds.reserve(placement.size());
  for (const ReedPlace& place : placement) {
    GeeseReed reed;
    reed.angle = place.lean;
    reed.rest = place.lean;
    // Frequency is 0.45–1.05, raised by 1.4× for reeds shorter than 1.4. Response is 0.7–1.3.
    reed.freq = (0.45f + 0.59999996f * draw()) * (place.height < 1.4f ? 1.4f : 1.0f);
    reed.response = 0.7f + 0.59999996f * draw();
    reed.phase = draw();
    reeds.push_back(reed);
  }
  heading = 2.3915927f + 0.3f * (2 * geeseDraw(local) - 1);
  for (int i = 0; i < kWaves; ++i) {
    GeeseWave& wave = waves[static_cast<std::size_t>(i)];
    // Wavelength grows geometrically: i = 3 gives about 0.34 m (short) and i = 4 about 0.55 m.
    // Waves 0–3 are therefore short and spread ±0.7 rad around the heading, while the rest spread
    // ±0.45 rad.
    const float wavelength = 0.08f * std::pow(1.62f, static_cast<float>(i));
    wave.isShort = wavelength < 0.4f;
    const float direction = heading + (2 * geeseDraw(local) - 1) * (wave.isShort ? 0.7f : 0.45f);
    wave.cosDir = std::cos(direction);
    wave.sinDir = std::sin(direction);
    wave.k = 2 * kPi / wavelength;
    // Dispersion has a gravity term 9.81·k plus a k³ term that matters only for the shortest
    // waves.
    wave.omega = std::sqrt(9.81f * wave.k + 7.3e-5f * wave.k * wave.k * wave.k);
    wave.phase = 2 * kPi * geeseDraw(local);
    // Base amplitude falls from 0.06 at i = 0 to 0.022 at i = 9, then is scaled by 0.8–1.2.
    wave.amp = (0.06f - 0.038f * static_cast<float>(i) / 9) * (0.8f + 0.400000036f * geeseDraw(local));
  }
  shaderSeeds[0] = 40 * geeseDraw(local);
  shaderSeeds[1] = 900 * geeseDraw(local);
}

std::int32_t GeeseWorld::freeBird() const {
  // Returns the lowest free index, or −1 when every bird is in use.
  for (int i = 0; i < kBirds; ++i) {
    if (!birds[static_cast<std::size_t>(i)].inUse) return i;
  }
  return -1;
}

std::int32_t GeeseWorld::birdsInUse() const {
  return static_cast<std::int32_t>(std::count_if(birds.begin(), birds.end(), [](const GeeseBird& b) { return b.inUse; }));
}

std::int32_t GeeseWorld::birdsOnWater() const {
  return static_cast<std::int32_t>(
      std::count_if(birds.begin(), birds.end(), [](const GeeseBird& b) { return b.inUse && b.onWater; }));
}

void GeeseWorld::addRing(float x, float z, float strength) {
  GeeseRing* weakest = nullptr;
  float weakestStrength = 0;
  // A free slot is taken at once. Otherwise the ring with the least decayed strength is replaced,
  // but only if it is weaker than the new ring. For example, strength 1 at age 5 decays to about
  // 0.37 and loses to a new 0.5. Otherwise the new ring is dropped.
  for (GeeseRing& ring : rings) {
    if (ring.strength <= 0) {
      ring = {x, z, 0, strength};
      return;
    }
    const float decayed = ring.strength * std::exp(-ring.age / 5);
    if (!weakest || decayed < weakestStrength) {
      weakest = &ring;
      weakestStrength = decayed;
    }
  }
  if (weakest && weakestStrength < strength) *weakest = {x, z, 0, strength};
}

void GeeseWorld::step(const GeeseHeard& heard) {
  if (heard.paused) return;
  // dt is clamped to [0, 0.1]. Written as !(dt > 0), the check also rejects NaN. A paused or
  // zero-dt frame changes nothing, not even aspect.
  const float dt = static_cast<float>(std::clamp(heard.dt, 0.0, 0.1));
  if (!(dt > 0)) return;
  if (std::isfinite(heard.aspect) && heard.aspect > 0.1f) aspect = std::clamp(heard.aspect, 0.25f, 4.0f);
  if (std::isfinite(heard.beats)) {
    // When beats jump back by more than half a beat, the landing mark and every skein's stateBeats
    // shift by the same jump. Beat differences measured from them therefore stay as they were.
    if (heard.beats < lastBeats - 0.5) {
      const double jump = heard.beats - lastBeats;
      lastLandingBeats += jump;
      for (GeeseSkein& skein : skeins) skein.stateBeats += jump;
    }
    lastBeats = heard.beats;
  }
  // Smoothing runs first because feelUrge and the speed targets read the smoothed loudness and
  // mid. Section handlers run before the skeins advance.
  smooth(heard, dt);
  feelUrge(heard, dt);
  if (heard.kick) kickLanding();
  if (heard.section == 3 || heard.section == 4) reshapeSkeins();
  if (heard.section == 2) takeOff();
  if (heard.section == 1) rotateLeaders();
  // Any section change adds 0.55 to the flash, capped at 1.
  if (heard.section != 0) sectionFlash = std::min(sectionFlash + 0.55f, 1.0f);
  advanceSkeins(dt);
  swim(dt);
  keepApart(dt);
  flyAndBeat(dt, heard.rate);
  ageRings(dt);
  swayReeds(dt);
  blowWind(dt);
  drift += dt * (0.0006f + 0.004f * loudness);
}

void GeeseWorld::smooth(const GeeseHeard& heard, float dt) {
  // Non-finite targets count as 0. Levels rise within about 0.05 s and fall over 0.9 s, and high
  // is slower both ways.
  const auto target = [](float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; };
  loudness = follow(loudness, target(heard.loudness), dt, 0.05f, 0.9f);
  bass = follow(bass, target(heard.bass), dt, 0.05f, 0.9f);
  lowMid = follow(lowMid, target(heard.lowMid), dt, 0.05f, 0.9f);
  mid = follow(mid, target(heard.mid), dt, 0.05f, 0.9f);
  high = follow(high, target(heard.high), dt, 0.15f, 1.5f);
}

void GeeseWorld::feelUrge(const GeeseHeard& heard, float dt) {
  const float l = loudness;
  // Above 0.04 loudness, urge grows: an onset adds 0.3·l + 0.14, a kick adds 0.05, and it climbs
  // 0.07·l per second. At l = 0.5 an onset adds 0.29. When quieter, urge drains at 0.2 per second.
  if (l > 0.04f) {
    if (heard.onset) urge += 0.3f * l + 0.14f;
    urge = urge + (heard.kick ? 0.05f : 0.0f) + 0.07f * dt * l;
  } else {
    urge = std::max(urge - 0.2f * dt, 0.0f);
  }
  if (l >= 0.04f && urge >= 1) {
    // Takeoff (state 6) counts as flying here; only landing and floating skeins are excluded.
    const auto flying = std::count_if(skeins.begin(), skeins.end(), [](const GeeseSkein& s) {
      return s.inUse && s.state != 4 && s.state != 5;
    });
    // At l = 0.5 the limit is 3 + 2 = 5, and it never exceeds 6.
    const int limit = std::min(3 + static_cast<int>(std::floor(4 * l)), 6);
    // Urge resets only on a successful launch. Otherwise the 1.5 cap below keeps it ready.
    if (flying < limit && launchSkein()) urge = 0;
  }
  urge = std::min(urge, 1.5f);
}

bool GeeseWorld::launchSkein() {
  const auto slot = std::find_if(skeins.begin(), skeins.end(), [](const GeeseSkein& s) { return !s.inUse; });
  if (slot == skeins.end()) return false;
  // 6–11 birds. This draw happens even when the launch then fails for lack of birds.
  const int count = 6 + static_cast<int>(std::floor(6 * draw()));
  if (kBirds - birdsInUse() < count) return false;
  GeeseSkein& skein = *slot;
  skein = GeeseSkein{};
  skein.speed = 10;
  skein.cruise = 10;
  skein.touchdown = 1e9f;
  skein.inUse = true;
  skein.birdCount = count;
  // For an even count the extra arm member goes left or right with equal chance. For example,
  // count 8 gives split 3 or 4.
  skein.split = (count - 1) / 2 + (draw() >= 0.5f ? (count - 1) % 2 : 0);
  skein.stateBeats = lastBeats;
  const float t = 0.3f + 0.15f * loudness;
  const float u = draw();
  // At loudness 0, routes 2, 3, 1 and 0 come up 30%, 25%, 23% and 22% of the time. Louder music
  // shifts more to route 2.
  skein.state = u < t ? 2 : u < t + 0.25f ? 3 : u < t + 0.48f ? 1 : 0;
  planRoute(skein);
  const auto skeinIndex = static_cast<std::int32_t>(slot - skeins.begin());
  for (int i = 0; i < count; ++i) {
    // Cannot be −1: the check above left at least count free birds.
    const std::int32_t index = freeBird();
    GeeseBird& bird = birds[static_cast<std::size_t>(index)];
    bird = GeeseBird{};
    bird.inUse = true;
    bird.skein = skeinIndex;
    bird.flapRate = 0.965f + 0.07f * draw();
    bird.phaseOffset = 0.06f * (2 * draw() - 1);
    bird.size = 0.92f + 0.15f * draw();
    bird.seed = draw();
    bird.wingPhase = draw();
    bird.jitterSide = 0.6f * (2 * draw() - 1);
    bird.jitterAhead = 0.7f * (2 * draw() - 1);
    skein.members[static_cast<std::size_t>(i)] = index;
    // From and to are the same slot, so a new bird starts without a swing.
    bird.slotFrom = bird.slotTo = geeseSlot(i, skein.split);
  }
  return true;
}

void GeeseWorld::planRoute(GeeseSkein& skein) {
  const float w = halfWidth();
  GeeseVector start, end;
  float cruise = 10;
  switch (skein.state) {
    case 2: {
      const float a = 45 + 30 * draw(), c = 10 + 6 * draw();
      const float e1 = (6 + 5 * draw()) * kDegree, e2 = (10 + 7 * draw()) * kDegree;
      // Ends sit just beyond the view edge at their depth (w·depth plus a margin), at height
      // depth·tan(elevation) + 1.6. This places them at that elevation angle as seen from the
      // camera.
      start = {w * a + 14, a * std::tan(e1) + 1.6f, -a};
      end = {-(w * c + 14), c * std::tan(e2) + 1.6f, -c};
      cruise = 7;
      break;
    }
    case 3: {
      const float r = 170 + 80 * draw(), x0 = 2 + 14 * draw(), y0 = 7 + 4 * draw(), z0 = 6 + 8 * draw();
      const float e = (5 + 5 * draw()) * kDegree;
      // Starts near the camera, at positive z, and flies away to the far left.
      start = {x0, y0, z0};
      end = {-(w * r + 20), r * std::tan(e) + 1.6f, -r};
      cruise = 8.5f;
      break;
    }
    case 1: {
      const float r = 170 + 80 * draw(), d = 22 + 18 * draw();
      const float e1 = (6 + 5 * draw()) * kDegree, e2 = (10 + 6 * draw()) * kDegree;
      start = {w * r + 20, r * std::tan(e1) + 1.6f, -r};
      end = {-(w * d + 20), d * std::tan(e2) + 1.6f, -d};
      cruise = 11;
      break;
    }
    default: {
      // The pow skews depth toward the near end of 45–245. j tilts the route so start and end
      // depths differ by up to ±18%.
      const float h = 45 + 200 * std::pow(draw(), 1.6f);
      const float g = 5 + 15 * draw();
      const float g2 = g + 3 * (2 * draw() - 1);
      const float j = 0.18f * (2 * draw() - 1) * h;
      const float hs = h + j, he = h - j;
      start = {w * hs + 20, hs * std::tan(g * kDegree) + 1.6f, -hs};
      end = {-(w * he + 20), he * std::tan(std::clamp(g2, 3.0f, 18.0f) * kDegree) + 1.6f, -he};
      // Cruise runs from about 8.7 at h = 45 to about 11.7 at h = 245.
      cruise = (0.8f + 0.0015f * h) * 10;
      break;
    }
  }
  skein.cruise = cruise;
  skein.path.clear();
  const float wiggle = 1 + 1.5f * draw();
  const float phi = 6.28f * draw();
  // 25 segments, plus a wiggle that min(y / 20, 1) damps for low routes. The final point 26 m
  // beyond the end lets the skein fly on past it.
  for (int i = 0; i <= 24; ++i) {
    const float f = static_cast<float>(i) / 24;
    GeeseVector p = add(start, scale(sub(end, start), f));
    p.y = p.y + wiggle * std::sin(phi + 5 * f) * std::min(p.y / 20, 1.0f);
    skein.path.append(p);
  }
  const GeeseVector along = sub(end, start);
  const float l = norm(along);
  skein.path.append(l > 1e-6f ? add(end, scale(along, 26 / l)) : add(end, {0, 0, -26}));
  skein.distance = 0;
  skein.speed = cruise;
  skein.touchdown = 1e9f;
}

void GeeseWorld::advanceSkeins(float dt) {
  // Each frame closes this fraction of the gap between speed and its target.
  const float k = std::min(1.5f * dt, 1.0f);
  const float w = halfWidth();
  for (GeeseSkein& skein : skeins) {
    if (!skein.inUse) continue;
    const std::span<const std::int32_t> members(skein.members.data(), static_cast<std::size_t>(skein.birdCount));
    const auto allCommitted = [&] {
      return std::all_of(members.begin(), members.end(), [&](std::int32_t m) {
        const GeeseBird& b = birds[static_cast<std::size_t>(m)];
        return !b.inUse || b.committed;
      });
    };
    // Taking-off skeins (state 6) neither change speed nor move along here.
    if (skein.state != 6) {
      float target = 0.12f * (0.3f + mid);
      // While any member is still uncommitted, landing keeps at least 7.5 m/s. On the water the
      // target is a slow drift set by mid.
      if (skein.state == 4 && !allCommitted()) target = std::max(0.85f * skein.cruise, 7.5f);
      if (skein.state <= 3) target = skein.cruise * (0.82f + 0.35f * loudness);
      skein.speed += k * (target - skein.speed);
      skein.distance += dt * skein.speed;
    }
    if (skein.state == 4) {
      // Birds no longer in use count as committed and as done.
      const bool done = allCommitted() && std::all_of(members.begin(), members.end(), [&](std::int32_t m) {
        const GeeseBird& b = birds[static_cast<std::size_t>(m)];
        return !b.inUse || b.ownDistance >= b.runEnd - 0.01f;
      });
      if (!done) continue;
      skein.state = 5;
      skein.stateBeats = lastBeats;
      // The sentinel is replaced only if a member is in use. Distance then jumps to the furthest
      // bird's shown position.
      float furthest = -1e30f;
      for (std::int32_t m : members) {
        const GeeseBird& b = birds[static_cast<std::size_t>(m)];
        if (b.inUse) furthest = std::max(furthest, b.ownDistance + b.shownOffset().z);
      }
      if (furthest > -1e8f) skein.distance = furthest;
      for (std::int32_t m : members) {
        GeeseBird& b = birds[static_cast<std::size_t>(m)];
        if (!b.inUse) continue;
        // Records each bird's gap to the new shared distance.
        b.waterLag = skein.distance - b.shownOffset().z - b.ownDistance;
        b.committed = false;
      }
      skein.speed = 0.12f * (0.3f + mid);
      continue;
    }
    if (skein.state == 5) {
      const GeeseVector p = skein.position(skein.distance);
      // −p.z is the depth, so the skein ends once it drifts 40 m past the left edge at that depth.
      if (p.x < -(40 + w * (-p.z))) endSkein(skein);
      continue;
    }
    // Flying and taking-off skeins end 5 m past the last point of their path.
    const float last = skein.path.pointCount > 0 ? skein.path.arc[static_cast<std::size_t>(skein.path.pointCount - 1)] : 0;
    if (skein.distance > last + 5) endSkein(skein);
  }
}

void GeeseWorld::endSkein(GeeseSkein& skein) {
  // Frees every member bird along with the skein.
  for (int i = 0; i < skein.birdCount; ++i) birds[static_cast<std::size_t>(skein.members[static_cast<std::size_t>(i)])].inUse = false;
  skein.inUse = false;
}

void GeeseWorld::ageRings(float dt) {
  for (GeeseRing& ring : rings) {
    // Free rings are not aged. A ring expires after 15 s.
    if (ring.strength <= 0) continue;
    ring.age += dt;
    if (ring.age > 15) ring = {};
  }
}

bool GeeseWorld::restsOnWater(const GeeseSkein& skein, const GeeseBird& bird) const {
  // A bird rests when its skein floats, or when the skein is landing and this bird has committed
  // and reached its run end.
  return skein.state == 5 || (skein.state == 4 && bird.committed && bird.ownDistance >= bird.runEnd - 0.01f);
}

std::int32_t GeeseWorld::earliestOnWater() const {
  std::int32_t chosen = -1;
  for (int i = 0; i < kSkeins; ++i) {
    const GeeseSkein& skein = skeins[static_cast<std::size_t>(i)];
    // Skips stateBeats at 1e300 or above. Ties keep the lower index, and −1 means no skein is
    // floating.
    if (!skein.inUse || skein.state != 5 || skein.stateBeats >= 1e300) continue;
    if (chosen < 0 || skein.stateBeats < skeins[static_cast<std::size_t>(chosen)].stateBeats) chosen = i;
  }
  return chosen;
}

}  // namespace lum
