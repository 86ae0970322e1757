/*
 * Turns each frame's samples into three levels: presence, which is 1 while sound was heard within
 * the last 1.875 s; wind, which is high when the sound is quiet against its slowly decaying peak;
 * and kick. Presence and wind pass through three smoothing stages.
 */
#include "places/vol1/cousins/HairHearing.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kHeardLevel = 0.004;
constexpr double kPresenceHold = 1.875;
constexpr double kPeakDecay = 20;

// Each stage moves towards the one before it, the first towards the target.
void cascade(std::array<double, 3>& stages, double target, double gain) {
  double before = target;
  for (double& stage : stages) {
    stage += gain * (before - stage);
    before = stage;
  }
}

}  // namespace

void HairHearing::hear(double now, double dt, std::span<const float> samples, float kickStrength, bool kicked) {
  double loudest = 0;
  for (const float sample : samples) loudest = std::max(loudest, static_cast<double>(std::fabs(sample)));
  if (loudest > kHeardLevel) lastHeard = now;
  const double presenceTarget = lastHeard >= 0 && now - lastHeard <= kPresenceHold ? 1.0 : 0.0;
  if (dt > 0 && dt <= 1) {
    // At 60 frames a second each stage closes about 3.3% of its gap; a dt outside (0, 1] skips the
    // smoothing, so the levels repeat.
    const double gain = 1 - std::exp(-2 * dt);
    cascade(presenceStages, presenceTarget, gain);
    peak = std::max(peak * std::exp(-dt / kPeakDecay), loudest);
    // Loudness of half the peak or more gives a wind target of 0, and silence gives 1.
    const double windTarget = peak > kHeardLevel ? std::clamp(1 - 2 * loudest / peak, 0.0, 1.0) : 1.0;
    cascade(windStages, windTarget, gain);
  }
  presence = static_cast<float>(std::clamp(presenceStages[2], 0.0, 1.0));
  wind = static_cast<float>(std::clamp(windStages[2], 0.0, 1.0));
  kick = kicked ? std::clamp(kickStrength / 5.0f, 0.0f, 1.0f) : 0.0f;
}

}  // namespace lum
