/*
 * Each frame, step either obeys the fixed camera or counts whole bars from the beats that have
 * passed. It moves to the next camera in turn when the wait is due and that camera is ready.
 */
#include "painting/CameraChoice.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kBeatsABar = 4;
constexpr double kLongestBeatStep = 4;         // a longer jump is a new track or a seek, not music heard
constexpr std::uint64_t kBarsAfterSection = 8;
constexpr std::uint64_t kBarsAtMost = 16;

}  // namespace

void CameraChoice::step(std::int32_t fixed, double beats, std::int32_t section,
                        const std::function<bool(int)>& ready) {
  // With no cameras, nothing changes.
  if (count < 1) return;
  if (fixed != 0) {
    // For example, fixed 9 with 3 cameras gives camera 2, and a negative setting gives camera 0.
    camera = std::clamp(fixed, 1, count) - 1;
    return;
  }
  if (!std::isfinite(beats) || count < 2) return;
  const double stepped = beats - lastBeats;
  // Backward steps and long jumps add nothing, but lastBeats still moves on, so counting resumes
  // on the next frame.
  if (haveLastBeats && stepped > 0 && stepped < kLongestBeatStep) beatTotal += stepped;
  lastBeats = beats;
  haveLastBeats = true;
  if (section != 0) ++sections;
  const auto nowBar = static_cast<std::uint64_t>(std::floor(beatTotal)) / static_cast<std::uint64_t>(kBeatsABar);
  if (nowBar == bar) return;
  bar = nowBar;
  const std::uint64_t bars = bar >= barAtSwitch ? bar - barAtSwitch : 0;
  const int next = (camera + 1) % count;
  const bool due = (sections > sectionsAtSwitch && bars >= kBarsAfterSection) || bars >= kBarsAtMost;
  // If the next camera is not ready, another try comes at the next new bar.
  if (!due || !ready(next)) return;
  camera = next;
  barAtSwitch = bar;
  sectionsAtSwitch = sections;
}

}  // namespace lum
