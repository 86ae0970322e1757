/*
 * Steps the orchard's weather once per frame. Band levels are averaged into eight groups, and each
 * group's envelope follows its mean. A per-band spring pair leans and rocks with its envelope. The
 * wind's strength follows the bass and loudness. The wind turns on sections 3 and 4 and launches a
 * gust swell on section 1, then moves its drift offsets and flutter phases. Any state that stops
 * being finite is reset to a fallback.
 */
#include "places/vol8/OrchardWeather.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/OrchardCells.h"

namespace lum {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDirectionOffset = static_cast<double>(2.55f);

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Wraps into [0, period) by a floating remainder; a value that is not finite starts again at 0.
double wrapped(double value, double period) {
  if (!std::isfinite(value)) return 0;
  double r = std::fmod(value, period);
  // std::fmod keeps the sign of its input, so negatives are shifted up. For example, -1 with a
  // period of 10 becomes 9.
  if (r < 0) r += period;
  return std::isfinite(r) ? r : 0;
}

// Sixteen flutter rates in hertz, one for each phase in OrchardWind::phases.
constexpr std::array<float, 16> kFlutterHertz = {
    0.55f, 1.0f, 1.7f, 2.7f, 3.9f, 6.0f, 8.0f, 1.9f,
    1.37f * 0.55f, 1.37f * 1.0f, 1.37f * 1.7f, 1.37f * 2.7f, 5.343f, 1.3f, 1.833f, 2.603f};

}  // namespace

std::array<double, 8> orchardBandGroups(std::span<const float> bands) {
  std::array<double, 8> means{};
  const std::size_t n = bands.size();
  if (n == 0) return means;
  for (std::size_t k = 0; k < 8; ++k) {
    const std::size_t low = k * n / 8;
    // With fewer than 8 bands, groups overlap. For 4 bands, groups 0 and 1 both read band 0. The
    // min with n keeps high within the span.
    const std::size_t high = std::min(std::max((k + 1) * n / 8, low + 1), n);
    double sum = 0;
    for (std::size_t i = low; i < high; ++i) {
      if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
    }
    means[k] = high > low ? sum / static_cast<double>(high - low) : 0;
  }
  return means;
}

void OrchardBandEnvelope::step(double mean, double dt) {
  const double target = std::max(finiteOr(mean, 0), 0.0);
  envelope = finiteOr(envelope, 0);
  peak = finiteOr(peak, 0.02);
  if (dt > 0) {
    // The envelope rises with a 0.06 s time constant and falls with 0.9 s. The peak decays over
    // about 7 s but never drops below the envelope or 0.02, so norm stays within 0 to 1.
    const double tau = envelope < target ? 0.06 : 0.9;
    envelope = target + (envelope - target) * std::exp(-dt / tau);
    peak = std::max({0.02, envelope, peak * std::exp(-dt / 7)});
  }
  if (target <= 0 && envelope < 0.0001) envelope = 0;
  norm = std::clamp(envelope / peak, 0.0, 1.0);
}

void OrchardBandSway::step(int index, double level, double dt) {
  if (dt <= 0) return;
  const double d = std::clamp(finiteOr(level, 0), 0.0, 1.0);
  // A rise of the band kicks the sway, even bands one way and odd bands the other.
  swayVelocity += std::max(d - lastLevel, 0.0) * 0.08 * (index % 2 == 0 ? 1 : -1);
  lastLevel = d;
  // Higher bands lean and rock at faster rates. Band 0 leans at 0.42 Hz and rocks at 0.58 Hz.
  const double leanOmega = kTwoPi * (0.42 + 0.07 * index);
  const double swayOmega = kTwoPi * (0.58 + 0.09 * index);
  // Integration runs at about 120 substeps per second: a 1/60 s frame takes 2 substeps. Velocity
  // is updated before position in each substep.
  const int substeps = std::max(static_cast<int>(std::ceil(dt * 120)), 1);
  const double h = dt / substeps;
  for (int i = 0; i < substeps; ++i) {
    leanVelocity += h * (leanOmega * leanOmega * (0.025 * d - lean) - 0.32 * leanOmega * leanVelocity);
    lean += h * leanVelocity;
    swayVelocity += h * (-swayOmega * swayOmega * sway - 0.32 * swayOmega * swayVelocity);
    sway += h * swayVelocity;
  }
  const bool limited = std::fabs(lean) > kLimit || std::fabs(sway) > kLimit;
  lean = finiteOr(std::clamp(lean, -kLimit, kLimit), 0);
  sway = finiteOr(std::clamp(sway, -kLimit, kLimit), 0);
  leanVelocity = finiteOr(leanVelocity, 0);
  swayVelocity = finiteOr(swayVelocity, 0);
  const bool small = std::fabs(lean) < 0.001 && std::fabs(sway) < 0.001 && std::fabs(leanVelocity) < 0.001 &&
                     std::fabs(swayVelocity) < 0.001;
  // State snaps to exact rest only when the band is silent, nothing was clamped, and all four
  // values are tiny.
  if (d <= 0 && !limited && small) lean = leanVelocity = sway = swayVelocity = 0;
}

double OrchardWind::direction() const { return angle + kDirectionOffset; }

void OrchardWind::step(double bass, double loudness, std::int32_t section, bool silent, double dt,
                       std::uint32_t seed) {
  if (dt <= 0) return;
  // When silent, the target strength is 0. Otherwise it is 70% bass and 30% loudness.
  const double target = silent ? 0 : std::clamp(0.7 * finiteOr(bass, 0) + 0.3 * finiteOr(loudness, 0), 0.0, 1.0);
  strength = finiteOr(strength, 0);
  // Wind picks up quickly (0.18 s) and dies down slowly (2.2 s).
  const double tau = strength < target ? 0.18 : 2.2;
  strength = std::clamp(target + (strength - target) * std::exp(-dt / tau), 0.0, 1.0);
  if (strength < 0.002 && target == 0) strength = 0;
  if (section == 3 || section == 4) {
    ++turns;
    const std::uint32_t mixed =
        orchard::lowbias32(seed + 24263u) ^ static_cast<std::uint32_t>(turns * 0x9E3779B1u);
    targetAngle = (2 * orchard::unitValue(mixed) - 1) * 0.32;
  } else if (section == 1) {
    front = kSwellStart;
    swell = 1;
  }
  // The wind turns before it drifts, so drift uses this step's direction.
  turn(dt);
  moveSwell(dt);
  drift(dt);
  flutter(dt);
}

// A critically damped spring drawing the angle to its target, solved exactly over the step.
void OrchardWind::turn(double dt) {
  constexpr double omega = 0.9;
  const double x = angle - targetAngle;
  const double v = turnRate;
  const double e = std::exp(-omega * dt);
  const double nextX = (x + (v + omega * x) * dt) * e;
  const double nextV = (v - omega * dt * (v + omega * x)) * e;
  angle = finiteOr(targetAngle + nextX, 0);
  turnRate = finiteOr(nextV, 0);
  if (std::fabs(angle - targetAngle) < 0.00001 && std::fabs(turnRate) < 0.00001) {
    angle = targetAngle;
    turnRate = 0;
  }
}

// The gust front crosses 125 m in about 19 s while the swell fades out.
void OrchardWind::moveSwell(double dt) {
  // This also returns when swell is NaN.
  if (!(swell > 0)) return;
  front += 6.5 * dt;
  const double g = (front + 100) / 125;
  if (g >= 1) {
    swell = 0;
    front = 0;
    return;
  }
  // Example: halfway across (g = 0.5), the swell is 0.75.
  swell = std::max(0.0, 1 - g * g);
  if (swell == 0) front = 0;
}

void OrchardWind::drift(double dt) {
  const double c = std::cos(direction());
  const double s = std::sin(direction());
  const double speed = 5 * strength + 1.5 * swell;
  // Drifts wrap at fixed periods so the floats keep their precision over long runs.
  driftX = wrapped(driftX + speed * c * dt, 1536);
  slowDriftX = wrapped(slowDriftX + 0.8 * speed * c * dt, 224);
  farDriftX = wrapped(farDriftX + 24 * c * strength * dt, 41600);
  driftZ = wrapped(driftZ + speed * s * dt, 1536);
  slowDriftZ = wrapped(slowDriftZ + 0.8 * speed * s * dt, 224);
  farDriftZ = wrapped(farDriftZ + 24 * s * strength * dt, 41600);
  travel = wrapped(travel + 16 * (strength + 0.5 * swell) * dt, 512 * 3.141592653589793);
}

// The leaves' flutter stands still in a dead calm and runs at its full rate from a strength of 0.06.
void OrchardWind::flutter(double dt) {
  // Example: a combined strength of 0.03 gives u = 0.5 and runs flutter at half its rate.
  const double u = std::min(1.0, (strength + swell) / 0.06);
  const double k = u * u * (3 - 2 * u);
  for (std::size_t i = 0; i < phases.size(); ++i) {
    phases[i] = wrapped(phases[i] + k * dt * kTwoPi * static_cast<double>(kFlutterHertz[i]), kTwoPi);
  }
}

float OrchardWind::localStrength(float x, float z) const {
  // This is value noise on a 24-unit grid that moves with the wind's drift.
  const float gx = (x - static_cast<float>(driftX)) / 24.0f;
  const float gz = (z - static_cast<float>(driftZ)) / 24.0f;
  const float cellX = std::floor(gx);
  const float cellZ = std::floor(gz);
  const float fx = gx - cellX;
  const float fz = gz - cellZ;
  const float sx = fx * fx * (3 - 2 * fx);
  const float sz = fz * fz * (3 - 2 * fz);
  const auto corner = [](float cx, float cz) {
    // Corners repeat every 64 cells, which is 1536 units, the same period driftX and driftZ wrap
    // at. Wrapping the drift therefore causes no jump in the noise.
    const auto wrap = [](float v) { return static_cast<std::uint32_t>(((static_cast<int>(v) % 64) + 64) % 64); };
    const std::uint32_t mixed = orchard::lowbias32(wrap(cz) + 0x632BE5ABu) ^ (wrap(cx) * 0x9E3779B1u);
    return static_cast<float>(orchard::unitValue(mixed));
  };
  const float near = corner(cellX, cellZ) + sx * (corner(cellX + 1, cellZ) - corner(cellX, cellZ));
  const float far = corner(cellX, cellZ + 1) + sx * (corner(cellX + 1, cellZ + 1) - corner(cellX, cellZ + 1));
  const float noise = near + sz * (far - near);
  const float d = static_cast<float>(direction());
  const float along = std::cos(d) * (x + 2) + std::sin(d) * z;
  const float fromFront = (along - static_cast<float>(front)) / 9.0f;
  // The gust is a band about 9 units wide at the front, plus a lasting 0.25 everywhere the front
  // has already passed.
  const float gust = 0.9f * std::exp(-fromFront * fromFront) + (along < static_cast<float>(front) ? 0.25f : 0.0f);
  // Noise scales the steady wind between 0.45× and 1.55× its strength.
  const float w = static_cast<float>(strength) * (0.45f + 1.1f * noise) + static_cast<float>(swell) * gust;
  return std::clamp(w, 0.0f, 1.5f);
}

std::array<float, 16> OrchardWind::phaseFloats() const {
  std::array<float, 16> out{};
  for (std::size_t i = 0; i < phases.size(); ++i) out[i] = static_cast<float>(phases[i]);
  return out;
}

}  // namespace lum
