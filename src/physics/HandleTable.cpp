/*
 * Each id packs a generation above an 11-bit slot-plus-one field: issue pops a free slot and
 * advances its generation, find accepts an id only while that generation still matches, and
 * release zeroes it and returns the slot. lastGeneration_ keeps counting across releases, so a
 * reissued slot gives a new id.
 */
#include "physics/HandleTable.h"

namespace lum {
namespace {

// The low bits hold the slot plus one, the rest the generation.
constexpr std::uint32_t kSlotBits = 11;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kGenerationLimit = 1u << (32 - kSlotBits);

}  // namespace

HandleTable::HandleTable(std::uint32_t capacity) {
  // Slot plus one must fit in 11 bits, so at most 2047 slots.
  if (capacity > kSlotMask) capacity = kSlotMask;
  generations_.assign(capacity, 0);
  lastGeneration_.assign(capacity, 0);
  free_.reserve(capacity);
  // Slot 0 is handed out first.
  for (std::uint32_t slot = capacity; slot > 0; --slot) free_.push_back(slot - 1);
}

std::uint32_t HandleTable::issue() {
  if (free_.empty()) return 0;
  const std::uint32_t slot = free_.back();
  free_.pop_back();
  std::uint32_t generation = lastGeneration_[slot] + 1;
  // Generations wrap within 21 bits back to 1, skipping 0, which marks a free slot.
  if (generation >= kGenerationLimit) generation = 1;
  lastGeneration_[slot] = generation;
  generations_[slot] = generation;
  ++live_;
  // Slot 0's first id is (1 << 11) | 1 = 2049.
  return (generation << kSlotBits) | (slot + 1);
}

bool HandleTable::find(std::uint32_t id, std::uint32_t& slot) const {
  const std::uint32_t plusOne = id & kSlotMask;
  if (plusOne == 0 || plusOne > generations_.size()) return false;
  const std::uint32_t generation = id >> kSlotBits;
  if (generation == 0 || generations_[plusOne - 1] != generation) return false;
  slot = plusOne - 1;
  return true;
}

bool HandleTable::release(std::uint32_t id) {
  std::uint32_t slot = 0;
  if (!find(id, slot)) return false;
  generations_[slot] = 0;
  free_.push_back(slot);
  --live_;
  return true;
}

}  // namespace lum
