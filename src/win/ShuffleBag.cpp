#include "win/ShuffleBag.h"

#include <algorithm>
#include <utility>

namespace lum {
namespace {

// One xorshift32 step, then a whole number below `bound` from its low 24 bits, in single precision as the
// worked deals are made; the product can round up to `bound`, so it is held to bound − 1.
std::uint64_t drawBelow(std::uint32_t& state, std::uint64_t bound) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  const float unit = static_cast<float>(state & 0xFFFFFFu) * 0x1.0p-24f;
  const auto drawn = static_cast<std::uint64_t>(unit * static_cast<float>(bound));
  return std::min(bound - 1, drawn);
}

// Fisher–Yates from the back over the entries at `from` (0 or 1) and after.
void shuffleFrom(std::vector<std::uint64_t>& list, std::size_t from, std::uint32_t& state) {
  for (std::size_t i = list.size(); i > from + 1; --i) {
    const std::size_t last = i - 1;
    const std::size_t j = from + drawBelow(state, last - from + 1);
    std::swap(list[last], list[j]);
  }
}

}  // namespace

ShuffleBag::ShuffleBag(ShuffleBag&& other) noexcept { *this = std::move(other); }

ShuffleBag& ShuffleBag::operator=(ShuffleBag&& other) noexcept {
  if (this == &other) return *this;
  state = other.state;
  excluded = std::exchange(other.excluded, {});
  cycle = std::exchange(other.cycle, {});
  position = other.position;
  nextCycle = std::exchange(other.nextCycle, {});
  return *this;
}

void ShuffleBag::restart(std::uint64_t first) {
  cycle.clear();
  nextCycle.clear();
  position = 0;
  const std::uint64_t count = excluded.size();
  if (count == 0) return;
  const std::uint64_t opening = std::min(first, count - 1);
  cycle.push_back(opening);
  for (std::uint64_t index = 0; index < count; ++index) {
    if (index != opening && !excluded[index]) cycle.push_back(index);
  }
  shuffleFrom(cycle, 1, state);
  refill();
}

void ShuffleBag::refill() {
  nextCycle.clear();
  for (std::uint64_t index = 0; index < excluded.size(); ++index) {
    if (!excluded[index]) nextCycle.push_back(index);
  }
  if (nextCycle.size() < 2 || cycle.empty()) return;
  const auto last = std::find(nextCycle.begin(), nextCycle.end(), cycle.back());
  if (last == nextCycle.end()) {
    shuffleFrom(nextCycle, 0, state);
    return;
  }
  // The index that ends this cycle goes to the back, anything else to the front, then the rest is shuffled.
  std::iter_swap(last, nextCycle.end() - 1);
  std::swap(nextCycle[0], nextCycle[drawBelow(state, nextCycle.size() - 1)]);
  shuffleFrom(nextCycle, 1, state);
}

void ShuffleBag::exclude(std::uint64_t index) {
  if (index >= excluded.size() || excluded[index]) return;
  if (!cycle.empty() && index == cycle[position]) return;
  excluded[index] = true;
  const auto found = std::find(cycle.begin(), cycle.end(), index);
  if (found != cycle.end()) {
    if (static_cast<std::uint64_t>(found - cycle.begin()) < position) --position;
    cycle.erase(found);
  }
  refill();
}

void ShuffleBag::advance() {
  if (cycle.empty()) return;
  if (position + 1 < cycle.size()) {
    ++position;
    return;
  }
  cycle = std::exchange(nextCycle, {});
  position = 0;
  if (cycle.empty()) cycle.push_back(0);
  refill();
}

std::uint64_t ShuffleBag::current() const { return cycle.empty() ? 0 : cycle[position]; }

std::uint64_t ShuffleBag::upcoming() const {
  if (position + 1 < cycle.size()) return cycle[position + 1];
  if (!nextCycle.empty()) return nextCycle[0];
  return current();
}

}  // namespace lum
