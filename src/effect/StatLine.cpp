#include "effect/StatLine.h"

namespace lum {

void addCountStat(std::vector<StatLine>& table, std::string_view name, std::int64_t count) {
  table.push_back(StatLine{std::string(name), 1, count, 0});
}

void addRealStat(std::vector<StatLine>& table, std::string_view name, double real) {
  table.push_back(StatLine{std::string(name), 0, 0, real});
}

}  // namespace lum
