#pragma once
// The dancer's moves: one table of 22 names in a fixed order, the two weighted tables a step's move is drawn
// from (dancing and travelling), the titles the hosts show, and the process-wide forced move a study mode or
// LUM_DANCER_MOVE sets.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace lum {

enum class ShoetapMove : int {
  travel = 0,
  marktime,
  hold,
  reverse,
  stride,
  kick,
  spin,
  moonwalk,
  robot,
  depth,
  charleston,
  twist,
  egyptian,
  sway,
  irish,
  jumparound,
  griddy,
  sturdy,
  woah,
  jugg,
  cornerstep,
  cornerflip,
};

struct ShoetapMoveWeight {
  ShoetapMove move;
  double weight;
};

inline constexpr int kShoetapMoveRows = 22;
// Only the first 20 moves can be chosen or asked for.
inline constexpr int kShoetapChoosable = 20;

// The name of a move up to 21, "?" beyond.
const char* moveName(int index);
// The same over the choosable moves only: "?" from 20 on.
const char* moveNameOf(int index);
// The index of a choosable move's name; nothing for "moonwalk" and names outside the table.
std::optional<int> moveIndex(std::string_view name);
bool isMoonwalk(int index);
int moveCount();
// The move's name as the hosts show it as their mode.
const char* moveTitle(int index);

// The table a step's move is drawn from: while travelling, or while dancing in place.
std::span<const ShoetapMoveWeight> moveTable(bool travelling);
// Moves that, once drawn, are kept for 6 to 9 steps.
bool isShowMove(ShoetapMove move);

// The move every chosen step uses, or −1 for none; shared by every dancer of the process.
int forcedMove();
void setForcedMove(int index);

}  // namespace lum
