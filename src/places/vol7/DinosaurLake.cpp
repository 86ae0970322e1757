#include <algorithm>
#include <cmath>

#include "os/Random.h"
#include "places/vol7/DinosaurState.h"

namespace lum {
namespace {

constexpr float kTurn = 6.2831855f;
// Without a seed the visitors come in this order, the first new thing taking entry 1.
constexpr std::array<std::int32_t, 12> kVisitorOrder = {0, 1, 2, 3, 2, 0, 3, 1, 3, 2, 1, 0};

}  // namespace

float DinosaurState::draw() {
  xorshift32(random);
  return float(unit24(random));
}

void DinosaurState::splash(float x, float y, float strength, bool byVisitor) {
  const auto weakest = std::min_element(ripples.begin(), ripples.end(), [](const DinosaurRipple& a, const DinosaurRipple& b) {
    return a.strength < b.strength;
  });
  *weakest = DinosaurRipple{x, y, 0, strength, byVisitor};
}

void DinosaurState::dealVisitors(std::int32_t avoid) {
  visitorDeck = {0, 1, 2, 3};
  for (std::int32_t i = 3; i >= 1; --i) {
    const std::int32_t j = std::min(std::int32_t(std::floor(draw() * float(i + 1))), i);
    std::swap(visitorDeck[std::size_t(i)], visitorDeck[std::size_t(j)]);
  }
  if (visitorDeck[0] == avoid) {
    const std::int32_t j = std::min(std::int32_t(std::floor(draw() * 3)), 2);
    std::swap(visitorDeck[0], visitorDeck[std::size_t(1 + j)]);
  }
  deckPosition = 0;
}

void DinosaurState::reset(std::uint32_t seed) {
  *this = DinosaurState();
  if (seed == 0) return;
  seeded = true;
  random = lowbias32(seed) | 1u;
  dealVisitors(-1);
  visitor = visitorDeck[std::size_t(deckPosition++)];
  timeOfDay = std::floor(draw() * 12) * 0.5f;
  variantOffset = std::int32_t(std::floor(draw() * 3)) % 3;
  variant = float(variantOffset);
  wade = wadeTarget = draw() < 0.5f ? 0.0f : 1.0f;
  leapDirection = draw() < 0.5f ? 1.0f : -1.0f;
  kicksToLeap = std::int32_t(std::floor(draw() * 3)) % 3;
  phaseB = draw() * kTurn;
  phaseC = draw() * kTurn;
  phaseA = draw() * kTurn;
  drift = draw() * 5;
  beatOffset = std::floor(double(draw()) * 256) * 16;
  lastBeats = beatOffset;
  pose();
}

// A change of section after twenty seconds of music since the last one brings a new thing: the dinosaur wades
// in or out, the next visitor comes, the day moves on and the dinosaur blinks.
void DinosaurState::newThing(std::int32_t section) {
  musicSinceNewThing = 0;
  ++newThings;
  if (section == 1 || section == 3) {
    wadeTarget = 1;
  } else if (section == 2) {
    wadeTarget = 0;
  } else {
    wadeTarget = wadeTarget <= 0.5f ? 1.0f : 0.0f;
  }
  if (seeded) {
    if (deckPosition >= 4) dealVisitors(visitor);
    visitor = visitorDeck[std::size_t(deckPosition++)];
  } else {
    visitor = kVisitorOrder[newThings % kVisitorOrder.size()];
  }
  dayBudget = std::min(1.5f, dayBudget + 0.5f);
  variant = float((std::int32_t(newThings / 2) + variantOffset) % 3);
  sinceBlink = 0;
}

void DinosaurState::moveWorld(const DinosaurInput& in, float dt) {
  if (in.section != 0) {
    ++sectionsHeard;
    if (musicSinceNewThing >= 20) newThing(in.section);
  }
  const float day = std::min(0.1f * dt, dayBudget);
  timeOfDay = std::fmod(timeOfDay + day, 6.0f);
  dayBudget -= day;
  met = met || presence > 0.5f;
  for (std::size_t k = 0; k < visitorSprings.size(); ++k) {
    visitorSprings[k].toward(met && visitor == std::int32_t(k) ? 1.0f : 0.0f, 0.8f, dt);
    visitorLevels[k] = std::clamp(visitorSprings[k].position, 0.0f, 1.0f);
  }
  phaseA = std::fmod(phaseA + dt * (0.4f + 1.6f * high) * presence, kTurn);
  phaseB = std::fmod(phaseB + dt * (0.3f + 0.5f * high) * presence, kTurn);
  phaseC = std::fmod(phaseC + dt * (5.0f + 12.0f * high) * presence, kTurn);
  moveJumper(in.kick, dt);
}

// While the jumper keeps the dinosaur company it leaps out of the lake on every third kick, each time the other
// way, with a splash where it leaves the water and one where it comes back in.
void DinosaurState::moveJumper(bool kick, float dt) {
  if (kick && leap < 0 && visitorLevels[1] > 0.6f && ++kicksToLeap >= 3) {
    kicksToLeap = 0;
    leapDirection = -leapDirection;
    leapX = 0.95f + 0.45f * draw();
    splash(leapDirection > 0 ? leapX : leapX + 0.25f, kWaterLine, 0.6f, true);
    leap = 0;
  }
  if (leap < 0) return;
  leap += dt / 1.8f;
  if (leap < 1) return;
  leap = -1;
  splash(leapDirection > 0 ? leapX + 0.25f : leapX, kWaterLine, 0.7f, true);
}

void DinosaurState::fadeRipples(float dt) {
  for (DinosaurRipple& ripple : ripples) {
    if (ripple.strength <= 0) continue;
    ripple.age += 0.3f * dt;
    ripple.strength *= std::exp(-0.7f * dt);
    if (ripple.strength < 0.02f) ripple = DinosaurRipple{};
  }
}

// Only the jumper's rings push the floating things away; the pose bobs them on every ring.
void DinosaurState::pushFloaters(float dt) {
  for (std::size_t k = 0; k < kFloaterRest.size(); ++k) {
    float sum = 0, pushX = 0, pushY = 0;
    for (const DinosaurRipple& ripple : ripples) {
      if (ripple.strength <= 0 || !ripple.byVisitor) continue;
      const float dx = kFloaterRest[k][0] - ripple.x;
      const float dy = kFloaterRest[k][1] - ripple.y;
      const float across = std::sqrt(dx * dx + (dy / 0.28f) * (dy / 0.28f));
      const float w = ripple.strength * std::exp(-((across - ripple.age) / 0.1f) * ((across - ripple.age) / 0.1f));
      sum += w;
      const float distance = std::hypot(dx, dy);
      if (distance > 0.0001f) {
        pushX += w * dx / distance;
        pushY += w * dy / distance;
      }
    }
    floaterX[k].toward(0.1f * pushX, 3, dt);
    floaterY[k].toward(0.1f * pushY + 0.04f * sum, 3, dt);
  }
}

}  // namespace lum
