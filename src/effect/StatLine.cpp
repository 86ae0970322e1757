/*
 * Builds each line with the other kind's field left at zero, so isCount tells which of the two
 * values holds the statistic.
 */
#include "effect/StatLine.h"

namespace lum {

void addCountStat(std::vector<StatLine>& lines, std::string_view name, std::uint64_t count) {
  lines.push_back(StatLine{std::string(name), true, count, 0.0});
}

void addRealStat(std::vector<StatLine>& lines, std::string_view name, double real) {
  lines.push_back(StatLine{std::string(name), false, 0, real});
}

}  // namespace lum
