#pragma once
// Where and how the campfire's embers are born, on the processor: each birth takes the next slot of the pool
// (the newest overwriting the oldest) and draws its starting state from the embers' own generator. Births wait
// in the born list until the next step uploads them, cut into runs of consecutive slots.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace lum {

// 48 bytes a pool slot on the graphics.
struct CampingEmber {
  float position[3] = {};  // metres above the fire's base centre
  float glow = 0.8f;
  float velocity[3] = {};  // metres a second
  float life = 0;          // seconds
  float reserved = 0;
  float phase = 0;
  float size = 0;  // metres
  float alive = 0;  // alive while greater than 0
};
static_assert(sizeof(CampingEmber) == 48);

struct CampingEmberBirth {
  std::uint32_t slot = 0;
  CampingEmber ember;
};

// A run of the born list whose slots rise by one from entry to entry.
struct CampingEmberRun {
  std::size_t first = 0;  // index into the born list
  std::size_t count = 0;
};

class CampingEmberBirths {
 public:
  static constexpr std::uint32_t kFirstSeed = 20260916;

  explicit CampingEmberBirths(std::uint32_t poolSize) : poolSize_(poolSize) {}

  void spawn(std::uint32_t count, float strength);
  void reseed(std::uint32_t seed) { twister_.seed(seed); }
  const std::vector<CampingEmberBirth>& born() const { return born_; }
  void clear() { born_.clear(); }
  std::uint32_t nextSlot() const { return nextSlot_; }

  // The born list cut into runs of consecutive slots, in birth order, into `runs` (its room kept).
  static void runsOf(const std::vector<CampingEmberBirth>& born, std::vector<CampingEmberRun>& runs);

 private:
  float uniform();

  std::uint32_t poolSize_;
  std::uint32_t nextSlot_ = 0;
  std::mt19937 twister_{kFirstSeed};
  std::vector<CampingEmberBirth> born_;
};

}  // namespace lum
