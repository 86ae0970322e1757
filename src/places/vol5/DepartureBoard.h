#pragma once
// The split-flap board at the far end of the station hall: the record its rows are made from (the music's tally,
// the graphics' name, the computer's facts, the time of day), the 27 rows it cycles through twelve at a time,
// and the flap codes the cells turn to: 0 blank, 1..26 the letters (small letters show as capitals), 27..36 the
// digits, 37 ".", 38 ":", 39 "-"; every other character shows blank.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "places/vol5/DepartureHostFacts.h"

namespace lum {

struct DepartureTally;

struct DepartureBoard {
  static constexpr int kRows = 12;
  static constexpr int kColumns = 28;
  static constexpr int kAllRows = 27;
  static constexpr int kCells = kRows * kColumns;
  using Cells = std::array<std::uint8_t, kCells>;

  std::string_view machineName;  // not owned: the caller keeps it alive while the record lives
  HostFacts facts;
  std::int32_t memoryGigabytes = 0;
  std::int32_t tempo = 0;
  std::uint64_t beat = 0;
  std::int32_t bar = 1;  // 1..4, the beat's place in its bar
  std::int32_t minuteOfDay = 0;
  std::uint64_t kicks = 0;
  std::uint64_t newSounds = 0;
  std::uint64_t hats = 0;
  std::uint64_t section = 0;
  std::int32_t loudest = 0;  // 0 low, 1 middle, 2 high
  std::int32_t soundLevel = 0;  // 0..99

  static DepartureBoard make(const DepartureTally& tally, std::string_view machineName, std::int32_t memoryGigabytes,
                             std::int64_t secondsOfDay, const HostFacts& facts);

  // Row i's label and its value as shown.
  static const char* label(int row);
  std::string value(int row) const;
  // Twelve of the 27 rows laid out for a page: the page moves every row down one place, cyclically.
  Cells rows(std::uint64_t page) const;

  static std::string gigabytes(std::int64_t amount);
  static std::string uptime(std::int64_t seconds);
  static std::string flapName(std::string_view name);
  static std::uint8_t flapOf(char c);
};

}  // namespace lum
