/*
 * Steps the cabin's 64-value row once a frame, keeping all of its state in that array at the slots
 * the enum names. cabinAirStep zeroes non-finite values and seeds a fresh row. It measures the
 * mean level and the bass, the lowest eighth of the bands, against decaying peaks. It then runs
 * its sub-steps in a fixed order: puffs and beats, the sign and the crossing, the acts, the moves,
 * and finally the clock, the held spans and the wind. A beat comes from the tracked beat fraction
 * wrapping, or from a bass onset when beats are not tracked. Later steps read the beat through the
 * shared Frame.
 */
#include "places/vol8/CabinAir.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "painting/Framing.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {

// When this is null, frames see no section and an aspect of 0, which makes crossingReach return 0.
thread_local const CabinHeard* cabinHeard = nullptr;

namespace {

constexpr std::uint32_t kValues = 64;
// Wind targets, picked by the section count modulo 8 and scaled by 1.2.
constexpr std::array<float, 8> kWinds = {0.35f, -0.75f, 1.0f, -0.4f, 0.7f, -1.0f, 0.2f, -0.55f};
// The base length of a crossing in seconds. A farther reach adds reach/7.5 to it.
constexpr float kCrossingLasts = 4.5733333f;

// Where the cabin keeps its values.
enum : std::uint32_t {
  // kPuffs starts eight (time, id) pairs at slots 7 to 22, and kSpans starts four values at slots
  // 41 to 44.
  kGlow = 0, kDrift = 1, kBassGlow = 2, kLevelGlow = 3, kMusicClock = 4, kWind = 5, kWindPhase = 6, kPuffs = 7,
  kCrossTime = 23, kCrossReach = 24, kCrossKind = 25, kSignTime = 26, kSignAcross = 27, kSignUp = 28,
  kActClock = 29, kActBeats = 30, kSequence = 31, kMoveCount = 32, kMoveTotal = 33, kNod = 34, kMove = 35,
  kMoveTime = 36, kAct = 37, kActTime = 38, kActMark = 39, kHitMark = 40, kSpans = 41, kBassFollow = 45,
  kLevelFollow = 46, kWindTarget = 47, kSections = 48, kLevelPeak = 49, kBassPeak = 50, kFastBass = 51,
  kSlowBass = 52, kArmed = 53, kNextPuff = 54, kCrossings = 55, kLastFraction = 56, kBeatCounter = 57,
  kLastMove = 58, kMoveNumber = 59, kPreviousAct = 60, kActsDone = 61, kQuiet = 62, kSilence = 63
};

// Exponential easing: one step of x closes 1 - e^(-x/tau) of the gap, so a step of x = tau closes
// about 63%.
float toward(float value, float target, float x, float tau) { return value + (target - value) * (1 - std::exp(-x / tau)); }
// A plain fmod, so a negative input stays negative.
float wrapped(float v, float period) { return std::fmod(v, period); }

// Per-frame facts shared by the sub-steps. The beat flag is set by puffsAndBeats and then read by
// acts and moves.
struct Frame {
  float x = 0;
  bool sound = false, beat = false, heard = false;
  std::int32_t section = 0;
  float aspect = 0;
};

void firstFrame(float* v) {
  for (std::uint32_t k = kPuffs; k <= kCrossTime; k += 2) v[k] = -1;
  v[kSignTime] = -1;
  v[kActClock] = v[kActBeats] = -1;
  v[kMoveCount] = 1;
  v[kSilence] = 0.5f;
  float start = v[kMusicClock] - 24.24f;
  if (start < 0) start += 4096;
  v[kSpans] = start + 1, v[kSpans + 1] = v[kSpans + 2] = v[kSpans + 3] = 0;
}

void makePuff(float* v) {
  // The puff number modulo 8 picks the slot, so the ninth puff reuses the first puff's slot. Its
  // time restarts at 0 and its id is the number. The bass onset is then disarmed.
  const auto slot = static_cast<std::uint32_t>(std::fmod(v[kNextPuff], 8.0f));
  v[kPuffs + 2 * slot] = 0;
  v[kPuffs + 2 * slot + 1] = v[kNextPuff];
  v[kNextPuff] = wrapped(v[kNextPuff] + 1, 4096);
  v[kArmed] = 0;
}

void puffsAndBeats(float* v, Frame& f, float fraction) {
  // Live puffs age by the step and go idle at -1 after 3.4 s.
  for (std::uint32_t k = kPuffs; k < kCrossTime; k += 2) {
    if (v[k] < 0) continue;
    v[k] += f.x;
    if (v[k] > 3.4f) v[k] = -1;
  }
  if (fraction >= 0) {
    // With tracked beats, a fraction that drops by more than half since the last frame marks a
    // beat, e.g. 0.95 then 0.05. The beats counted 1, 5, 9 ... make a puff.
    if (f.sound && v[kLastFraction] >= 0 && fraction < v[kLastFraction] - 0.5f) {
      f.beat = true;
      v[kBeatCounter] = wrapped(v[kBeatCounter] + 1, 4096);
      if (std::fmod(v[kBeatCounter], 4.0f) == 1) makePuff(v);
    }
    v[kLastFraction] = fraction;
    return;
  }
  // Without tracked beats, a beat is a bass onset: the onset is armed, the fast bass is above 1.35
  // times the slow, and it is above 0.15 of the bass peak.
  v[kLastFraction] = -1;
  if (f.sound && v[kArmed] > 0.5f && v[kFastBass] > 1.35f * v[kSlowBass] && v[kFastBass] > 0.15f * v[kBassPeak]) {
    makePuff(v);
    f.beat = true;
  }
}

// How far past the view's edge the path's crossing must start, from where the path leaves the picture.
float crossingReach(const Framing& framing, float aspect) {
  if (!(aspect > 0)) return 0;
  const std::array<float, 3> d = {framing.look[0] - framing.eye[0], framing.look[1] - framing.eye[1],
                                  framing.look[2] - framing.eye[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), level = std::hypot(d[0], d[2]);
  if (!(length > 0.000001f) || !(level > 0.000001f)) return 0;
  // F is the unit view direction and (Sx, Sz) the level side vector. P is a fixed point relative
  // to the eye, and (ux, uz) a unit level direction.
  const std::array<float, 3> F = {d[0] / length, d[1] / length, d[2] / length};
  const float Sx = -d[2] / level, Sz = d[0] / level;
  const std::array<float, 3> P = {29.48f - framing.eye[0], -framing.eye[1], -5.78f - framing.eye[2]};
  const float ux = 10.19f / 11.040769f, uz = 4.25f / 11.040769f;
  const float c0 = P[0] * F[0] + P[1] * F[1] + P[2] * F[2], c1 = P[0] * Sx + P[2] * Sz;
  const float p = ux * F[0] + uz * F[2], q = ux * Sx + uz * Sz;
  const float t = aspect * 12 / std::max(framing.focalLength, 1.0f);
  const float s = p * c1 - q * c0 >= 0 ? t : -t;
  // c0 and c1 are P's depth and side offsets, and p and q the direction's. Solving c1 + k q = s
  // (c0 + k p) gives the distance k at which the path meets the edge slope s. The result is 0 when
  // the path runs parallel to that edge.
  const float k = std::abs(q - s * p) > 0.0001f ? (s * c0 - c1) / (q - s * p) : 0.0f;
  // A positive k gets 5 added and is capped at 30. A behind-the-eye k gives 0.
  return k > 0 ? std::min(k + 5, 30.0f) : 0.0f;
}

void signAndCrossing(float* v, const Frame& f, const Framing& framing) {
  if (v[kSignTime] >= 0) v[kSignTime] = std::min(4096.0f, v[kSignTime] + f.x);
  // Sections 1 and 2 with sound show a new sign unless one was shown less than 4.5 s ago. Its
  // place comes from fractional parts of the section count times 0.618 and 0.382. A count of 1
  // gives across 0.627 and up 2.082.
  if (f.heard && f.sound && (f.section == 1 || f.section == 2) && (v[kSignTime] < 0 || v[kSignTime] > 4.5f)) {
    const float n = v[kSections];
    v[kSignTime] = 0;
    v[kSignAcross] = (n * 0.618f + 0.3f - std::floor(n * 0.618f + 0.3f)) * 1.5f - 0.75f;
    v[kSignUp] = n * 0.382f + 0.1f - std::floor(n * 0.382f + 0.1f) + 1.6f;
  }
  if (v[kCrossTime] >= 0) {
    v[kCrossTime] += f.x;
    const float k = std::abs(v[kCrossReach]) - 1;
    // Reach here is the stored magnitude less 1, capped at 30, so a stored 16 lengthens the
    // crossing by 2 s.
    if (v[kCrossTime] > (k > 0 ? std::min(k, 30.0f) / 7.5f + kCrossingLasts : kCrossingLasts)) v[kCrossTime] = -1;
  }
  if (f.heard && f.section != 0 && v[kCrossTime] < 0 && f.sound) {
    v[kCrossTime] = 0;
    const float m = crossingReach(framing, f.aspect);
    // Even crossing counts store a negative reach. Storing reach plus 1 keeps the sign even when
    // the reach is 0, and the aging above subtracts the 1 back. Counts 2, 5, 8 ... make kind 3,
    // and the others make kind 2.
    v[kCrossReach] = std::fmod(v[kCrossings], 2.0f) == 0 ? -(m + 1) : m + 1;
    v[kCrossKind] = std::fmod(v[kCrossings], 3.0f) == 2 ? 3.0f : 2.0f;
    v[kCrossings] = wrapped(v[kCrossings] + 1, 4096);
  }
}

// Act 6 hands straight over to act 4 with one beat marked. Any other act returns to 0, where
// betweenActs picks the next act.
void endAct(float* v) {
  const bool sixth = v[kAct] == 6;
  v[kPreviousAct] = v[kAct];
  v[kActsDone] += 1;
  v[kAct] = sixth ? 4.0f : 0.0f;
  v[kActTime] = 0;
  v[kActBeats] = sixth ? 1.0f : -1.0f;
}

void startAct(float* v, float act, float r) {
  v[kAct] = act;
  v[kActTime] = 0;
  // Act 7 started with r of at least 0.5 begins with its beat count at 1. Every other start begins
  // at -1.
  v[kActBeats] = act == 7 && r >= 0.5f ? 1.0f : -1.0f;
}

void betweenActs(float* v, const Frame& f, float r) {
  // A sequence always opens with act 1. Later acts wait for a beat or 8 s of quiet. After five
  // acts comes 7. Act 2 is followed by 1, and an opening act 1 is followed by act 2 on even
  // sequences.
  if (v[kActsDone] == 0) return startAct(v, 1, r);
  if (!f.beat && v[kQuiet] < 8) return;
  if (v[kActsDone] >= 5) return startAct(v, 7, r);
  if (v[kPreviousAct] == 2) return startAct(v, 1, r);
  if (v[kPreviousAct] == 1 && v[kActsDone] == 1 && std::fmod(v[kSequence], 2.0f) < 0.5f) return startAct(v, 2, r);
  float e = v[kQuiet] >= 8 ? 6.0f
            : v[kQuiet] >= 3 ? 3.0f
            : v[kLevelFollow] >= 0.7f && v[kMove] == 0 ? 5.0f
            : v[kBassFollow] >= 0.6f ? 1.0f : 4.0f;
  // A repeat of the previous act is swapped, so a second 4 in a row becomes 3. Repeats of 6 and 7
  // stay.
  if (e == v[kPreviousAct]) e = e == 1 ? 4.0f : e == 3 ? 5.0f : e == 4 ? 3.0f : e == 5 ? 7.0f : e;
  startAct(v, e, r);
}

void acts(float* v, const Frame& f) {
  // The act clock runs only once started (non-negative), and acts wait until it passes 4 s.
  if (v[kActClock] >= 0) {
    v[kActClock] = std::min(4096.0f, v[kActClock] + f.x);
    v[kActTime] = std::min(60.0f, v[kActTime] + f.x);
  }
  if (v[kActClock] < 4) return;
  // r, the sequence number modulo 3, sets act 1's beat count and how act 7 starts.
  const float r = std::fmod(v[kSequence], 3.0f);
  switch (static_cast<int>(v[kAct])) {
    case 0: betweenActs(v, f, r); break;
    case 1:
      // Act 1 counts beats down from -1 and hits on beat r+1: with r = 1, -1 becomes -2, and the
      // next beat hits. The hit sets the count to 0 and marks 1.28 past the act mark. The act ends
      // 3 s later and moves the mark by 0.85.
      if (f.beat && v[kActBeats] < 0) {
        if (v[kActBeats] <= -(r + 1)) {
          v[kActBeats] = 0, v[kActTime] = 0, v[kHitMark] = v[kActMark] + 1.28f;
        } else {
          v[kActBeats] -= 1;
        }
      } else if (v[kActBeats] >= 0 && v[kActTime] > 3) {
        v[kActMark] += 0.85f;
        endAct(v);
      }
      break;
    // Acts 2 to 5 end on time alone, and 2 and 5 also advance the mark. Act 6 ends only on a
    // sounding beat after 4 s while not quiet. Act 7 waits for the restart in cabinAirStep.
    case 2: if (v[kActTime] > 1.6f) v[kActMark] += 0.4f, endAct(v); break;
    case 3: if (v[kActTime] > 3) endAct(v); break;
    case 4: if (v[kActTime] > 2) endAct(v); break;
    case 5: if (v[kActTime] > 4) v[kActMark] += 1, endAct(v); break;
    case 6: if (f.beat && f.sound && v[kActTime] > 4 && v[kQuiet] < 0.5f) endAct(v); break;
    default: break;
  }
}

float moveLasts(const float* v) {
  switch (static_cast<int>(v[kMove])) {
    // Move 1 lasts 0.36 s per counted beat, with at least one counted, so a count of 3 lasts 1.08
    // s.
    case 1: return std::max(1.0f, v[kMoveCount]) * 0.36f;
    case 2: return 2.5f;
    case 3: return 3;
    case 4: return 3.5f;
    case 5: return 1.2f;
    default: return 1;
  }
}

void moves(float* v, const Frame& f) {
  v[kMoveTime] = std::min(60.0f, v[kMoveTime] + f.x);
  const bool running = v[kActClock] >= 4;
  // Calling holds while act 5 runs, or for the first 2.1 s after act 1's hit.
  const bool calling = running && (v[kAct] == 5 || (v[kAct] == 1 && v[kActBeats] >= 0 && v[kActTime] <= 2.1f));
  const bool section = f.heard && f.section != 0;
  // After 1.5 s, move 7 counts beats. It gives way to 8 on a sounding section or at 16 counts, but
  // not while calling.
  if (v[kMove] == 7) {
    if (f.beat && v[kMoveTime] > 1.5f) v[kMoveCount] += 1;
    if (v[kMoveTime] > 1.5f && !calling && ((section && f.sound) || v[kMoveCount] == 16)) cabinStartMove(v, 8);
    return;
  }
  // Move 8 is a 1.5 s bridge, then goes to 6 if calling, else to rest.
  if (v[kMove] == 8) {
    if (v[kMoveTime] > 1.5f) cabinStartMove(v, calling ? 6.0f : 0.0f);
    return;
  }
  // Because 0, 6 and 8 never replace the last move, move 7 cannot start again until some other
  // move has started.
  if (((f.heard && f.section == 2 && f.sound) || (v[kAct] == 5 && v[kActTime] > 2)) && v[kLastMove] != 7) {
    cabinStartMove(v, 7);
    v[kMoveCount] = 0;
  } else if (calling && v[kMove] != 6) {
    cabinStartMove(v, 6);
  } else if (v[kMove] != 0) {
    // While the call lasts, move 6 keeps its time at 0.5 s or less, so it outlasts its 1 s limit.
    if (v[kMove] == 6 && calling) v[kMoveTime] = std::min(v[kMoveTime], 0.5f);
    if (v[kMoveTime] > moveLasts(v)) {
      if (v[kMove] == 1) v[kMoveTotal] = wrapped(v[kMoveTotal] + std::max(1.0f, v[kMoveCount]), 4096);
      cabinStartMove(v, 0);
    }
  } else if (f.sound && v[kMoveTime] > 0.6f && (f.beat || (f.heard && f.section == 1))) {
    float z = f.heard && f.section == 1 ? 2.0f
              : v[kBassFollow] >= 0.65f ? 5.0f
              : v[kQuiet] >= 3 ? 3.0f
              : v[kLevelFollow] < 0.55f ? 4.0f : 1.0f;
    // A repeat is swapped, so 5 twice becomes 1. Move 1 then takes 1 to 4 beats from the bass
    // follow: 0.6 gives floor(2.394) + 1 = 3.
    if (z == v[kLastMove]) z = z == 1 ? 4.0f : z == 2 ? 5.0f : z == 3 ? 2.0f : z == 4 ? 3.0f : 1.0f;
    if (z == 1) v[kMoveCount] = std::floor(std::clamp(v[kBassFollow], 0.0f, 1.0f) * 3.99f) + 1;
    cabinStartMove(v, z);
  }
}

}  // namespace

float cabinAspect(bool wide) {
  if (!wide) return 1.6f;
  // 1200 x 3.5555556 rounds to 4267, and clearing the low bit gives 4266, so the aspect is 3.555.
  const auto width = static_cast<std::uint32_t>(std::lround(1200 * 3.5555556)) & ~1u;
  return static_cast<float>(width) / 1200;
}

void cabinStartMove(float* v, float move) {
  v[kMove] = move;
  v[kMoveTime] = 0;
  if (move == 0 || move == 6 || move == 8) return;
  v[kLastMove] = move;
  v[kMoveNumber] = wrapped(v[kMoveNumber] + 1, 4096);
}

void cabinAirStep(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing,
                  float fraction) {
  // Short buffers are ignored. Non-finite values are zeroed every frame, even when dt is unusable.
  if (v == nullptr || count < kValues) return;
  for (std::uint32_t k = 0; k < kValues; ++k) {
    if (!std::isfinite(v[k])) v[k] = 0;
  }
  // A row whose next puff, first puff time and section count are all 0 is treated as fresh.
  // firstFrame sets that puff time to -1, which clears this test on the next frame.
  if (v[kNextPuff] == 0 && v[kPuffs] == 0 && v[kSections] == 0) firstFrame(v);
  if (!(std::isfinite(dt) && dt > 0)) return;
  Frame f;
  f.x = std::min(dt, 0.1f);
  const CabinHeard* heard = cabinHeard;
  f.heard = heard != nullptr;
  f.section = f.heard ? heard->section : 0;
  f.aspect = f.heard ? heard->aspect : 0.0f;
  const auto counted = [](float b) { return std::isfinite(b) ? std::max(b, 0.0f) : 0.0f; };
  double sum = 0, low = 0;
  // The bass is the mean of the lowest eighth of the bands, taking at least one band. 64 bands
  // give 8, and 4 bands give 1, since lround rounds 0.5 up. With no bands it is 0.
  const std::size_t lows = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(bands.size() / 8.0)));
  for (std::size_t k = 0; k < bands.size(); ++k) {
    sum += counted(bands[k]);
    if (k < lows) low += counted(bands[k]);
  }
  const float level = bands.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(bands.size()));
  const float bass = static_cast<float>(low / static_cast<double>(lows));
  v[kLevelPeak] = std::max(v[kLevelPeak] * std::exp(-f.x / 12), level);
  v[kBassPeak] = std::max(v[kBassPeak] * std::exp(-f.x / 12), bass);
  const bool silent = level <= 0.003f;
  f.sound = !silent;
  // Level follow is the level over its 12 s peak, capped at 1 and eased over 0.8 s. Bass follow
  // rises over 0.6 s and falls over 1.8 s.
  v[kLevelFollow] = toward(v[kLevelFollow], silent ? 0.0f : std::min(1.0f, level / std::max(0.0001f, v[kLevelPeak])), f.x, 0.8f);
  const float bassTo = silent ? 0.0f : std::clamp(bass / std::max(0.0001f, v[kBassPeak]), 0.0f, 1.0f);
  v[kBassFollow] = toward(v[kBassFollow], bassTo, f.x, bassTo > v[kBassFollow] ? 0.6f : 1.8f);
  if (f.heard && f.sound && f.section != 0) {
    v[kSections] += 1;
    // Each sounding section counts up and picks the next wind, so the first section targets -0.75
    // x 1.2 = -0.9.
    v[kWindTarget] = kWinds[static_cast<std::size_t>(std::fmod(v[kSections], 8.0f))] * 1.2f;
  }
  v[kGlow] = toward(v[kGlow], silent ? 0.25f : 0.25f + 0.75f * v[kLevelFollow], f.x, 2);
  v[kDrift] = wrapped(v[kDrift] + f.x * (f.sound ? 0.45f + 0.85f * v[kLevelFollow] : 0.0f), 4096);
  // While sounding, the bass glow is set directly to the bass follow to the 1.5 power. In silence
  // it fades over 1.5 s.
  v[kBassGlow] = f.sound ? std::pow(v[kBassFollow], 1.5f) : toward(v[kBassGlow], 0, f.x, 1.5f);
  v[kFastBass] = toward(v[kFastBass], bass, f.x, 0.02f);
  v[kSlowBass] = toward(v[kSlowBass], bass, f.x, 0.4f);
  // The onset re-arms once the fast bass is back within 1.05 of the slow.
  if (v[kFastBass] < 1.05f * v[kSlowBass]) v[kArmed] = 1;
  // Order matters: puffsAndBeats sets f.beat before acts and moves read it, and quiet is updated
  // before acts use it.
  puffsAndBeats(v, f, fraction);
  signAndCrossing(v, f, framing);
  // Quiet counts seconds of silence, or of a level follow under 0.25, capped at 60. Anything
  // louder resets it to 0.
  v[kQuiet] = silent || v[kLevelFollow] < 0.25f ? std::min(60.0f, v[kQuiet] + f.x) : 0.0f;
  acts(v, f);
  const bool firstAct = v[kAct] == 1 && v[kActBeats] < 0;
  // During act 1's countdown, the nod target alternates with each beat counted: -1 at count -1,
  // and 1 at -2.
  const float nod = firstAct ? (std::fmod(-1 - v[kActBeats], 2.0f) < 0.5f ? -1.0f : 1.0f) : 0.0f;
  v[kNod] = toward(v[kNod], nod, f.x, 0.12f);
  // A sounding section restarts the act sequence when none has started, or when act 7 has run 4.5
  // s. Advancing the sequence changes r.
  if (f.heard && f.sound && f.section != 0 && (v[kActClock] < 0 || (v[kAct] == 7 && v[kActTime] > 4.5f))) {
    v[kActClock] = 0, v[kActBeats] = -1, v[kAct] = 0, v[kActTime] = 0;
    v[kSequence] = wrapped(v[kSequence] + 1, 4096);
    v[kActMark] = 0, v[kHitMark] = -100, v[kPreviousAct] = 0, v[kActsDone] = 0;
  }
  moves(v, f);
  if (silent) {
    v[kSilence] = std::min(60.0f, v[kSilence] + f.x);
  } else {
    v[kSilence] = 0;
    v[kLevelGlow] = toward(v[kLevelGlow], 0.15f + 0.85f * v[kLevelFollow], f.x, 1.5f);
  }
  // The clock keeps running through the first 0.5 s of silence. Because firstFrame sets silence to
  // 0.5, a fresh silent row starts stopped.
  const bool sounding = f.sound || v[kSilence] < 0.5f;
  HeldSpans spans{v[kSpans], v[kSpans + 1], v[kSpans + 2], v[kSpans + 3]};
  // The four span values round-trip through slots 41 to 44. The result gates both the clock and
  // the wind phase.
  const bool runs = spans.step(sounding, v[kMusicClock], 4096, 24);
  // With sound, the clock runs at 0.54 to 1.08 times real time, rising with the level follow.
  // While coasting in silence it runs at 0.54.
  if (runs) v[kMusicClock] = wrapped(v[kMusicClock] + f.x * (f.sound ? 0.9f * (0.6f + 0.6f * v[kLevelFollow]) : 0.54f), 4096);
  v[kSpans] = spans.currentStart, v[kSpans + 1] = spans.currentEnd;
  v[kSpans + 2] = spans.previousStart, v[kSpans + 3] = spans.previousEnd;
  // Wind eases toward its section target over 4 s, and back to 0 in silence.
  v[kWind] = toward(v[kWind], silent ? 0.0f : v[kWindTarget], f.x, 4);
  if (runs) v[kWindPhase] = wrapped(v[kWindPhase] + f.x * v[kWind], 4096);
}

void cabinAirLive(float* values, std::uint32_t count, std::span<const float>, std::int32_t, std::span<const float> bands,
                  double beat, bool beatLive, bool, float dt, const Framing& framing) {
  // A tracked beat of 12.3 gives a fraction of 0.3. An untracked or non-finite beat gives -1,
  // which makes puffsAndBeats use bass onsets.
  const float fraction = beatLive && std::isfinite(beat) ? static_cast<float>(beat - std::floor(beat)) : -1.0f;
  cabinAirStep(values, count, bands, dt, framing, fraction);
}

}  // namespace lum
