#pragma once
// The ids the physics world hands out: a slot number and a generation packed into 32 bits. No id is ever 0, and
// a slot reused after a removal carries a new generation, so an old id never names the new occupant. The table
// is sized once; issuing beyond its capacity answers 0.
#include <cstdint>
#include <vector>

namespace lum {

class HandleTable {
 public:
  explicit HandleTable(std::uint32_t capacity);

  // A fresh id, or 0 when every slot is taken.
  std::uint32_t issue();
  // The slot of a live id; false for 0, a removed id or one this table never issued.
  bool find(std::uint32_t id, std::uint32_t& slot) const;
  // Frees the id's slot; false when the id was not live.
  bool release(std::uint32_t id);
  std::uint32_t live() const { return live_; }
  std::uint32_t capacity() const { return static_cast<std::uint32_t>(generations_.size()); }

 private:
  std::vector<std::uint32_t> generations_;  // 0 while the slot is free
  std::vector<std::uint32_t> lastGeneration_;
  std::vector<std::uint32_t> free_;  // free slots, taken from the back
  std::uint32_t live_ = 0;
};

}  // namespace lum
