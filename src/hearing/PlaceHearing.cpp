/*
 * Turns each frame's heard window into a PlaceHeard: smoothed 192-band levels, loudness, a beat
 * phase from the tracker's lock or a fallback clock, a decaying pulse, section and phrase marks,
 * and optionally melody. build calls the steps in a fixed order because later ones read what
 * earlier ones leave. loudness sets silence_ before the clock advances, stepBeats and trackerBeats
 * set gridBeat and everLocked_ before pulse, and the glide sets out.beats before sections and
 * phrase read it. watchPause runs last, so a pause it raises quiets the pulse from the next frame
 * on.
 */
#include "hearing/PlaceHearing.h"

#include <algorithm>
#include <cmath>

#include "hearing/BeatNetTracker.h"

namespace lum {
namespace {

constexpr std::size_t bandCount = FrameUniforms::bandCount;
constexpr double lowestHz = 30;
constexpr double highestHz = 16000;
constexpr float quietPeak = 0.01f;

// Band i's lower edge: 192 bands evenly spaced in log frequency from 30 to 16,000 Hz.
double bandEdge(std::size_t i) {
  // i = 0 gives 30 Hz, i = 192 gives 16,000 Hz, and i = 96 gives their geometric mean, about 693
  // Hz.
  return std::exp(std::log(lowestHz) + std::log(highestHz / lowestHz) * double(i) / double(bandCount));
}

// Each band takes the loudest bin from floor(lower edge / binHz) up to the next band's edge, and
// always at least one bin. At a 24 kHz Nyquist over 1024 bins (23.4375 Hz each), band 0 covers 30
// to about 31 Hz and reads bin 1 alone, so neighbouring low bands can repeat a bin. Bands starting
// past the spectrum stay 0.
std::array<float, bandCount> rawBands(const Heard& heard) {
  std::array<float, bandCount> raw{};
  const std::size_t n = heard.spectrum.size();
  // The negated test also rejects a NaN nyquist.
  if (n == 0 || !(heard.nyquist > 0)) return raw;
  const double binHz = heard.nyquist / double(n);
  for (std::size_t i = 0; i < bandCount; ++i) {
    const std::size_t first = std::size_t(std::floor(bandEdge(i) / binHz));
    if (first >= n) break;
    const std::size_t last = std::min(n, std::max(std::size_t(std::floor(bandEdge(i + 1) / binHz)), first + 1));
    float largest = 0;
    for (std::size_t k = first; k < last; ++k) largest = std::max(largest, heard.spectrum[k]);
    raw[i] = largest;
  }
  return raw;
}

// A fixed seven-tap spread with the edges mirrored.
std::array<float, bandCount> spread(const std::array<float, bandCount>& x) {
  // The taps sum to 16, hence the division below.
  constexpr float taps[7] = {1, 2, 3, 4, 3, 2, 1};
  const auto at = [&](int r) {
    // The edge is mirrored without being repeated: −1 reads band 1 and 192 reads band 190.
    if (r < 0) r = -r;
    if (r > int(bandCount) - 1) r = 2 * (int(bandCount) - 1) - r;
    return x[std::size_t(r)];
  };
  std::array<float, bandCount> out{};
  for (int i = 0; i < int(bandCount); ++i) {
    float sum = 0;
    for (int t = 0; t < 7; ++t) sum += taps[t] * at(i + t - 3);
    out[std::size_t(i)] = sum / 16;
  }
  return out;
}

}  // namespace

PlaceHearing::PlaceHearing(Settings settings)
    : settings_(std::move(settings)), listener_(std::make_unique<BeatNetTracker>()) {
  // Without a path the beats are never loaded, and stepBeats does nothing.
  if (!settings_.beatNetPath.empty()) beatsLoaded_ = listener_.loadBeats(settings_.beatNetPath);
  if (settings_.wantsMelody) melody_ = std::make_unique<MelodyTracker>();
}

void PlaceHearing::bandLevels(const Heard& heard, double dt, PlaceHeard& out) {
  const std::array<float, bandCount> wanted = spread(rawBands(heard));
  // Rates are per 1/60 s step, and a dt outside (0, 1) counts as one step. At dt = 1/30, attack is
  // 0.45² ≈ 0.20, so a rising level closes about 80% of its gap. A falling level closes 1 − 0.81 =
  // 19%.
  const double steps = dt > 0 && dt < 1 ? 60 * dt : 1;
  const float attack = float(std::pow(0.45, steps));
  const float release = float(std::pow(0.9, steps));
  for (std::size_t i = 0; i < bandCount; ++i) {
    const float a = levels_[i] < wanted[i] ? attack : release;
    levels_[i] += (1 - a) * (wanted[i] - levels_[i]);
  }
  out.bands = levels_;
  float thirds[3] = {0, 0, 0};
  // Three groups of 64 bands, averaged by the 1/64 factor below.
  for (std::size_t i = 0; i < bandCount; ++i) thirds[i / 64] += levels_[i];
  out.low = thirds[0] * 0.015625f;
  out.mid = thirds[1] * 0.015625f;
  out.high = thirds[2] * 0.015625f;
  out.peakBand = *std::max_element(levels_.begin(), levels_.end());
}

void PlaceHearing::loudness(const Heard& heard, double dt, PlaceHeard& out) {
  double squares = 0;
  float peak = 0;
  for (const float x : heard.samples) {
    squares += double(x) * x;
    peak = std::max(peak, std::abs(x));
  }
  out.rms = heard.samples.empty() ? 0.0f : float(std::sqrt(squares / double(heard.samples.size())));
  out.peak = peak;
  out.silent = heard.samples.empty() || peak < quietPeak;
  // Seconds of unbroken silence, reset by any sound.
  silence_ = out.silent ? silence_ + std::max(dt, 0.0) : 0;
}

void PlaceHearing::stepBeats(const FrameTime& time, const Heard& heard, PlaceHeard& out) {
  if (!beatsLoaded_) return;
  const double t = time.time;
  listener_.feedBeats(heard.samples, heard.position, heard.stream, heard.sampleRate);
  const HeardBeats answer = listener_.beatsNow();
  // A new stream restarts the lock and the interval history.
  if (answer.streamKey != lastStream_) {
    lock_ = BeatLock{};
    intervals_.restart();
    lastStream_ = answer.streamKey;
  }
  out.gridBeat = lock_.step(t, answer.newBeat, t - answer.sinceBeat);
  // The beat is recorded at t − sinceBeat, but never later than now.
  if (answer.newBeat) intervals_.add(std::min(t, t - answer.sinceBeat));
}

void PlaceHearing::trackerBeats(double t, PlaceHeard& out) {
  // everLocked_ latches once the lock has a period, and nothing here clears it, not even a stream
  // change.
  if (beatsLoaded_ && lock_.period > 0) everLocked_ = true;
  out.trackerLocked = everLocked_;
  if (!everLocked_) {
    out.trackerBeats = clock_.phase;
    return;
  }
  // Clamped below 1 so the phase cannot reach the next count before the lock does. Period 0.5,
  // last beat at 10.0, t = 10.2 and beatCount 8 give 8.4.
  const double fraction = lock_.period > 0 ? std::clamp((t - lock_.lastBeat) / lock_.period, 0.0, 0.999) : 0.0;
  out.trackerBeats = double(lock_.beatCount) + fraction;
}

void PlaceHearing::pulse(double dt, PlaceHeard& out) {
  const bool quiet = silence_ >= 0.25 || pauseFlag_;
  bool raised = false;
  // Once locked, pulses follow grid beats; before any lock they follow the fallback clock crossing
  // a whole beat.
  if (beatsLoaded_ && everLocked_) {
    raised = out.gridBeat && !quiet;
  } else if (!everLocked_ && !quiet) {
    raised = std::floor(clock_.phase) > std::floor(pulsePhase_);
    pulsePhase_ = clock_.phase;
  }
  if (raised) {
    pulse_ = 1;
    out.trackerPulsed = true;
  } else {
    // Decays with a 0.14 s time constant; the fallback constant is that same decay over 1/60 s.
    pulse_ *= float(dt > 0 && dt < 1 ? std::exp(-dt / 0.14) : std::exp(-0.11904761904761904));
  }
  out.trackerPulse = pulse_;
}

void PlaceHearing::phrase(PlaceHeard& out) {
  // A bar is four beats: going from 3.9 to 4.1 beats starts a new one.
  const bool newBar = std::floor(out.beats / 4) > std::floor(lastBeats_ / 4);
  if (out.section != 0 || (newBar && out.beats - lastMark_ >= 32)) {
    out.phraseMark = true;
    lastMark_ = out.beats;
  }
  lastBeats_ = out.beats;
}

void PlaceHearing::followMelody(const FrameTime& time, const Heard& heard, PlaceHeard& out) {
  if (heard.stream != melodyStream_) {
    melodyStream_ = heard.stream;
    melodyFedUntil_ = -1;
  }
  const double rate = heard.sampleRate;
  if (!heard.samples.empty() && rate > 0) {
    const std::size_t count = heard.samples.size();
    // Skips samples that an overlapping earlier window of the same stream already fed: a 0.05 s
    // overlap at 16 kHz skips about 800.
    const std::size_t skip =
        melodyFedUntil_ < heard.windowStart
            ? 0
            : std::min(count, std::size_t(std::ceil(rate * (melodyFedUntil_ - heard.windowStart))));
    if (skip < count)
      melody_->feed(heard.samples.subspan(skip), rate, heard.windowStart + double(skip) / rate, heard.stream);
    // Stores the window's end, so the next window resumes there.
    melodyFedUntil_ = heard.windowStart + heard.windowSeconds;
  }
  const MelodyTracker::Answer answer = melody_->at(time.time);
  out.melodyVoiced = answer.voiced;
  out.melodyNote = answer.note;
  out.melodyArrived = answer.arrived;
  if (settings_.waitForMelody) melody_->wait();
}

void PlaceHearing::watchPause(bool silent, double dt) {
  const float step = float(std::max(dt, 0.0));
  silentRun_ = silent ? silentRun_ + step : 0.0f;
  soundRun_ = silent ? 0.0f : soundRun_ + step;
  // Three seconds of silence raise the pause and 0.3 s of sound clears it; in between, it keeps
  // its state.
  if (silentRun_ >= 3)
    pauseFlag_ = true;
  else if (soundRun_ >= 0.3f)
    pauseFlag_ = false;
}

PlaceHeard& PlaceHearing::build(PlaceHeard& out, const FrameTime& time, const Heard& heard) {
  // Cleared every frame so no field carries over from the last one.
  out = PlaceHeard{};
  const double dt = time.dt;
  const double t = time.time;
  bandLevels(heard, dt, out);
  loudness(heard, dt, out);
  clock_.advance(dt, heard.tempoGuess, heard.tempoConfidence, heard.onset, silence_ >= 1, out.silent);
  listener_.setBeatsFromHear(true);
  stepBeats(time, heard, out);
  trackerBeats(t, out);
  pulse(dt, out);
  out.target = beatTarget(clock_, intervals_, t);
  glide_.step(dt, out.target.beats, out.target.rate, out.silent);
  out.beats = glide_.phase;
  out.rate = glide_.shownRate;
  out.tempo = out.target.bpm;
  out.section = sections_.step(dt, out.rms, out.peak, out.beats);
  phrase(out);
  if (melody_) followMelody(time, heard, out);
  watchPause(out.silent, dt);
  return out;
}

BeatTarget PlaceHearing::beatTarget(const BeatClock& clock, const BeatIntervals& intervals, double t) {
  // Uses the interval history while the last beat is less than 2.5 periods old, and the fallback
  // clock otherwise. With three intervals the period is their median, and with two their mean:
  // 0.5, 0.52 and 0.9 give 0.52.
  const std::size_t k = std::size_t(std::min<std::uint64_t>(intervals.intervalCount, 3));
  if (k > 0) {
    const std::array<double, 3>& i = intervals.interval;
    const double m = k == 1   ? i[0]
                     : k == 2 ? (std::min(i[0], i[1]) + std::max(i[0], i[1])) / 2
                              : std::max(std::min(i[0], i[1]), std::min(std::max(i[0], i[1]), i[2]));
    const double since = t - intervals.lastBeatTime;
    if (m > 0 && since < 2.5 * m)
      return {double(intervals.totalBeats) + std::clamp(since / m, 0.0, 0.999), 1 / m, 60 / m};
  }
  return {clock.phase, clock.shownRate, clock.tempo};
}

}  // namespace lum
