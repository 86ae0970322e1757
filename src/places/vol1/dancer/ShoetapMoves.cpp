/*
 * Names moves by index, holds the two weighted tables a move is chosen from (one while travelling,
 * one while dancing in place), tells which moves are show moves, and keeps a forced move shared
 * across threads. `moveName` accepts every row, while `moveNameOf` and `moveIndex` accept only the
 * first `kShoetapChoosable`. `moveIndex` never answers moonwalk, and `moveTitle` overrides only
 * two of the names.
 */
#include "places/vol1/dancer/ShoetapMoves.h"

#include <array>
#include <atomic>

namespace lum {
namespace {

// Indexed by the `ShoetapMove` value cast to int, so the order must match that enumeration.
constexpr std::array<const char*, kShoetapMoveRows> kNames = {
    "travel",     "marktime", "hold",   "reverse", "stride", "kick",       "spin",   "moonwalk",
    "robot",      "depth",    "charleston", "twist", "egyptian", "sway",   "irish",  "jumparound",
    "griddy",     "sturdy",   "woah",   "jugg",    "cornerstep", "cornerflip"};

using M = ShoetapMove;

// These weights add to 1.185, and the table has no moonwalk, cornerstep or cornerflip.
constexpr std::array<ShoetapMoveWeight, 19> kDancing = {{{M::sway, 0.17},
                                                         {M::marktime, 0.14},
                                                         {M::kick, 0.11},
                                                         {M::hold, 0.09},
                                                         {M::travel, 0.09},
                                                         {M::reverse, 0.08},
                                                         {M::charleston, 0.06},
                                                         {M::twist, 0.06},
                                                         {M::robot, 0.05},
                                                         {M::spin, 0.045},
                                                         {M::irish, 0.045},
                                                         {M::jumparound, 0.04},
                                                         {M::egyptian, 0.03},
                                                         {M::griddy, 0.045},
                                                         {M::sturdy, 0.04},
                                                         {M::woah, 0.035},
                                                         {M::jugg, 0.03},
                                                         {M::depth, 0.015},
                                                         {M::stride, 0.01}}};

// These weights add to 1.0; moves with no travel of their own stay rare here.
constexpr std::array<ShoetapMoveWeight, 9> kTravelling = {{{M::travel, 0.42},
                                                           {M::stride, 0.26},
                                                           {M::sway, 0.07},
                                                           {M::marktime, 0.06},
                                                           {M::kick, 0.06},
                                                           {M::spin, 0.05},
                                                           {M::robot, 0.04},
                                                           {M::charleston, 0.02},
                                                           {M::twist, 0.02}}};

// Relaxed atomic, so it can be set and read from different threads without a lock. It starts at
// −1, which is outside every move index.
std::atomic<int> forced{-1};

}  // namespace

const char* moveName(int index) { return index >= 0 && index < kShoetapMoveRows ? kNames[index] : "?"; }

const char* moveNameOf(int index) { return index >= 0 && index < kShoetapChoosable ? kNames[index] : "?"; }

std::optional<int> moveIndex(std::string_view name) {
  for (int index = 0; index < kShoetapChoosable; ++index) {
    // Moonwalk is skipped, so looking up its name gives no index.
    if (!isMoonwalk(index) && name == kNames[index]) return index;
  }
  return std::nullopt;
}

bool isMoonwalk(int index) { return index == static_cast<int>(ShoetapMove::moonwalk); }

int moveCount() { return kShoetapChoosable; }

// Only irish and jumparound get display titles; every other index uses its plain name.
const char* moveTitle(int index) {
  if (index == static_cast<int>(ShoetapMove::irish)) return "irish step";
  if (index == static_cast<int>(ShoetapMove::jumparound)) return "JUMP AROUND TIME!";
  return moveName(index);
}

std::span<const ShoetapMoveWeight> moveTable(bool travelling) {
  if (travelling) return kTravelling;
  return kDancing;
}

bool isShowMove(ShoetapMove move) {
  switch (move) {
    case M::spin:
    case M::robot:
    case M::depth:
    case M::charleston:
    case M::twist:
    case M::egyptian:
    case M::irish:
    case M::jumparound:
    case M::griddy:
    case M::sturdy:
    case M::woah:
      return true;
    default:
      return false;
  }
}

int forcedMove() { return forced.load(std::memory_order_relaxed); }

void setForcedMove(int index) { forced.store(index, std::memory_order_relaxed); }

}  // namespace lum
