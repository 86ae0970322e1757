#pragma once
// Records grouped by kind for one instanced draw a kind: every record of kind 0 in its given order, then of kind
// 1 and so on, at most `most` in all, with where each kind's run starts and how many it holds. A record's kind is
// whatever `kindOf` answers for it; records of no kind below `Kinds` are left out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

template <std::size_t Kinds>
struct KindRuns {
  std::array<std::uint32_t, Kinds> first{};
  std::array<std::uint32_t, Kinds> count{};
};

// `grouped` is emptied first; it keeps its memory, so a steady frame groups without allocating.
template <std::size_t Kinds, class Record, class KindOf>
KindRuns<Kinds> groupByKind(std::span<const Record> records, std::vector<Record>& grouped, std::size_t most,
                            KindOf kindOf) {
  KindRuns<Kinds> runs;
  grouped.clear();
  for (std::size_t kind = 0; kind < Kinds; ++kind) {
    runs.first[kind] = static_cast<std::uint32_t>(grouped.size());
    for (const Record& record : records) {
      if (grouped.size() >= most) break;
      if (kindOf(record) != static_cast<long>(kind)) continue;
      grouped.push_back(record);
      ++runs.count[kind];
    }
  }
  return runs;
}

}  // namespace lum
