/*
 * Steps the music tally once a frame: after the frame length is checked, the beat clock's advance
 * is added to `beats`, the page is turned for each newly completed group of eight beats, the
 * frame's events are counted, the tempo is read, the eye may move on at a new bar, and the
 * loudness and band levels are eased. Order matters: page turns and the eye read `beats` only
 * after this frame's step is added, and `sections` is raised before moveEye, so a section change
 * can move the eye in the same frame.
 */
#include "places/vol5/DepartureTally.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Time constants for easing: levels rise fast and fall slowly.
constexpr double kRiseSeconds = 0.1;
constexpr double kFallSeconds = 0.55;

float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Moves `now` toward `target` by 1 - e^(-seconds/tau); rising from 0 to 1 over 0.1 s gives about
// 0.632, falling from 1 to 0 over 0.55 s leaves about 0.368.
float eased(float now, float target, double seconds) {
  const double tau = target > now ? kRiseSeconds : kFallSeconds;
  return float(now + (target - now) * (1.0 - std::exp(-seconds / tau)));
}

// Spreads a group number into well-mixed bits, so which groups turn the page follows no plain
// pattern.
std::uint64_t mixed(std::uint64_t group) {
  std::uint64_t h = group * 0xbf58476d1ce4e5b9ull + 0xd67411c46c86742dull;
  h ^= h >> 31;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 29);
}

}  // namespace

void DepartureTally::step(const Heard& heard, double seconds) {
  // The negated test also turns away NaN.
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  countBeats(heard.beatClock);
  turnPages();
  kicks += heard.kick ? 1 : 0;
  newSounds += heard.onset ? 1 : 0;
  hats += heard.hat ? 1 : 0;
  // `rate` is beats a second, so 2.0 becomes 120.
  if (heard.rate > 0 && std::isfinite(heard.rate)) tempo = std::int32_t(std::round(std::min(heard.rate * 60, 999.0)));
  sections += heard.sectionChanged ? 1 : 0;
  moveEye();
  ease(heard.bands, heard.samples, seconds);
}

void DepartureTally::countBeats(double beatClock) {
  if (!std::isfinite(beatClock)) return;
  // Only forward steps shorter than 4 beats count. A backward jump or a leap of 4 or more adds
  // nothing and only re-bases `lastBeat`, and the first step sets it alone.
  const double forward = beatClock - lastBeat;
  if (hasBeat && forward > 0 && forward < 4) beats += forward;
  lastBeat = beatClock;
  hasBeat = true;
}

void DepartureTally::turnPages() {
  if (!std::isfinite(beats) || beats < 0) return;
  // Completed groups of eight: 17.5 beats gives 2.
  const auto counted = std::uint64_t(std::floor(beats / 8));
  // Starting from groups + 1 checks each group once, even when several complete in one frame; only
  // groups whose mixed value is a multiple of 3 turn the page.
  for (std::uint64_t group = groups + 1; group <= counted; ++group) {
    if (mixed(group) % 3 != 0) continue;
    page = !page;
    pageTurned = true;
    pageTurnBeat = 8.0 * double(group);
  }
  groups = std::max(groups, counted);
}

void DepartureTally::moveEye() {
  if (!std::isfinite(beats) || beats < 0) return;
  const auto now = std::uint64_t(std::floor(beats / 4));
  if (now == bar) return;
  bar = now;
  // With `eyeBar` 0, bar 16 moves the eye, and so does bar 8 when a section change was heard
  // since; the eye cycles 1, 2, 3, 1.
  const std::uint64_t barsSince = now > eyeBar ? now - eyeBar : 0;
  if (barsSince >= 16 || (barsSince >= 8 && sections > eyeSections)) {
    eye = eye % 3 + 1;
    eyeBar = now;
    eyeSections = sections;
  }
}

void DepartureTally::ease(std::span<const float> bands, std::span<const float> samples, double seconds) {
  double squares = 0;
  for (float sample : samples) squares += double(finiteOrZero(sample)) * finiteOrZero(sample);
  // Root mean square of the samples, tripled and clamped: an RMS of 0.2 gives a target of 0.6.
  const double loudness = samples.empty() ? 0.0 : std::sqrt(squares / double(samples.size()));
  level = eased(level, float(std::clamp(loudness * 3, 0.0, 1.0)), seconds);
  float sum = 0;
  const std::size_t n = bands.size();
  for (std::size_t group = 0; group < bandLevels.size(); ++group) {
    float loudest = 0;
    // Splits n bands into six ranges by integer division: with 32 bands, group 0 covers 0 to 4 and
    // group 1 covers 5 to 9. With fewer than six bands some ranges are empty and read 0.
    for (std::size_t band = group * n / 6; band < (group + 1) * n / 6; ++band) {
      loudest = std::max(loudest, finiteOrZero(bands[band]));
    }
    bandLevels[group] = eased(bandLevels[group], std::clamp(loudest, 0.0f, 1.0f), seconds);
    sum += bandLevels[group];
  }
  meanLevel = sum / 6;
}

}  // namespace lum
