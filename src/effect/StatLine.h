#pragma once
// One named statistic a place reports: a whole-number count ("drops thrown") or a real reading.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

struct StatLine {
  std::string name;
  std::uint8_t kind = 0;  // 1 a whole-number count, 0 a real reading
  std::int64_t count = 0;  // 0 for a reading
  double real = 0;         // 0 for a count
};

void addCountStat(std::vector<StatLine>& table, std::string_view name, std::int64_t count);
void addRealStat(std::vector<StatLine>& table, std::string_view name, double real);

}  // namespace lum
