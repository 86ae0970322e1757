// The marsh around the geese: landed geese paddling about their places and keeping clear of one another, the
// reeds bending in the gusts, and the wind and the waves following the music.
#include <algorithm>
#include <cmath>

#include "places/vol8/GeeseWorld.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265358979f;

// Turns the wish d toward the steer angle's clamped turn by the weight.
float steer(float d, float toward, float yaw, float weight) {
  // With weight 1, d becomes 2 × geeseWrap(toward - yaw) clamped to ±0.6. With weight 0, d is
  // unchanged.
  return d + weight * (std::clamp(2 * geeseWrap(toward - yaw), -0.6f, 0.6f) - d);
}

}  // namespace

void GeeseWorld::swim(float dt) {
  const float l = loudness;
  // quiet is 0 in silence and reaches 1 at loudness 0.04; it scales both the paddle pace and the
  // turning.
  const float quiet = std::clamp(l / 0.04f, 0.0f, 1.0f);
  const float k = std::min(0.8f * dt, 1.0f);
  for (GeeseBird& bird : birds) {
    if (!bird.inUse || !bird.onWater || bird.takeoffStage != 0 || bird.skein < 0) continue;
    if (!restsOnWater(skeins[static_cast<std::size_t>(bird.skein)], bird)) continue;
    const float fx = -std::sin(bird.yaw), fz = -std::cos(bird.yaw);
    if (!bird.paddling) {
      bird.paddling = true;
      // On the first paddling frame the speed starts from the bird's forward velocity minus a
      // drift allowance, floored at zero.
      bird.paddleSpeed = std::max(bird.velocity.x * fx + bird.velocity.z * fz - 0.12f * (0.3f + mid), 0.0f);
    }
    bird.paddlePhase += dt * (0.35f + 0.65f * l) * quiet;
    // The wanted speed swings between 0 and 0.42 × (0.35 + 0.65·loudness). The seed gives each
    // bird its own phase.
    const float wanted =
        quiet * (0.5f + 0.5f * std::sin(0.45f * bird.paddlePhase + 17 * bird.seed)) * (0.35f + 0.65f * l) * 0.42f;
    bird.paddleSpeed += k * (wanted - bird.paddleSpeed);
    float d = 0.35f * (0.7f * std::sin(0.53f * bird.paddlePhase + 29 * bird.seed) +
                       0.3f * std::sin(1.31f * bird.paddlePhase + 7 * bird.seed));
    const float ox = bird.paddleOffset.x, oz = bird.paddleOffset.z;
    const float away = std::hypot(ox, oz);
    // At yaw atan2(ox, oz) the forward vector is (-ox, -oz)/away, pointing back at the bird's
    // place. Past 0.6 the pull back grows to full weight at 1.2.
    const float back = std::atan2(ox, oz);
    if (away > 0.6f) d = steer(d, back, bird.yaw, std::clamp((away - 0.6f) / 0.6f, 0.0f, 1.0f));
    float g = 1;
    for (const GeeseBird& other : birds) {
      if (&other == &bird || !other.inUse || !other.onWater) continue;
      const float dx = other.position.x - bird.position.x, dz = other.position.z - bird.position.z;
      const float dist = std::hypot(dx, dz);
      const float ahead = dist > 1e-4f ? (dx * fx + dz * fz) / dist : 0.0f;
      if (dist < 2.2f && ahead > 0) {
        // atan2(dx, dz) faces directly away from the neighbour, and the turn is stronger the
        // closer the neighbour is. g slows the bird for a neighbour straight ahead: to zero within
        // 1.1, and at distance 1.65 to 0.5.
        d = steer(d, std::atan2(dx, dz), bird.yaw, 1 - dist / 2.2f);
        g = std::min(g, 1 - ahead * (1 - std::clamp((dist - 1.1f) / 1.1f, 0.0f, 1.0f)));
      }
    }
    // Past 1.6 the leash tightens to full weight at 2.0, and the outward part of the paddling is
    // cut by the same amount.
    if (away > 1.6f) {
      const float n = std::clamp((away - 1.6f) / 0.4f, 0.0f, 1.0f);
      d = steer(d, back, bird.yaw, n);
      const float outward = ox * fx + oz * fz;
      if (outward > 0) g = std::min(g, 1 - n * outward / away);
    }
    // The turn rate is capped at 0.6 rad/s. Only paddleOffset moves here, not position.
    bird.yaw = geeseWrap(bird.yaw + dt * quiet * std::clamp(d, -0.6f, 0.6f));
    bird.paddleOffset.x += dt * g * bird.paddleSpeed * -std::sin(bird.yaw);
    bird.paddleOffset.z += dt * g * bird.paddleSpeed * -std::cos(bird.yaw);
  }
}

// This looks at birds resting on the water in a skein.
void GeeseWorld::keepApart(float dt) {
  std::array<std::int32_t, kBirds> listed{};
  std::array<GeeseVector, kBirds> push{};
  std::size_t count = 0;
  for (int i = 0; i < kBirds; ++i) {
    const GeeseBird& bird = birds[static_cast<std::size_t>(i)];
    if (bird.inUse && bird.onWater && bird.takeoffStage == 0 && bird.skein >= 0) listed[count++] = i;
  }
  // How willing a bird is to give way along `dir`: less when it is already far out from its place and the push
  // would take it further.
  const auto willing = [](const GeeseBird& bird, float dirX, float dirZ) {
    const float o = std::hypot(bird.paddleOffset.x, bird.paddleOffset.z);
    if (o <= 1.6f) return 1.0f;
    const float outward = std::max((bird.paddleOffset.x * dirX + bird.paddleOffset.z * dirZ) / o, 0.0f);
    return 1 - outward * std::clamp((o - 1.6f) / 0.4f, 0.0f, 1.0f);
  };
  for (std::size_t a = 0; a < count; ++a) {
    const GeeseBird& bi = birds[static_cast<std::size_t>(listed[a])];
    for (std::size_t b = a + 1; b < count; ++b) {
      const GeeseBird& bj = birds[static_cast<std::size_t>(listed[b])];
      const float px = bj.position.x - bi.position.x, pz = bj.position.z - bi.position.z;
      const float vx = bj.velocity.x - bi.velocity.x, vz = bj.velocity.z - bi.velocity.z;
      const float vv = vx * vx + vz * vz;
      // tau is the time of closest approach within the next 0.8 s, given the relative velocity.
      // Birds moving apart get tau = 0 and are tested at their current separation.
      const float tau = vv > 1e-8f ? std::clamp(-(px * vx + pz * vz) / vv, 0.0f, 0.8f) : 0.0f;
      const float sx = px + tau * vx, sz = pz + tau * vz;
      // 1.21 is 1.1². Only pairs predicted to come within 1.1 are pushed.
      if (sx * sx + sz * sz >= 1.21f) continue;
      const float g = std::hypot(sx, sz);
      // Birds at the same spot get a direction from bi's seed instead of a division by zero.
      const float nx = g > 1e-4f ? sx / g : std::cos(6.28f * bi.seed);
      const float nz = g > 1e-4f ? sz / g : std::sin(6.28f * bi.seed);
      const float willI = willing(bi, -nx, -nz), willJ = willing(bj, nx, nz);
      // Equal willingness gives 0.5 each. If bi is unwilling (0) and bj fully willing (1), share =
      // 0, so bj takes the whole push.
      const float share = 0.5f + 0.5f * (willI - willJ) / std::max(willI + willJ, 0.1f);
      const float amount = 1.1f - g;
      push[a].x -= nx * amount * share;
      push[a].z -= nz * amount * share;
      push[b].x += nx * amount * (1 - share);
      push[b].z += nz * amount * (1 - share);
    }
  }
  for (std::size_t a = 0; a < count; ++a) {
    const float d = std::hypot(push[a].x, push[a].z);
    if (!(d > 0)) continue;
    // Each bird moves at most min(8d, 0.8) per second and never past its full push, since f ≤ 1.
    // For d = 0.05 the rate is 0.4 per second.
    const float f = std::min(std::min(8 * d, 0.8f) * dt / d, 1.0f);
    GeeseBird& bird = birds[static_cast<std::size_t>(listed[a])];
    bird.paddleOffset.x += push[a].x * f;
    bird.paddleOffset.z += push[a].z * f;
  }
}

void GeeseWorld::swayReeds(float dt) {
  // The section flash fades with a 2.5 s time constant; the gust phase speeds up with it and with
  // the mid bands.
  sectionFlash *= std::exp(-dt / 2.5f);
  gustPhase += dt * (0.15f + 1.4f * (sectionFlash + lowMid + mid));
  const float push = 0.04f + 0.2f * lowMid + 0.16f * mid + 0.25f * sectionFlash;
  const float flutter = 0.05f * (sectionFlash + lowMid + mid);
  for (GeeseReed& reed : reeds) {
    const float g = std::sin(6.28f * reed.phase + (0.8f + reed.phase) * gustPhase);
    const float target = reed.rest - 0.55f * (push + flutter * g) * reed.response;
    const float omega = 2 * kPi * reed.freq;
    // Each reed is a damped spring at freq, with damping ratio 0.28 (0.56ω = 2ζω), pulled toward a
    // bend of rest minus the gust push.
    reed.speed += dt * (-omega * omega * (reed.angle - target) - 0.56f * omega * reed.speed);
    reed.angle = std::clamp(reed.angle + dt * reed.speed, -0.45f, 0.45f);
  }
}

void GeeseWorld::blowWind(float dt) {
  // finite turns NaN or infinite band levels into 0 before they reach the smoothed values.
  const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  const float gustTarget = std::clamp(finite(0.35f * mid + 0.85f * high + 0.4f * sectionFlash), 0.0f, 1.0f);
  // The gust rises in 0.12 s and falls over 1.4 s. The wind below rises in 1 s and falls over 4 s.
  gust = gustTarget + (gust - gustTarget) * std::exp(-dt / (gust < gustTarget ? 0.12f : 1.4f));
  const float windTarget = std::clamp(finite(0.35f * lowMid + 0.55f * mid + 0.6f * sectionFlash), 0.0f, 1.0f);
  wind = windTarget + (wind - windTarget) * std::exp(-dt / (wind < windTarget ? 1.0f : 4.0f));
  const float v = 3.2f * wind + 0.6f * gust;
  windScroll[0] -= dt * v * std::cos(heading);
  windScroll[1] -= dt * v * std::sin(heading);
  for (float& scroll : windScroll) {
    // Scrolls are wrapped into [0, 8192) and wave phases below into [0, 2π), so they keep their
    // precision however long the place runs.
    scroll -= 8192 * std::floor(scroll / 8192);
    if (scroll >= 8192) scroll = 0;  // a tiny negative value rounds up to the wrap itself
  }
  for (GeeseWave& wave : waves) {
    wave.phase -= dt * wave.omega;
    wave.phase -= 2 * kPi * std::floor(wave.phase / (2 * kPi));
    if (wave.phase >= 2 * kPi) wave.phase = 0;
  }
}

}  // namespace lum
