/*
 * Builds the fixed texts the shell shows for the pack: the menu label of a running job, with its
 * percentage and megabyte counts, and the heading and body for each outcome. Sizes are rounded to
 * whole megabytes with thousands commas, or to gigabytes with one decimal. Every message that asks
 * for a retry points to the same menu command.
 */
#include <algorithm>

#include "pack/PackList.h"
#include "pack/PackRecords.h"

namespace lum::win {
namespace {

const std::string ellipsis = "\xE2\x80\xA6";

std::string again() { return "choose View > Get the " + std::string(packName) + " again"; }
// The same hint at the start of a sentence: only the first letter is replaced, by a capital C.
std::string againCapital() { return "C" + again().substr(1); }

std::string percentPart(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return {};
  // The percentage stays at 99 even when done reaches total, so a running stage never shows 100%.
  // Done is capped at 2^36 so that done*100 cannot overflow. Example: done 50 of total 200 gives
  // 25.
  const std::uint64_t percent =
      done >= total ? 99 : std::min<std::uint64_t>(std::min(done, std::uint64_t{1} << 36) * 100 / total, 99);
  return " " + std::to_string(percent) + "%";
}

}  // namespace

std::string packMegabytes(std::uint64_t bytes) {
  // Rounds to the nearest million, then puts a comma before each group of three digits counted
  // from the right: 1,234,500,000 bytes gives 1235, shown as "1,235".
  const std::string digits = std::to_string((bytes + 500000) / 1000000);
  std::string text;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && (digits.size() - at) % 3 == 0) text += ',';
    text += digits[at];
  }
  return text;
}

std::string packGigabytes(std::uint64_t bytes) {
  // Adding half a tenth rounds to one decimal: 2,350,000,000 bytes becomes 2,400,000,000 and reads
  // "2.4"; 1,949,999,999 reads "1.9".
  const std::uint64_t rounded = bytes + 50000000;
  return std::to_string(rounded / 1000000000) + "." + std::to_string(rounded / 100000000 % 10);
}

std::string progressLabel(PackStage stage, std::uint64_t done, std::uint64_t total) {
  const std::string base = "the " + std::string(packName) + ellipsis;
  switch (stage) {
    case PackStage::getting:
      return "Getting " + base;
    case PackStage::downloading:
      // The megabyte counts are left out when the total is unknown, that is, zero.
      return "Getting " + base + percentPart(done, total) +
             (total != 0 ? ", " + packMegabytes(done) + " of " + packMegabytes(total) + " MB" : "");
    case PackStage::checking:
      return "Checking " + base + percentPart(done, total);
    case PackStage::unpacking:
      return "Unpacking " + base + percentPart(done, total);
    default:
      return {};
  }
}

PackMessage outcomeMessage(PackOutcomeKind kind, std::int32_t percent, std::uint64_t needBytes,
                           std::uint64_t keepBytes) {
  const std::string domain(packDomain);
  switch (kind) {
    case PackOutcomeKind::offline:
      return {"Sonorelume could not reach " + domain + " to get the pack.",
              "Check that this computer is online, then " + again() + ".  What already came down is kept."};
    case PackOutcomeKind::cutOff:
      // A negative percent means none was known, so the heading ends after "cut off".
      return {"The download of the pack was cut off" + (percent < 0 ? "." : " at " + std::to_string(percent) + "%."),
              againCapital() + ": it picks up where it stopped."};
    case PackOutcomeKind::noRoom:
      return {"There is not room on this computer for the pack: it needs " + packGigabytes(needBytes) +
                  " GB free while it is unpacked, and keeps " + packGigabytes(keepBytes) + " GB.",
              "Free some space on the drive Sonorelume is on, then " + again() + "."};
    case PackOutcomeKind::cannotSave:
      return {"Sonorelume could not save the pack on this computer.",
              "Move the Sonorelume folder to one of your own, such as Documents, make sure its drive has room, "
              "then " + again() + "."};
    case PackOutcomeKind::damaged:
      return {"The pack that came down was damaged, so it was thrown away.", againCapital() + " to download it afresh."};
    case PackOutcomeKind::notFound:
      return {"The pack could not be found at " + domain + " just now.",
              "Try again later.  If it keeps happening, write to " + std::string(packSupportAddress) + "."};
    case PackOutcomeKind::circled:
      return {"Sonorelume was sent round in circles by " + domain + " and could not get the pack.",
              againCapital() + " later: what already came down is kept.  If it keeps happening, write to " +
                  std::string(packSupportAddress) + "."};
    // Of the named kinds, only got and stopped reach here; both texts come back empty.
    default:
      return {};
  }
}

}  // namespace lum::win
