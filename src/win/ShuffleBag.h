#pragma once
// Deals the indices 0 to N − 1 of a list in cycles, like a deck reshuffled after each pass: every index that is
// not excluded comes once a cycle, each cycle in a new order from the bag's own xorshift generator, and a cycle
// never begins with the index that ended the one before. A plain value owned by its user (the slideshow, the
// video wall, a busy box's friend deck); no threads, no locks.
//
// The owner sets the item count by assigning N clear marks to `excluded`, seeds `state` (0 never shuffles) and
// calls `restart`.
#include <cstdint>
#include <vector>

namespace lum {

struct ShuffleBag {
  std::uint32_t state = 0;
  std::vector<bool> excluded;          // one mark an index; its size is the item count N
  std::vector<std::uint64_t> cycle;    // the current cycle in dealing order
  std::uint64_t position = 0;          // index into `cycle` of the current item
  std::vector<std::uint64_t> nextCycle;  // the following cycle, prepared in advance

  ShuffleBag() = default;
  ShuffleBag(const ShuffleBag&) = delete;
  ShuffleBag& operator=(const ShuffleBag&) = delete;
  // Takes everything from `other`, which is left with empty lists and an item count of 0.
  ShuffleBag(ShuffleBag&& other) noexcept;
  ShuffleBag& operator=(ShuffleBag&& other) noexcept;

  // A new cycle that begins with the smaller of `first` and N − 1 (even when that index is excluded), then every
  // other index not excluded in a shuffled order; prepares the next cycle.
  void restart(std::uint64_t first);
  // Prepares `nextCycle`: every index not excluded, shuffled so that it does not begin with the current cycle's
  // last index.
  void refill();
  // Keeps `index` out of the deal from now on; the item on show cannot be excluded.
  void exclude(std::uint64_t index);
  // The next item; the prepared cycle becomes current when this one is used up.
  void advance();

  // The item on show: 0 while there is no cycle.
  std::uint64_t current() const;
  // The item after it: the next in this cycle, else the first of the next, else the current one again.
  std::uint64_t upcoming() const;
};

}  // namespace lum
