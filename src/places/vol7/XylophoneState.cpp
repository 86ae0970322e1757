/*
 * Runs the xylophone one frame per call to step(). Each step smooths loudness into level_ and
 * playing_, smooths the chroma, feeds the key finder and picks a standing note. requestStrike then
 * turns a fresh onset into a request on the mallet whose half holds the note's bar. stepMallet
 * waits, then swings each mallet so it lands on the requested whole beat and calls strike.
 * followLeader chooses the leading mallet, and bounceBoard starts board bounces from the beat
 * follower.
 */
#include "places/vol7/XylophoneState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Cap for the elapsed-time counters advanced by grow, so a long silence can't grow them without
// bound; it matches the 1000 they start at.
constexpr double kMost = 1000;
constexpr double kRise = 0.066;  // the board's rise, the lead the follower is given
constexpr float kMalletLength[2] = {0.165f, 0.11f};
// The bar of each scale degree above the tonic; the tonic's own bar (0 or 7) is chosen by the caller.
constexpr int kDegreeBar[12] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};

float smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// Exponential approach that does not depend on frame rate, with separate rise and fall time
// constants; a step as long as the time constant covers about 63% of the gap.
void ease(float& x, float target, double w, double rise, double fall) {
  x += (target - x) * static_cast<float>(1 - std::exp(-w / (target > x ? rise : fall)));
}

void grow(double& seconds, double w) { seconds = std::min(kMost, seconds + w); }

bool inHalf(int mallet, int bar) { return mallet == 0 ? bar < 4 : bar >= 4; }

// Longest delay in seconds allowed from onset to landing: about 1.15 beats, never under 0.6 s;
// e.g. rate 1 gives 1.15 s and rate 2 gives 0.6 s.
double patience(double rate) { return std::max(0.6, 1.15 / std::max(0.3, rate)); }

void placeHead(XylophoneMallet& mallet, int k) {
  // Head displacement between the rest angle and the lifted angle, on a radius scaled by the
  // mallet's length.
  const float reach = 0.5f * kMalletLength[k] / 0.135f;
  mallet.angleLift = mallet.angle + mallet.lift;
  mallet.drop = reach * (std::cos(mallet.angle) - std::cos(mallet.angleLift));
  mallet.headOffset = reach * (std::sin(mallet.angle) - std::sin(mallet.angleLift));
  mallet.headX = mallet.x + mallet.headOffset;
}

}  // namespace

// Zero is replaced because the xorshift in draw() would stay at zero forever.
XylophoneState::XylophoneState(std::uint32_t seed) : random_(seed == 0 ? 0x9e3779b9u : seed) {
  sinceStruck_.fill(kMost);
  const int left = std::min(3, static_cast<int>(4 * draw()));
  const int right = 4 + std::min(3, static_cast<int>(4 * draw()));
  const int bars[2] = {left, right};
  for (int k = 0; k < 2; ++k) {
    XylophoneMallet& mallet = mallets_[k];
    mallet.restBar = mallet.targetBar = bars[k];
    mallet.x = mallet.startX = barX(bars[k]);
    mallet.headX = mallet.x;
  }
  // Sets the octave of the first tonic, since requestStrike puts the tonic on bar 0 or bar 7
  // according to the half of the last strike.
  lastStruckBar_ = static_cast<int>(2 * draw()) > 0 ? right : left;
}

float XylophoneState::draw() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // Keeps the low 24 bits and scales them into [0, 1).
  return static_cast<float>(random_ & 0xffffffu) * 0x1.0p-24f;
}

float XylophoneState::bounceEnvelope() const {
  const double s = sinceBounce_;
  // During the rise the envelope ramps linearly from its value at the retrigger up to 1, then
  // decays with a 0.16 s time constant.
  if (s < kRise) return bounceEnv_ + (1 - bounceEnv_) * static_cast<float>(s / kRise);
  return static_cast<float>(std::exp(-(s - kRise) / 0.16));
}

float XylophoneState::boardBounce() const {
  const double s = sinceBounce_;
  // The displacement has the same shape: smoothstep from the captured start to the new height,
  // then a decay at rate 4 per second.
  if (s < kRise) return bounceFrom_ + (bounceTo_ - bounceFrom_) * smoothstep(static_cast<float>(s / kRise));
  return bounceTo_ * static_cast<float>(std::exp(-4 * (s - kRise)));
}

float XylophoneState::bounceKick() const { return bounceTo_ * static_cast<float>(std::exp(-sinceBounce_ / 0.16)); }

int XylophoneState::barOfDegree(int degree, int tonicBar) const { return degree == 0 ? tonicBar : kDegreeBar[degree]; }

bool XylophoneState::request(int k, int bar, double rate, double beats) {
  XylophoneMallet& mallet = mallets_[k];
  if (!inHalf(k, bar) || mallet.swing != 0) return false;
  // A strike waits at least 0.3 s, longer if this mallet struck under 0.92 s ago or any mallet
  // under 0.3 s ago. Landing is the first whole beat after that; e.g. beats 10.2, rate 2 and wait
  // 0.3 give ceil(10.8) = 11.
  const double wait = std::max({0.3, 0.92 - mallet.sinceStrike, 0.3 - sinceAny_});
  double landing = std::ceil(beats + wait * rate);
  // The two mallets land at least one beat and at least 0.3 s apart; e.g. rate 4 gives a spacing
  // of ceil(1.2) = 2 beats.
  const double spacing = std::max(1.0, std::ceil(0.3 * rate - 1e-9));
  const XylophoneMallet& other = mallets_[1 - k];
  if (other.swing != 0 && std::fabs(landing - other.landingBeat) < spacing) landing = other.landingBeat + spacing;
  // Rate is positive here because requestStrike returns early otherwise. E.g. 0.4 s to beat 11
  // plus 0.05 s since the onset is 0.45 s, within the 0.6 s patience at rate 2.
  if ((landing - beats) / rate + sinceOnset_ > patience(rate)) return false;
  mallet.swing = 1;
  mallet.landingBeat = landing;
  mallet.targetBar = bar;
  mallet.waitTime = 0;
  return true;
}

// The other mallet's substitute: the strongest shown pitch class whose bar lies in that mallet's
// half, skipping the note's fifth, and only if it is at least half as strong as the note itself.
std::optional<int> XylophoneState::alternativeBar(int k, int note) const {
  const int fifth = (note + 7) % 12;
  int best = -1;
  for (int c = 0; c < 12; ++c) {
    if (c == fifth) continue;
    // The tonic goes to bar 0 for the left mallet and to bar 7 for the right, so it falls in
    // either half.
    const int bar = barOfDegree(((c - key_.key) % 12 + 12) % 12, k == 0 ? 0 : 7);
    if (!inHalf(k, bar) || !(chromaShown_[c] > 0)) continue;
    if (best < 0 || chromaShown_[c] > chromaShown_[best]) best = c;
  }
  if (best < 0 || chromaShown_[best] < 0.5f * chromaShown_[note]) return std::nullopt;
  return barOfDegree(((best - key_.key) % 12 + 12) % 12, k == 0 ? 0 : 7);
}

void XylophoneState::requestStrike(const XylophoneInput& input, double rate) {
  // Only a fresh onset (within 0.12 s and not yet used) can ask for a strike, and only with a
  // tempo, a standing note, music on and playing established.
  if (!(rate > 0) || !note_ || sinceOnset_ > 0.12 || onsetCount_ == struckCount_ || !musicOn_ || level_ <= 0.08f ||
      playing_ <= 0.5f) {
    return;
  }
  // The onset is spent here even if both mallets refuse, so each onset is tried only once.
  struckCount_ = onsetCount_;
  const int note = *note_;
  // The tonic's octave follows the half of the last strike; e.g. after a strike on bar 5 the tonic
  // lands on bar 7.
  const int bar = barOfDegree(((note - key_.key) % 12 + 12) % 12, lastStruckBar_ < 4 ? 0 : 7);
  const int mallet = bar < 4 ? 0 : 1;
  if (request(mallet, bar, rate, input.beats)) return;
  const int other = 1 - mallet;
  if (const std::optional<int> alternative = alternativeBar(other, note)) {
    request(other, *alternative, rate, input.beats);
  }
}

void XylophoneState::strike(int k, int bar, float strength, double beats) {
  sinceStruck_[bar] = 0;
  strikeStrength_[bar] = strength;
  XylophoneMallet& mallet = mallets_[k];
  mallet.sinceGlow = 0;
  mallet.glowStrength = 0.12f * strength + 0.08f;
  mallet.sinceStrike = 0;
  ++mallet.strikeCount;
  sinceAny_ = 0;
  lastStruckBar_ = bar;
  ++strikes_;
  // Takes the first free note slot, or the oldest note when every slot is active.
  FloatingNote* slot = &notes_[0];
  for (FloatingNote& note : notes_) {
    if (!note.active) {
      slot = &note;
      break;
    }
    if (note.age > slot->age) slot = &note;
  }
  const float side = draw() < 0.5f ? -0.07f : 0.07f;
  const float phase = 2 * std::numbers::pi_v<float> * draw();
  *slot = {true, bar, barX(bar) + side, 0.5f * (1.02f - 0.06f * float(bar)) - 0.28f + 0.02f,
           0.04f * strength + 0.095f, phase, 0, beats};
}

void XylophoneState::stepMallet(int k, double w, double rate, double beats) {
  XylophoneMallet& mallet = mallets_[k];
  // Seconds this mallet must still rest; needed adds the time until its landing beat when a tempo
  // is known.
  const double rest = std::max({0.0, 0.92 - mallet.sinceStrike, 0.3 - sinceAny_});
  double needed = rest;
  if (rate > 0) needed = std::max(needed, (mallet.landingBeat - beats) / rate);
  if (mallet.swing == 1) {
    mallet.waitTime += w;
    // A waiting mallet gives up after its patience plus 0.5 s, using the last positive rate if the
    // tempo has just been lost; it starts its swing once at most 0.5 s remain.
    if (mallet.waitTime > patience(rate > 0 ? rate : lastPositiveRate_) + 0.5) {
      mallet.swing = 0;
    } else if (needed <= 0.5) {
      mallet.swing = 2;
      mallet.progress = 0;
      mallet.liftFrom = mallet.lift;
      mallet.startX = mallet.x;
      // Peak lift grows with level and with energy_, which section 1 raises to 1.5, and is capped
      // at 0.36.
      mallet.liftPeak = std::min(0.36f, (0.2f * level_ + 0.1f) * energy_);
    }
  }
  if (mallet.swing == 2 && w > 0) {
    const double p = mallet.progress;
    const double toGo = w * (1 - p);
    // Speed is set so progress reaches 1 about when needed runs out. The second term keeps it
    // moving when that time is long, and the cap keeps it under 4 per second; e.g. p = 0, needed =
    // 0.5 and w = 1/60 give about 0.032 per frame.
    const double gain = std::min(4 * w, std::max(toGo / (needed + w), toGo / (std::max(1 - p, rest) + w)));
    mallet.progress = static_cast<float>(std::min(1.0, p + gain));
    const float target = barX(mallet.targetBar);
    // Horizontal travel ends by 75% progress; the rest of the swing is the drop onto the bar.
    mallet.x = mallet.startX + (target - mallet.startX) * smoothstep(mallet.progress / 0.75f);
    if (mallet.progress >= 1) {
      mallet.largestJump = std::max(mallet.largestJump, std::abs(mallet.targetBar - mallet.restBar));
      mallet.restBar = mallet.targetBar;
      mallet.startX = mallet.x = target;
      mallet.swing = 0;
      mallet.progress = 0;
      mallet.lift = 0;
      strike(k, mallet.targetBar, std::clamp(0.35f + 0.65f * level_, 0.0f, 1.0f), beats);
      // Each strike pulls energy_ 60% of the way back toward 1.
      energy_ = 1 + (energy_ - 1) * 0.4f;
    }
  }
  if (mallet.swing == 2) {
    if (mallet.progress < 0.55f) {
      // Lift rises to its peak by 55% progress, then falls quadratically to zero at the strike.
      mallet.lift = mallet.liftFrom + (mallet.liftPeak - mallet.liftFrom) * smoothstep(mallet.progress / 0.55f);
    } else {
      const float q = std::clamp((mallet.progress - 0.55f) / 0.45f, 0.0f, 1.0f);
      mallet.lift = (1 - q * q) * mallet.liftPeak;
    }
  } else {
    mallet.lift =
        smoothstep(static_cast<float>(mallet.sinceStrike / 0.4)) * 0.06f * smoothstep((playing_ - 0.2f) / 0.6f);
  }
  if (w > 0) {
    // The resting angle is 1.05 while playing and 1.25 in silence.
    const float resting = 1.05f + 0.2f * (1 - playing_);
    ease(mallet.angle, std::isfinite(resting) ? resting : 0.0f, w, 0.15, 0.15);
  }
  placeHead(mallet, k);
  grow(mallet.sinceGlow, w);
  mallet.glow = mallet.glowStrength * static_cast<float>(std::exp(-mallet.sinceGlow / 0.1));
}

void XylophoneState::followLeader(double w) {
  if (w > 0) {
    // liftShown rises over 0.15 s while a mallet waits or swings and falls over 0.6 s, so the
    // leader choice below lags the swings.
    for (XylophoneMallet& mallet : mallets_) ease(mallet.liftShown, mallet.swing != 0 ? 1.0f : 0.0f, w, 0.15, 0.6);
  }
  const XylophoneMallet& a = mallets_[0];
  const XylophoneMallet& b = mallets_[1];
  std::int32_t wanted = leader_;
  if (b.liftShown - a.liftShown > 0.1f) wanted = 1;
  if (b.liftShown - a.liftShown < -0.1f) wanted = 0;
  // The leader changes only on a lift lead above 0.1, and only while the two heads are clear of
  // each other by 0.02, with sizes that grow with glow.
  const float apart = std::hypot(b.headX - a.headX, b.drop - a.drop) - 0.165f * (1 + a.glow) - 0.1598f * (1 + b.glow);
  if (apart > 0.02f) leader_ = wanted;
}

void XylophoneState::bounceBoard(const XylophoneInput& input, double w, double rate) {
  // bounceLevel_ drains from 1 to 0 in four beats, or in two seconds without a tempo; any section
  // change refills it.
  bounceLevel_ = std::max(0.0f, bounceLevel_ - static_cast<float>(w * (rate > 0 ? 0.25 * rate : 0.5)));
  if (input.section != 0) bounceLevel_ = 1;
  if (input.section == 1) energy_ = 1.5f;
  BeatInput beat;
  beat.beats = input.beats;
  beat.rate = input.rate;
  beat.trackerBeats = input.trackerBeats;
  beat.trackerLocked = input.trackerLocked;
  // Beat evidence: an onset counts its loudness plus 0.5, and a kick adds 1 and also serves as the
  // fallback event.
  beat.strength = (input.onset ? double(input.loudness) + 0.5 : 0.0) + (input.kick ? 1.0 : 0.0);
  beat.fallbackEvent = input.kick;
  beat.dt = w;
  if (follower_.step(beat, kRise) && level_ > 0.05f && playing_ > 0.3f) {
    // The current envelope and bounce are captured before sinceBounce_ resets, so the new rise
    // starts where the old motion was and nothing jumps.
    bounceEnv_ = bounceEnvelope();
    bounceFrom_ = boardBounce();
    sinceBounce_ = 0;
    bounceTo_ = 0.5f + 0.5f * level_;
  } else {
    grow(sinceBounce_, w);
  }
}

void XylophoneState::step(const XylophoneInput& input) {
  // A paused step leaves everything as it was, timers included.
  if (input.paused) return;
  // Frame time is clamped to 0..1 s, and a non-finite one becomes 0. A rate at or below 0.3 counts
  // as no tempo, and rates are capped at 8.
  const double w = std::isfinite(input.dt) ? std::clamp(input.dt, 0.0, 1.0) : 0.0;
  const double rate = input.rate > 0.3 ? std::min(8.0, input.rate) : 0.0;

  const float a = std::isfinite(input.loudness) ? std::clamp(input.loudness, 0.0f, 1.0f) : 0.0f;
  // peak_ decays over 20 s and never drops below 0.05, so level_ follows loudness relative to the
  // recent peak; e.g. loudness 0.02 against a peak of 0.4 gives 0.05, not enough for musicOn_.
  peak_ = std::max(0.05f, std::max(peak_ * static_cast<float>(std::exp(-w / 20)), a));
  const float relative = std::clamp(a / peak_, 0.0f, 1.0f);
  musicOn_ = relative > 0.05f && a > 0.01f;
  if (w > 0) {
    ease(level_, a > 0.01f ? relative : 0.0f, w, 0.05, 0.6);
    ease(playing_, level_ > 0.08f ? 1.0f : 0.0f, w, 0.3, 2.0);
  }
  Chroma chroma;
  for (int i = 0; i < 12; ++i) {
    chroma[i] = std::isfinite(input.chroma[i]) ? std::clamp(input.chroma[i], 0.0f, 1.0f) : 0.0f;
    if (w > 0) ease(chromaShown_[i], chroma[i], w, 0.04, 0.2);
  }
  // The key finder weighs the raw chroma, while the note comes from the smoothed chromaShown_;
  // both happen only above level 0.1.
  if (level_ > 0.1f) key_.weigh(chroma, w);
  note_ = level_ > 0.1f ? standingNote(chromaShown_) : std::nullopt;

  if (input.onset) {
    sinceOnset_ = 0;
    ++onsetCount_;
  } else {
    grow(sinceOnset_, w);
  }
  grow(sinceAny_, w);
  for (XylophoneMallet& mallet : mallets_) grow(mallet.sinceStrike, w);
  if (rate > 0) lastPositiveRate_ = rate;

  // Order matters: a request made here can start its swing in the same frame, and followLeader
  // reads the head positions stepMallet has just placed.
  requestStrike(input, rate);
  for (int k = 0; k < 2; ++k) stepMallet(k, w, rate, input.beats);
  followLeader(w);
  bounceBoard(input, w, rate);

  for (double& since : sinceStruck_) grow(since, w);
  for (FloatingNote& note : notes_) {
    if (!note.active) continue;
    note.age += w;
    // Floating notes expire after 2.8 s, which frees their slots for strike().
    if (note.age >= 2.8) note.active = false;
  }
  lastBeats_ = input.beats;
}

}  // namespace lum
