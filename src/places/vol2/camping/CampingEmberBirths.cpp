/*
 * Births of embers are drawn on the processor. spawn gives each birth the next pool slot, wrapping
 * round, and a starting state from the generator, then queues it in the born list. runsOf later
 * cuts that list into runs of rising slots, so each run can go up as one block.
 */
#include "places/vol2/camping/CampingEmberBirths.h"

#include <cmath>

namespace lum {

float CampingEmberBirths::uniform() {
  // One 32-bit draw rounded to a float of 24 significant bits, scaled into [0, 1].
  return static_cast<float>(twister_()) * 0x1p-32f;
}

void CampingEmberBirths::spawn(std::uint32_t count, float strength) {
  // With no pool there is no slot to give, and the modulo below would divide by zero.
  if (poolSize_ == 0) return;
  // Strength widens the start disc and the sideways scatter. At strength 1 the radius reaches 0.16
  // m and the scatter spans 0.4 m/s. At strength 0 the radius is 0.08 m and there is no scatter.
  const float reach = 0.5f + 0.5f * strength, spread = 0.4f * strength;
  for (std::uint32_t i = 0; i < count; ++i) {
    CampingEmberBirth birth;
    birth.slot = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % poolSize_;
    CampingEmber& e = birth.ember;
    // The square root spreads births evenly over the disc's area rather than bunching them at its
    // centre.
    const float r = 0.16f * std::sqrt(uniform());
    const float theta = 6.2832f * uniform();
    const float lifeDraw = uniform();
    // Cubing skews lives short: a draw of 0.5 gives 0.5 + 4.4 × 0.125 = 1.05 s, and the longest is
    // 4.9 s.
    e.life = 0.5f + 4.4f * lifeDraw * lifeDraw * lifeDraw;
    if (lifeDraw > 0.97f) e.life += 0.6f * uniform();
    e.position[0] = reach * r * std::cos(theta);
    e.position[1] = 0.1f + 0.1f * uniform();
    e.position[2] = reach * r * std::sin(theta);
    e.velocity[0] = spread * (uniform() - 0.5f);
    e.velocity[1] = (uniform() + 0.6f) * strength;
    e.velocity[2] = spread * (uniform() - 0.5f);
    e.phase = uniform();
    e.size = 0.0015f + 0.002f * uniform();
    e.alive = 1.0f;
    born_.push_back(birth);
  }
}

void CampingEmberBirths::runsOf(const std::vector<CampingEmberBirth>& born, std::vector<CampingEmberRun>& runs) {
  runs.clear();
  for (std::size_t i = 0; i < born.size(); ++i) {
    // Wrapping from the last slot back to 0 breaks the run, so a wrapped group becomes two
    // uploads.
    if (!runs.empty() && born[i].slot == born[i - 1].slot + 1) {
      ++runs.back().count;
    } else {
      runs.push_back({i, 1});
    }
  }
}

}  // namespace lum
