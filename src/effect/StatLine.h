#pragma once
// One named statistic a place reports: a whole-number count ("drops thrown") or a real reading. Places append
// lines to the caller's list through the two adders, so that every place writes them alike; lines keep the order
// they were added in and a name added twice gives two lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

struct StatLine {
  std::string name;
  bool isCount = false;
  std::uint64_t count = 0;  // 0 for a reading
  double real = 0;          // 0 for a count
};

void addCountStat(std::vector<StatLine>& lines, std::string_view name, std::uint64_t count);
void addRealStat(std::vector<StatLine>& lines, std::string_view name, double real);

}  // namespace lum
