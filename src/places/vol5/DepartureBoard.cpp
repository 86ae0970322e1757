/*
 * Builds the split-flap board's record once per compose from the music tally, the host facts, the
 * machine name and the seconds into the day, then turns it into flap codes. make clamps and folds
 * the raw inputs into display-ready counts and levels. value formats each of the 27 rows with its
 * own caps, and label gives the matching text from one table. rows lays the label and value of
 * each row whose cyclic slot falls among the first twelve into a grid of kColumns cells, with
 * labels on the left and values right-aligned.
 */
#include "places/vol5/DepartureBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

// Counts are shown modulo this, so no more than eight digits ever reach the board.
constexpr std::uint64_t kCountShown = 100000000;
// Indexed by row, in the same order as the cases of value; both must change together.
constexpr const char* kLabels[DepartureBoard::kAllRows] = {
    "MACHINE",      "TEMPO",         "MEMORY",         "BEAT",          "GODOT",        "PROCESSOR CORES",
    "BAR",          "UPTIME",        "KICKS",          "THERMAL STATE", "CHATTANOOGA",  "NEW SOUNDS",
    "LOW POWER MODE", "HI-HATS",     "POWER",          "PENNSYLVANIA",  "SECTION",      "SCREENS",
    "LOUDEST",      "DISK SIZE",     "FREE SPACE",     "TRAIN TO TAKE", "SOUND LEVEL",  "TIME",
    "APPEARANCE",   "NAME",          "ANS. ULT. QUESTION"};
// Indexed by facts.thermalState after clamping to 0..3.
constexpr const char* kThermal[] = {"NOMINAL", "FAIR", "SERIOUS", "CRITICAL"};
// Indexed by the loudest group, 0..2.
constexpr const char* kLoudest[] = {"LOW", "MID", "HIGH"};

// Clamps before printing, so an out-of-range value shows as its bound: a tempo of 1200 with bounds
// 0..999 prints "999".
std::string decimal(std::int64_t value, std::int64_t least, std::int64_t most) {
  return std::to_string(std::clamp(value, least, most));
}

// Sums the six bands in pairs. High wins only when strictly above both others; otherwise middle
// needs to be strictly above low. Ties therefore go to the lower group, and six equal bands give
// 0.
std::int32_t loudestGroup(const std::array<float, 6>& bands) {
  const float low = bands[0] + bands[1];
  const float mid = bands[2] + bands[3];
  const float high = bands[4] + bands[5];
  if (low < high && mid < high) return 2;
  return mid > low ? 1 : 0;
}

std::string power(const HostFacts& facts) {
  // A zero or negative source reads as mains; 1 is battery with its percent clamped to 0..100; any
  // other value reads as UPS.
  if (facts.powerSource <= 0) return "PLUGGED IN";
  if (facts.powerSource == 1) return "BATTERY " + decimal(facts.batteryPercent, 0, 100);
  return "UPS";
}

std::string timeOfDay(std::int32_t minuteOfDay) {
  // Double modulo folds negatives into 0..1439 as well: -1 becomes 1439, shown "23:59".
  const std::int32_t minute = ((minuteOfDay % 1440) + 1440) % 1440;
  // Eight bytes hold "HH:MM" and its terminator, since the wrapped minute keeps the hour below 24.
  char text[8];
  std::snprintf(text, sizeof(text), "%02d:%02d", minute / 60, minute % 60);
  return text;
}

}  // namespace

DepartureBoard DepartureBoard::make(const DepartureTally& tally, std::string_view machineName,
                                    std::int32_t memoryGigabytes, std::int64_t secondsOfDay, const HostFacts& facts) {
  DepartureBoard board;
  board.machineName = machineName;
  board.facts = facts;
  board.memoryGigabytes = memoryGigabytes;
  board.tempo = tally.tempo;
  // NaN or infinite beats count as 0, and the upper clamp keeps the conversion within uint64
  // range.
  const double beats = std::isfinite(tally.beats) ? std::clamp(tally.beats, 0.0, 1e18) : 0.0;
  board.beat = std::uint64_t(beats);
  // Beat 7 gives bar 4, and beat 8 gives bar 1 again.
  board.bar = std::int32_t(board.beat % 4) + 1;
  // Wraps the seconds into one day before dividing: -60 becomes 86340, which is minute 1439.
  board.minuteOfDay = std::int32_t((((secondsOfDay % 86400) + 86400) % 86400) / 60);
  board.kicks = tally.kicks;
  board.newSounds = tally.newSounds;
  board.hats = tally.hats;
  board.section = tally.sections;
  board.loudest = loudestGroup(tally.bandLevels);
  const float level = std::isfinite(tally.level) ? std::clamp(tally.level, 0.0f, 1.0f) : 0.0f;
  // Rounds the 0..1 level to the nearest of 0..99: 0.5 gives 49.5 + 0.5, which truncates to 50.
  board.soundLevel = std::int32_t(level * 99 + 0.5f);
  return board;
}

// An out-of-range row gets an empty label, which rows then writes as no cells.
const char* DepartureBoard::label(int row) { return row >= 0 && row < kAllRows ? kLabels[row] : ""; }

std::string DepartureBoard::value(int row) const {
  switch (row) {
    case 0: return std::string(machineName);
    case 1: return decimal(tempo, 0, 999);
    case 2: return gigabytes(std::min(memoryGigabytes, 9999));
    case 3: return std::to_string(beat % kCountShown);
    case 4: return "DELAYED";
    case 5: return decimal(facts.cores, 0, 9999);
    case 6: return decimal(bar, 1, 4) + " OF 4";
    // The uptime is capped at INT64_MAX before it is converted to signed.
    case 7: return uptime(std::int64_t(std::min<std::uint64_t>(facts.uptimeSeconds, INT64_MAX)));
    case 8: return std::to_string(kicks % kCountShown);
    case 9: return kThermal[std::clamp(facts.thermalState, 0, 3)];
    case 10: return "TRACK 29";
    case 11: return std::to_string(newSounds % kCountShown);
    case 12: return facts.batterySaver ? "ON" : "OFF";
    case 13: return std::to_string(hats % kCountShown);
    case 14: return power(facts);
    case 15: return "6-5000";
    case 16: return std::to_string(section % kCountShown);
    case 17: return decimal(facts.screens, 0, 99);
    case 18: return kLoudest[std::clamp(loudest, 0, 2)];
    case 19: return gigabytes(facts.diskGigabytes);
    case 20: return gigabytes(facts.freeGigabytes);
    case 21: return "A";
    case 22: return decimal(soundLevel, 0, 99);
    case 23: return timeOfDay(minuteOfDay);
    case 24: return facts.dark ? "DARK" : "LIGHT";
    case 25: return flapName(facts.computerName);
    case 26: return "42";
    default: return {};
  }
}

DepartureBoard::Cells DepartureBoard::rows(std::uint64_t page) const {
  Cells cells{};
  for (int row = 0; row < kAllRows; ++row) {
    // Page p moves each row down p places, wrapping round: on page 1, row 26 takes slot 0 and rows
    // 0..10 take slots 1..11, so row 11 drops off the page.
    const auto slot = int((std::uint64_t(row) + page % kAllRows) % kAllRows);
    if (slot >= kRows) continue;
    std::uint8_t* line = cells.data() + slot * kColumns;
    const std::string_view name = label(row);
    // The label starts at column 1 and is cut to fit the line.
    for (std::size_t i = 0; i < name.size() && i + 1 < std::size_t(kColumns); ++i) line[1 + i] = flapOf(name[i]);
    const std::string shown = value(row);
    // The value ends at column kColumns-2 and starts no earlier than two columns past the label's
    // end, so at least one blank always separates them. With "TEMPO" (5 letters) there are 20
    // cells of room, and "120" fills columns 24..26.
    const std::size_t room = std::size_t(std::max(0, 25 - int(name.size())));
    const std::size_t count = std::min(shown.size(), room);
    for (std::size_t i = 0; i < count; ++i) line[kColumns - 1 - count + i] = flapOf(shown[i]);
  }
  return cells;
}

std::string DepartureBoard::gigabytes(std::int64_t amount) {
  return std::to_string(std::clamp<std::int64_t>(amount, 0, 999999)) + " GB";
}

std::string DepartureBoard::uptime(std::int64_t seconds) {
  const std::int64_t s = std::max<std::int64_t>(seconds, 0);
  // Beyond 99 h 59 min 59 s the value switches to whole days, capped at 99999: 360000 s shows "4
  // DAYS", while 3661 s shows "1 HR 1 MIN".
  if (s > 359999) return std::to_string(std::min<std::int64_t>(s / 86400, 99999)) + " DAYS";
  return std::to_string(s / 3600) + " HR " + std::to_string((s / 60) % 60) + " MIN";
}

// Drops straight apostrophes and the UTF-8 curly single quotes (E2 80 98 and E2 80 99) without a
// gap. Each run of other unshowable characters becomes one space, never at the start, and trailing
// spaces are trimmed: "A_B'C" gives "A BC".
std::string DepartureBoard::flapName(std::string_view name) {
  std::string result;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\'') continue;
    // Checks that two more bytes follow before reading them.
    if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < name.size() &&
        static_cast<unsigned char>(name[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(name[i + 2]) == 0x98 || static_cast<unsigned char>(name[i + 2]) == 0x99)) {
      i += 2;
      continue;
    }
    // A space maps to 0 here, so it goes through the same path as any other blank character.
    if (flapOf(c) != 0) {
      result += c;
    } else if (!result.empty() && result.back() != ' ') {
      result += ' ';
    }
  }
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

std::uint8_t DepartureBoard::flapOf(char c) {
  if (c >= 'A' && c <= 'Z') return std::uint8_t(1 + (c - 'A'));
  if (c >= 'a' && c <= 'z') return std::uint8_t(1 + (c - 'a'));
  if (c >= '0' && c <= '9') return std::uint8_t(27 + (c - '0'));
  if (c == '.') return 37;
  if (c == ':') return 38;
  if (c == '-') return 39;
  return 0;
}

}  // namespace lum
