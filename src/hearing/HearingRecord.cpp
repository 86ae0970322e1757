/*
 * Builds the uniform block and the hearing record that one place hands its effect each frame.
 * compose fixes the time origin and the own-clock offset on its first call and fills the uniforms
 * through composeUniforms. It then copies only the beat and melody values the place wants, and
 * points the record at the snapshot and the block.
 */
#include "hearing/HearingRecord.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "hearing/Heard.h"
#include "hearing/PlaceHearing.h"
#include "os/Tunables.h"

namespace lum {
namespace {

// The moments LUM_FIXED_CLOCK may name: from the first of January 2000 to that of 3000.
constexpr double kEarliestFixedClock = 946684800.0;
constexpr double kLatestFixedClock = 32503680000.0;

// LUM_FIXED_CLOCK=SECONDS: the clock stands at that many seconds after 1970 (UTC) for the whole run, so that a
// place that shows the time of day shows the same time on every run; negative when the variable is not set.
double fixedClockSeconds() {
  // A static local, so the variable is read on the first call only and every later call answers
  // the same.
  static const double fixed =
      tunableNumber("hearing", "LUM_FIXED_CLOCK", kEarliestFixedClock, kLatestFixedClock, -1);
  return fixed;
}

}  // namespace

double wallClockSeconds() {
  if (const double fixed = fixedClockSeconds(); fixed >= 0) return fixed;
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  const auto ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  // Ticks of 100 ns divided by 1e7 give seconds: 15,000,000 ticks give 1.5.
  return double(ticks.count()) / 1e7;
}

PlaceFrame::PlaceFrame(const Setup& setup)
    : wants_(setup.wants),
      launch_(setup.launch),
      beatOffset_(setup.beatOffset),
      ownClock_(setup.ownClock),
      timeOffset_(setup.seedTimeOffset) {}

void PlaceFrame::composeUniforms(const FrameTime& time, const Heard& heard, const PlaceHeard& placeHeard,
                                 double seconds, std::uint32_t width, std::uint32_t height) {
  // Zeroing the whole block first keeps every unnamed word, and the pulse when beats are not
  // wanted, at zero each frame.
  std::memset(&uniforms_, 0, sizeof uniforms_);
  uniforms_.time = float(seconds);
  uniforms_.dt = float(time.dt);
  uniforms_.frame = float(time.frame);
  uniforms_.width = float(std::max<std::uint32_t>(width, 1));
  uniforms_.height = float(std::max<std::uint32_t>(height, 1));
  uniforms_.pixelWidth = float(width);
  uniforms_.pixelHeight = float(height);
  // A zero height gives aspect 1; 1920 by 1080 gives about 1.778.
  uniforms_.aspect = height != 0 ? float(width) / float(height) : 1.0f;
  uniforms_.capturePeak = heard.capturePeak;
  std::copy(placeHeard.bands.begin(), placeHeard.bands.end(), uniforms_.bands);
  uniforms_.low = placeHeard.low;
  uniforms_.mid = placeHeard.mid;
  uniforms_.high = placeHeard.high;
  uniforms_.peakBand = placeHeard.peakBand;
}

Hearing& PlaceFrame::compose(Hearing& out, const FrameTime& time, const Heard& heard, const PlaceHeard& placeHeard,
                             std::uint32_t width, std::uint32_t height, bool paused) {
  // The negated test also catches NaN. A first time past an hour becomes the origin, so a first
  // time of 5,000 gives 1.5 s plus the seed offset at 5,001.5. An earlier first time keeps origin
  // 0, and the seconds follow the caller's clock.
  if (!(start_ >= 0)) start_ = time.time > 3600 ? time.time : 0;
  const double seconds = time.time - start_ + timeOffset_;
  composeUniforms(time, heard, placeHeard, seconds, width, height);
  // Taken from the caller's time, not the place's seconds: time 95 gives 15 / 40 = 0.375.
  const double cycle = std::fmod(time.time, 40.0) / 40;

  out = Hearing{};
  if (wants_.wantsBeats) {
    out.trackerPulsed = placeHeard.trackerPulsed;
    out.trackerPulse = placeHeard.trackerPulse;
    out.trackerLocked = placeHeard.trackerLocked;
    out.trackerBeats = placeHeard.trackerBeats;
    uniforms_.pulse = placeHeard.trackerPulse;
  }
  if (wants_.wantsMelody) {
    out.melodyVoiced = placeHeard.melodyVoiced;
    out.melodyNote = placeHeard.melodyNote;
    out.melodyArrived = placeHeard.melodyArrived;
  }
  out.tempo = placeHeard.tempo;
  out.fixedFlag2 = false;
  const double beats = beatOffset_ + placeHeard.beats;
  // Once the tracker has locked and the place asks for it, the uniform follows the tracker's own
  // beats, without beatOffset_.
  uniforms_.beats = float(wants_.beatUniformsTracked && placeHeard.trackerLocked ? placeHeard.trackerBeats : beats);

  out.wave = heard.samples;
  out.bands = uniforms_.bands;
  out.bandCount = FrameUniforms::bandCount;
  out.beats = beats;
  out.rate = placeHeard.rate;
  out.onset = heard.onset;
  out.kick = heard.kick;
  out.section = placeHeard.section;
  out.dt = time.dt;
  out.seconds = seconds;

  const double wall = wallClockSeconds();
  if (ownClock_) {
    // Fixed on first use, so the clock then advances with the caller's time: wall 1,000 at time 10
    // gives offset 990, and time 70 reads 1,060.
    if (ownClockOffset_ < 0) ownClockOffset_ = wall - time.time;
    out.clock = ownClockOffset_ + time.time;
  } else {
    out.clock = wall;
  }
  out.aspect = uniforms_.aspect;
  out.width = width;
  out.height = height;
  out.paused = paused;
  out.heard = &heard;
  out.uniforms = &uniforms_;
  out.gpuSeconds = 0;
  out.cycle = cycle;
  out.fixedFlag3 = true;
  out.fixedFlag4 = false;
  out.frame = time.frame;
  out.shown = shown_;
  out.gpuTotal = 0;
  return out;
}

}  // namespace lum
