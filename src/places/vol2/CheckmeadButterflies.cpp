/*
 * Keeps a small flock of butterflies near the Checkmead camera and writes their poses for a
 * kernel. Each advance flattens the camera into a View, and each butterfly then listens to its
 * slice of the band levels, runs its state machine (Wander, Approach, Perched, Dance) and moves.
 * After that the three per-beat flap masks are refreshed, pairs may start a dance on a new whole
 * beat, and every butterfly is posed. Butterflies 2k and 2k+1 form pair k: they share a colour and
 * dance together. Each pose keeps the previous one beside it for the kernel.
 */
#include "places/vol2/CheckmeadButterflies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/common/PerlinNoise.h"

namespace lum {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// One colour-chart index per pair, read with i / 2.
constexpr std::uint8_t kPairPatches[8] = {14, 6, 15, 10, 5, 17, 12, 16};

// Hashes a 32-bit value so that neighbouring indices give unrelated seeds.
std::uint32_t mix3(std::uint32_t x) {
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x9c2d0d6fu;
  x ^= x >> 15;
  return x * 0x846ca68bu;
}

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float clampUnit(double x) { return float(std::clamp(x, -1.0, 1.0)); }
// Smoothstep: 0, 0.5 and 1 map to themselves, with zero slope at both ends.
float smooth(float s) { return s * s * (3.0f - 2.0f * s); }
// Stays in [0, 1) for negative x as well: −0.25 gives 0.75.
float fraction(double x) { return float(x - std::floor(x)); }

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Makes v unit; false (and v untouched) when it has no length.
bool normalise(float v[3]) {
  const float length = std::sqrt(dot3(v, v));
  // The negated test also refuses a NaN length.
  if (!(length > 0.0f)) return false;
  for (int k = 0; k < 3; ++k) v[k] /= length;
  return true;
}

float wrapAngle(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

// Both position and velocity move critically damped towards q; the step is held to `top` speed.
void steer(float p[3], float v[3], const float q[3], float rate, float top, float c) {
  // Solves critical damping exactly over the step c: d is the offset from q, and e is the velocity
  // plus rate·d. The position step is then capped at top·c and the speed at top. Example: top 1.6
  // and c 0.25 allow at most 0.4 m per call.
  const float k = std::exp(-rate * c);
  float next[3], moved[3];
  for (int a = 0; a < 3; ++a) {
    const float d = p[a] - q[a], e = v[a] + rate * d;
    next[a] = q[a] + k * (d + e * c);
    v[a] = k * (v[a] - rate * e * c);
    moved[a] = next[a] - p[a];
  }
  const float distance = std::sqrt(dot3(moved, moved)), most = top * c;
  const float cut = distance > most ? most / distance : 1.0f;
  for (int a = 0; a < 3; ++a) p[a] += moved[a] * cut;
  const float speed = std::sqrt(dot3(v, v));
  if (speed > top) {
    for (int a = 0; a < 3; ++a) v[a] *= top / speed;
  }
}

// The visible band of heights at `depth` ahead, kept 20 % inside the view and within 0.7..1.8 m.
void visibleBand(float eyeY, float depth, float pitch, float halfView, float& low, float& high) {
  // lo and hi are the heights at the bottom and top edges of the view at that depth; 20 % is cut
  // from each end. Example: eye 1.2, depth 2, pitch 0 and halfView 0.4 give 0.35..2.05, then
  // 0.69..1.71, then 0.7..1.71. A band left empty collapses to its midpoint.
  const float lo = eyeY + depth * std::tan(pitch - halfView), hi = eyeY + depth * std::tan(pitch + halfView);
  const float g = 0.2f * (hi - lo);
  low = std::max(0.7f, lo + g);
  high = std::min(1.8f, hi - g);
  if (low > high) low = high = 0.5f * (low + high);
}

}  // namespace

CheckmeadButterflies::CheckmeadButterflies(std::uint32_t seed) {
  const std::uint32_t base = checkmeadMix(checkmeadPre(seed ^ kCheckmeadButterflyTag));
  for (std::size_t i = 0; i < kCount; ++i) {
    CheckmeadButterfly& b = flock_[i];
    const std::uint32_t s = mix3(base ^ std::uint32_t(i));
    b.key = checkmeadPre(s);
    // Sizes stay within 10 % either side of 0.1.
    b.size = 0.1f * (1.0f + 0.1f * (2.0f * checkmeadUnit(s, 1) - 1.0f));
    b.wingPhase = 2.0f * kPi * checkmeadUnit(s, 2);
    b.preferredHeight = 0.75f + 0.4f * checkmeadUnit(s, 3);
    // Depends on the seed and the index, so each butterfly reads its own stretch of noise.
    b.noiseOrigin = double(seed & 1023u) * 97.31 + 31.7 * double(i);
    // The floor halves every five butterflies: 0.004 for i = 0, 0.002 for i = 5, 0.001 for i = 10.
    b.peakFloor = 0.004 * std::exp2(-double(i) / 5.0);
    b.peak = b.peakFloor;
    b.averageFloor = b.peakFloor;
    // Index i / 2 gives both members of a pair the same chart colour, turned from sRGB bytes to
    // linear.
    const CheckmeadChartPatch& patch = checkmeadColourChart()[kPairPatches[i / 2]];
    b.colour[0] = srgbToLinear(patch.r / 255.0f);
    b.colour[1] = srgbToLinear(patch.g / 255.0f);
    b.colour[2] = srgbToLinear(patch.b / 255.0f);
  }
}

void CheckmeadButterflies::bandSlice(std::size_t i, std::size_t bandCount, std::size_t& first, std::size_t& end) {
  // Each butterfly gets bandCount / kCount bands, at least one, and the last takes all the rest.
  // With fewer bands than butterflies, the later slices are empty (first = end = bandCount), so
  // those butterflies hear nothing.
  const std::size_t width = std::max<std::size_t>(1, bandCount / kCount);
  first = std::min(i * width, bandCount);
  end = i + 1 == kCount ? bandCount : std::min(i * width + width, bandCount);
}

CheckmeadButterflies::View CheckmeadButterflies::viewOf(const CheckmeadUniforms& block) {
  View view{};
  std::copy_n(block.eye, 3, view.eye);
  float flat[3] = {block.forward[0], 0.0f, block.forward[2]};
  // Forward is flattened onto the ground. A view looking nearly straight up or down falls back to
  // +z.
  if (std::sqrt(flat[0] * flat[0] + flat[2] * flat[2]) <= 0.0001f || !normalise(flat)) flat[0] = 0, flat[2] = 1;
  std::copy_n(flat, 3, view.forward);
  // Right is forward turned a quarter turn in the ground plane.
  float right[3] = {-flat[2], 0.0f, flat[0]};
  normalise(right);
  std::copy_n(right, 3, view.right);
  view.pitch = std::asin(std::clamp(block.forward[1], -1.0f, 1.0f));
  view.halfView = std::atan(std::max(0.0f, block.halfViewTangent));
  view.spread = std::max(0.0f, block.spread);
  return view;
}

void CheckmeadButterflies::wanderTarget(std::size_t i, const View& view, float out[3]) const {
  // Noise time runs at a fifth of total_. Each butterfly reads three noise channels, 3i + 16, 3i +
  // 17 and 3i + 18.
  const double t = 0.2 * total_ + flock_[i].noiseOrigin;
  auto noise = [t](double j) { return perlinNoise(t + 13.71 * j, 4.19 * j, 7.33 * j); };
  const double n = double(3 * i);
  // The clamped noise keeps the depth within 0.8..2.5 m ahead.
  const float depth = 0.8f + 1.7f * (0.5f + 0.5f * clampUnit(1.5 * noise(n + 16)));
  // Sideways within 0.85·depth·spread, the same limit perchHolds uses.
  const float side = depth * view.spread * 0.85f * clampUnit(1.5 * noise(n + 17));
  float low = 0, high = 0;
  visibleBand(view.eye[1], depth, view.pitch, view.halfView, low, high);
  // Preferred height plus up to ±0.1, clamped into the visible band.
  const float height = std::clamp(flock_[i].preferredHeight + 0.1f * clampUnit(1.5 * noise(n + 18)), low, high);
  out[0] = view.eye[0] + depth * view.forward[0] + side * view.right[0];
  out[1] = height;
  out[2] = view.eye[2] + depth * view.forward[2] + side * view.right[2];
}

void CheckmeadButterflies::listen(CheckmeadButterfly& b, std::size_t i, float c, const CheckmeadButterflyCues& cues) {
  std::size_t first = 0, end = 0;
  bandSlice(i, cues.bands == nullptr ? 0 : cues.bandCount, first, end);
  double level = 0;
  // The level is the mean of this slice's finite positive bands. A quiet cue or an empty slice
  // gives 0.
  if (end > first && !cues.quiet) {
    for (std::size_t k = first; k < end; ++k) {
      const float band = cues.bands[k];
      level += std::isfinite(band) && band > 0 ? band : 0.0f;
    }
    level /= double(end - first);
  }
  // The peak fades with time constant peakDecay but never below its floor or the present level, so
  // level/peak stays in [0, 1].
  if (c > 0) b.peak *= std::exp(-c / b.peakDecay);
  b.peak = std::max({b.peakFloor, b.peak, level});
  b.level = clamp01(float(level / b.peak));
  // swell compares the level with its own running average, floored so the division is never by 0.
  b.swell = float(level / std::max(b.averageFloor, b.average));
  // The running average has a 2 s time constant.
  const double keep = std::exp(-0.5 * c);
  b.average = b.average * keep + level * (1.0 - keep);
  // quietTime grows while the butterfly hears little or the music is quiet, and resets to 0
  // otherwise.
  b.quietTime = b.level < 0.3f || cues.quiet ? b.quietTime + c : 0.0;
}

void CheckmeadButterflies::landingPoint(const CheckmeadButterfly& b, const CheckmeadUniforms& block,
                                        float out[3]) const {
  const CheckmeadFlowerHead head = checkmeadFlowerHead(b.flowerX, b.flowerZ, b.flowerSlot, block, block.time);
  // The landing point is 12 mm out along the flower's facing, just off its head.
  for (int a = 0; a < 3; ++a) out[a] = head.position[a] + 0.012f * head.facing[a];
}

bool CheckmeadButterflies::perchHolds(const CheckmeadButterfly& b, const View& view,
                                      const CheckmeadUniforms& block) const {
  const CheckmeadFlowerHead head = checkmeadFlowerHead(b.flowerX, b.flowerZ, b.flowerSlot, block, block.time);
  const float away[3] = {head.position[0] - view.eye[0], head.position[1] - view.eye[1],
                         head.position[2] - view.eye[2]};
  // The perch holds while the flower is at least 0.9 m ahead, within 0.85·depth·spread sideways,
  // and still exists.
  const float depth = dot3(away, view.forward);
  return depth >= 0.9f && std::fabs(dot3(away, view.right)) <= 0.85f * depth * view.spread &&
         checkmeadFlowerExists(b.flowerX, b.flowerZ, b.flowerSlot, block);
}

bool CheckmeadButterflies::findFlower(std::size_t i, const View& view, const CheckmeadUniforms& block) {
  CheckmeadButterfly& b = flock_[i];
  const float fromEye[3] = {b.position[0] - view.eye[0], b.position[1] - view.eye[1], b.position[2] - view.eye[2]};
  // The search centres on the butterfly's own depth and side, clamped to 1.4..3.2 m and half the
  // spread. It covers the 3×3 cells around that point, 64 slots each.
  const float h = std::clamp(dot3(fromEye, view.forward), 1.4f, 3.2f);
  const float sideLimit = 0.5f * h * view.spread;
  const float l = std::clamp(dot3(fromEye, view.right), -sideLimit, sideLimit);
  const auto cellX = std::int32_t(std::floor(view.eye[0] + h * view.forward[0] + l * view.right[0]));
  const auto cellZ = std::int32_t(std::floor(view.eye[2] + h * view.forward[2] + l * view.right[2]));
  bool found = false;
  float nearest = 0;
  for (std::int32_t dz = -1; dz <= 1; ++dz) {
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      for (std::uint32_t slot = 0; slot < 64; ++slot) {
        const std::int32_t x = cellX + dx, z = cellZ + dz;
        if (!checkmeadFlowerExists(x, z, slot, block)) continue;
        // Skips flowers that another butterfly is approaching or sitting on, so no two share a
        // flower.
        const bool held = std::any_of(flock_.begin(), flock_.end(), [&](const CheckmeadButterfly& other) {
          return &other != &b && (other.state == CheckmeadButterfly::Approach ||
                                  other.state == CheckmeadButterfly::Perched) &&
                 other.flowerX == x && other.flowerZ == z && other.flowerSlot == slot;
        });
        if (held) continue;
        const CheckmeadFlowerHead head = checkmeadFlowerHead(x, z, slot, block, block.time);
        const float away[3] = {head.position[0] - view.eye[0], head.position[1] - view.eye[1],
                               head.position[2] - view.eye[2]};
        const float depth = dot3(away, view.forward);
        // Candidates must lie inside the tighter search window, which is narrower than what
        // perchHolds accepts. A chosen flower therefore survives small view movements.
        if (depth < 1.4f || depth > 3.2f || std::fabs(dot3(away, view.right)) > 0.5f * depth * view.spread) continue;
        const float to[3] = {head.position[0] - b.position[0], head.position[1] - b.position[1],
                             head.position[2] - b.position[2]};
        const float distance = dot3(to, to);
        // Squared distances are compared; on a tie the first flower found stays.
        if (found && distance >= nearest) continue;
        found = true;
        nearest = distance;
        // The chosen flower is written into b at once. When nothing is found, b's flower fields
        // are left as they were.
        b.flowerX = x;
        b.flowerZ = z;
        b.flowerSlot = slot;
      }
    }
  }
  return found;
}

void CheckmeadButterflies::step(std::size_t i, const View& view, const CheckmeadUniforms& block, double beats,
                                float c, const CheckmeadButterflyCues& cues) {
  CheckmeadButterfly& b = flock_[i];
  b.timeInState += c;
  switch (b.state) {
    case CheckmeadButterfly::Wander:
      // After 1.5 s of quiet, the butterfly looks for a flower. A failed search retries every 0.5
      // s.
      if (b.quietTime >= 1.5 && total_ >= b.nextFlowerTime) {
        if (findFlower(i, view, block)) {
          b.state = CheckmeadButterfly::Approach;
          b.timeInState = 0;
        } else {
          b.nextFlowerTime = total_ + 0.5;
        }
      }
      break;
    case CheckmeadButterfly::Approach:
      // An approach gives up when the music comes back, after 5 s, or when the flower leaves the
      // view.
      if (b.quietTime < 1.5 || b.timeInState > 5.0 || !perchHolds(b, view, block)) {
        b.state = CheckmeadButterfly::Wander;
        b.timeInState = 0;
        b.nextFlowerTime = total_ + 0.5;
      }
      break;
    case CheckmeadButterfly::Perched: {
      // A perched butterfly lifts off on an onset only if it hears enough and has sat for at least
      // a second.
      const bool lifted = cues.onset && !cues.quiet && b.level >= 0.3f && b.timeInState >= 1.0;
      if (lifted || !perchHolds(b, view, block)) {
        const CheckmeadFlowerHead head = checkmeadFlowerHead(b.flowerX, b.flowerZ, b.flowerSlot, block, block.time);
        // Heading and pitch come from the forward part of the last pose (entries 4..6), so flight
        // starts facing where it sat. It pushes off at 0.8 m/s along the facing and waits 3 s
        // before the next flower.
        b.heading = std::atan2(b.pose[4], b.pose[6]);
        b.pitch = std::clamp(std::asin(std::clamp(b.pose[5], -1.0f, 1.0f)), -0.6f, 0.6f);
        b.bank = 0;
        for (int a = 0; a < 3; ++a) b.velocity[a] = 0.8f * head.facing[a];
        b.nextFlowerTime = total_ + 3.0;
        b.state = CheckmeadButterfly::Wander;
        b.timeInState = 0;
      }
      break;
    }
    case CheckmeadButterfly::Dance:
      // A dance lasts four beats, then eight more beats must pass before the next one.
      if (beats - b.danceStart >= 4.0) {
        b.state = CheckmeadButterfly::Wander;
        b.timeInState = 0;
        b.nextDance = beats + 8.0;
      }
      break;
  }
  // Moving after the state change lets a new state act in the same frame.
  move(i, view, block, beats, c);
}

void CheckmeadButterflies::move(std::size_t i, const View& view, const CheckmeadUniforms& block, double beats,
                                float c) {
  CheckmeadButterfly& b = flock_[i];
  float target[3];
  switch (b.state) {
    case CheckmeadButterfly::Wander:
      wanderTarget(i, view, target);
      steer(b.position, b.velocity, target, 3.0f, 1.6f, c);
      break;
    case CheckmeadButterfly::Approach: {
      landingPoint(b, block, target);
      steer(b.position, b.velocity, target, 3.0f, 1.2f, c);
      const float gap[3] = {b.position[0] - target[0], b.position[1] - target[1], b.position[2] - target[2]};
      // Within 2 cm, the butterfly snaps onto the landing point and stops. perchForward is its
      // heading flattened onto the ground.
      if (std::sqrt(dot3(gap, gap)) <= 0.02f) {
        b.state = CheckmeadButterfly::Perched;
        b.timeInState = 0;
        std::copy_n(target, 3, b.position);
        std::fill_n(b.velocity, 3, 0.0f);
        b.perchForward[0] = std::sin(b.heading);
        b.perchForward[1] = 0;
        b.perchForward[2] = std::cos(b.heading);
      }
      break;
    }
    case CheckmeadButterfly::Perched:
      // A perched butterfly follows its flower head as it sways.
      landingPoint(b, block, b.position);
      std::fill_n(b.velocity, 3, 0.0f);
      break;
    case CheckmeadButterfly::Dance: {
      // Over four beats the circle shrinks from 0.22 to 0.08 m and rises 0.7 m. phi advances π a
      // beat, so a full turn takes two beats. Example: e = 2 gives g = 0.5, r = 0.15 and a rise of
      // 0.35.
      const double e = std::max(0.0, beats - b.danceStart);
      const float g = smooth(float(std::min(1.0, e / 4.0)));
      const float cx = view.eye[0] + b.danceDepth * view.forward[0] + b.danceSide * view.right[0];
      const float cz = view.eye[2] + b.danceDepth * view.forward[2] + b.danceSide * view.right[2];
      const float r = 0.22f - 0.14f * g, phi = b.dancePhase + kPi * float(e);
      target[0] = cx + r * std::cos(phi);
      target[1] = b.danceHeight + 0.7f * g;
      target[2] = cz + r * std::sin(phi);
      // Dance steering is much stiffer and faster than wandering.
      steer(b.position, b.velocity, target, 10.0f, 2.8f, c);
      break;
    }
  }
}

// Draws one value a butterfly for the beat from the beat and its key, so the same beat gives the
// same mask. A butterfly flaps when its draw is below 0.4 + 0.35·level, and dancers always flap.
std::array<std::uint8_t, CheckmeadButterflies::kCount> CheckmeadButterflies::flapMask(std::int64_t beat) const {
  std::array<std::uint8_t, kCount> bytes{};
  std::array<float, kCount> draw{};
  const std::uint32_t h0 = checkmeadLowbias(std::uint32_t(std::uint64_t(beat)));
  int resting = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    const CheckmeadButterfly& b = flock_[i];
    // The top 24 bits over 2^24 give a value in [0, 1).
    draw[i] = float(checkmeadLowbias(h0 ^ b.key) >> 8) * (1.0f / 16777216.0f);
    const float level = std::isfinite(b.level) ? b.level : 0.0f;
    bytes[i] = b.state == CheckmeadButterfly::Dance || draw[i] < 0.4f + 0.35f * level ? 1 : 0;
    resting += bytes[i] == 0 ? 1 : 0;
  }
  // At least four butterflies rest each beat: the non-dancing flappers with the highest draws are
  // stopped first. The loop stops when none is left to stop.
  while (resting < 4) {
    int chosen = -1;
    for (std::size_t i = 0; i < kCount; ++i) {
      if (bytes[i] == 0 || flock_[i].state == CheckmeadButterfly::Dance) continue;
      if (chosen < 0 || draw[i] > draw[std::size_t(chosen)]) chosen = int(i);
    }
    if (chosen < 0) break;
    bytes[std::size_t(chosen)] = 0;
    ++resting;
  }
  return bytes;
}

void CheckmeadButterflies::updateMasks(double beats) {
  // masks_ holds the masks for the previous, current and next whole beat. A step of one beat
  // shifts them and builds only the new one; any other jump rebuilds all three.
  const auto whole = std::int64_t(std::floor(beats));
  if (masksMade_ && whole == maskBeat_) return;
  if (masksMade_ && whole == maskBeat_ + 1) {
    masks_[0] = masks_[1];
    masks_[1] = masks_[2];
  } else {
    masks_[0] = flapMask(whole - 1);
    masks_[1] = flapMask(whole);
  }
  masks_[2] = flapMask(whole + 1);
  maskBeat_ = whole;
  masksMade_ = true;
}

void CheckmeadButterflies::startDance(std::size_t pair, const View& view, double beats) {
  CheckmeadButterfly& first = flock_[2 * pair];
  CheckmeadButterfly& second = flock_[2 * pair + 1];
  float mid[3];
  for (int a = 0; a < 3; ++a) mid[a] = 0.5f * (first.position[a] + second.position[a]) - view.eye[a];
  // The dance centre is clamped to 0.8..2.5 m ahead and 0.85·spread sideways. Its height is kept
  // at least 0.7 m under the top of the band, so the dance's 0.7 m rise stays in view.
  const float depth = std::clamp(dot3(mid, view.forward), 0.8f, 2.5f);
  const float sideLimit = 0.85f * depth * view.spread;
  const float side = std::clamp(dot3(mid, view.right), -sideLimit, sideLimit);
  float low = 0, high = 0;
  visibleBand(view.eye[1], depth, view.pitch, view.halfView, low, high);
  const float height = std::clamp(mid[1] + view.eye[1], low, std::max(low, high - 0.7f));
  const float cx = view.eye[0] + depth * view.forward[0] + side * view.right[0];
  const float cz = view.eye[2] + depth * view.forward[2] + side * view.right[2];
  // The first butterfly starts at its present angle around the centre, and the second directly
  // opposite.
  const float phase = std::atan2(first.position[2] - cz, first.position[0] - cx);
  int k = 0;
  for (CheckmeadButterfly* b : {&first, &second}) {
    b->state = CheckmeadButterfly::Dance;
    b->timeInState = 0;
    // The start is floored to a whole beat, so the four-beat count lines up with the beat.
    b->danceStart = std::floor(beats);
    b->danceDepth = depth;
    b->danceSide = side;
    b->danceHeight = height;
    b->dancePhase = phase + kPi * float(k++);
  }
  // masks_[2] was built before this pair began dancing, so it is set here to make them flap on the
  // next beat.
  masks_[2][2 * pair] = 1;
  masks_[2][2 * pair + 1] = 1;
}

void CheckmeadButterflies::pose(CheckmeadButterfly& b, const CheckmeadUniforms& block, double beats, float c) {
  const bool perched = b.state == CheckmeadButterfly::Perched;
  // Wings fold over 0.35 s while perched and unfold at the same rate after.
  b.fold = clamp01(b.fold + (perched ? c : -c) / 0.35f);
  const float m = smooth(b.fold);
  if (!perched) {
    const float horizontal = std::sqrt(b.velocity[0] * b.velocity[0] + b.velocity[2] * b.velocity[2]);
    float bankAim = 0;
    // Turning happens only above 0.05 m/s of ground speed and is capped at 5 rad/s. The bank leans
    // against the turn rate: 5 rad/s gives −0.6.
    if (horizontal > 0.05f) {
      const float turn = std::clamp(wrapAngle(std::atan2(b.velocity[0], b.velocity[2]) - b.heading), -5.0f * c,
                                    5.0f * c);
      b.heading = wrapAngle(b.heading + turn);
      bankAim = std::clamp(-0.12f * turn / c, -0.6f, 0.6f);
    }
    // Pitch aims at 0.6 of the climb angle. Ground speed is floored at 0.2, so slow flight does
    // not tip steeply.
    const float pitchAim = std::clamp(0.6f * std::atan2(b.velocity[1], std::max(0.2f, horizontal)), -0.6f, 0.6f);
    const float follow = 1.0f - std::exp(-8.0f * c);
    b.pitch += (pitchAim - b.pitch) * follow;
    b.bank += (bankAim - b.bank) * follow;
  }
  float forward[3] = {std::sin(b.heading) * std::cos(b.pitch), std::sin(b.pitch),
                      std::cos(b.heading) * std::cos(b.pitch)};
  float side[3] = {-forward[2], 0.0f, forward[0]};
  normalise(side);
  // over is side × forward. up is over rolled about forward by the bank.
  const float over[3] = {side[1] * forward[2] - side[2] * forward[1], side[2] * forward[0] - side[0] * forward[2],
                         side[0] * forward[1] - side[1] * forward[0]};
  float up[3];
  for (int a = 0; a < 3; ++a) up[a] = std::cos(b.bank) * over[a] + std::sin(b.bank) * side[a];
  // While folding, forward is pulled toward perchForward with its facing part removed, and up
  // toward the facing. up is then made square to forward again.
  if (m > 0) {
    const CheckmeadFlowerHead head = checkmeadFlowerHead(b.flowerX, b.flowerZ, b.flowerSlot, block, block.time);
    const float* facing = head.facing;
    const float along = dot3(b.perchForward, facing);
    float blendedForward[3], blendedUp[3];
    for (int a = 0; a < 3; ++a) {
      blendedForward[a] = forward[a] + m * ((b.perchForward[a] - along * facing[a]) - forward[a]);
      blendedUp[a] = up[a] + m * (facing[a] - up[a]);
    }
    if (normalise(blendedForward)) std::copy_n(blendedForward, 3, forward);
    const float lean = dot3(blendedUp, forward);
    for (int a = 0; a < 3; ++a) blendedUp[a] -= lean * forward[a];
    if (normalise(blendedUp)) std::copy_n(blendedUp, 3, up);
  }
  // In the middle half of the beat the current mask holds. In the first and last quarters the mask
  // blends with its neighbour. Example: f = 0 and f → 1 both sit halfway, so the flap is
  // continuous across the beat.
  const float f = fraction(beats);
  // The index comes from b's address, so b must be an element of flock_.
  const std::size_t i = std::size_t(&b - flock_.data());
  float flap = masks_[1][i];
  if (f < 0.25f) flap = masks_[0][i] + (masks_[1][i] - masks_[0][i]) * smooth(clamp01(2.0f * (f + 0.25f)));
  if (f > 0.75f) flap = masks_[1][i] + (masks_[2][i] - masks_[1][i]) * smooth(clamp01(2.0f * (f - 0.75f)));
  b.flap = flap;
  const float amplitude = 0.12f + 0.83f * clamp01(b.level);
  // With flap 0 the wing holds at 0.25. With flap 1 it swings by amplitude around 0.45.
  auto beating = [&](float x) { return 0.25f + flap * (0.2f - amplitude * std::cos(2.0f * kPi * x)); };
  // A resting wing opens and closes over 5 s, offset by wingPhase.
  const float resting = 0.35f + 1.1f * (0.5f + 0.5f * std::cos(2.0f * kPi * float(total_) / 5.0f + b.wingPhase));
  const float wingA = beating(f) + m * (resting - beating(f));
  // The second wing value lags 0.06 beats behind the first.
  const float earlier = fraction(beats - 0.06);
  const float wingB = beating(earlier) + m * (resting - beating(earlier));
  // The body bobs with the flap and stops bobbing as the wings fold.
  const float y = b.position[1] + (1.0f - m) * amplitude / 0.95f * 0.03f * flap * std::sin(2.0f * kPi * f);
  const CheckmeadPose now = {b.position[0], y,        b.position[2], wingA, forward[0], forward[1],
                             forward[2],    wingB,    up[0],         up[1], up[2],      0.0f};
  // On the first frame previousPose equals the new pose, so the kernel sees no leap from the
  // origin.
  b.previousPose = started_ ? b.pose : now;
  b.pose = now;
}

void CheckmeadButterflies::advance(float dt, const CheckmeadUniforms& block, const CheckmeadButterflyCues& cues) {
  // A bad or zero dt copies pose into previousPose, so the kernel sees the butterflies stand
  // still.
  if (!std::isfinite(dt) || dt <= 0) {
    for (CheckmeadButterfly& b : flock_) b.previousPose = b.pose;
    return;
  }
  const View view = viewOf(block);
  const double beats = std::isfinite(cues.beats) ? cues.beats : lastBeat_;
  const float c = std::min(0.25f, dt);
  // On the first frame each butterfly is placed at its wander target, facing along the view.
  if (!started_) {
    for (std::size_t i = 0; i < kCount; ++i) {
      wanderTarget(i, view, flock_[i].position);
      flock_[i].heading = std::atan2(view.forward[0], view.forward[2]);
    }
    lastBeat_ = beats;
  }
  total_ += c;
  for (std::size_t i = 0; i < kCount; ++i) {
    listen(flock_[i], i, c, cues);
    step(i, view, block, beats, c, cues);
  }
  updateMasks(beats);
  // On a new whole beat, a pair starts dancing only if both wander, both hear at least 0.6 of
  // their peak, both swell to 1.6 times their average, and both are past nextDance.
  if (std::floor(beats) > std::floor(lastBeat_)) {
    for (std::size_t pair = 0; pair < kCount / 2; ++pair) {
      const CheckmeadButterfly& a = flock_[2 * pair];
      const CheckmeadButterfly& b = flock_[2 * pair + 1];
      if (a.state == CheckmeadButterfly::Wander && b.state == CheckmeadButterfly::Wander && a.level >= 0.6f &&
          b.level >= 0.6f && a.swell >= 1.6f && b.swell >= 1.6f && beats >= a.nextDance && beats >= b.nextDance) {
        startDance(pair, view, beats);
      }
    }
  }
  for (CheckmeadButterfly& b : flock_) pose(b, block, beats, c);
  lastBeat_ = beats;
  started_ = true;
}

std::size_t CheckmeadButterflies::copyForKernel(CheckmeadButterflyRecord* out, std::size_t capacity) const {
  // Copies nothing before the first advance or into a null buffer, and never more than capacity.
  if (out == nullptr || !started_) return 0;
  const std::size_t n = std::min(capacity, kCount);
  for (std::size_t i = 0; i < n; ++i) {
    const CheckmeadButterfly& b = flock_[i];
    out[i].pose = b.pose;
    out[i].previousPose = b.previousPose;
    std::copy_n(b.colour, 3, out[i].colour);
    out[i].size = b.size;
  }
  return n;
}

}  // namespace lum
