#pragma once
// The rightsizer's store, "rightsize.tsv": one line a decision (effect, machine, picture size, the pixel count
// chosen, its divisor and the two measured means), so that a later launch on the same machine need not measure
// again. The file is text with tab-separated fields and is always replaced whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

struct RightsizeRecord {
  std::string effect;
  std::string machine;
  std::uint64_t pixels = 0;  // the picture size the answer is for; with effect and machine, the record's key
  std::uint32_t load = 0;    // the chosen pixel count
  std::uint32_t divisor = 0;
  double lowMs = 0;
  double highMs = 0;
};

// A text as a store field: an empty one becomes "unnamed machine", tabs and line feeds become blanks.
std::string rightsizeField(std::string_view text);

// LUM_RIGHTSIZE_STORE when set, else "rightsize.tsv" in the program's folder of the user's local data; empty
// (no store) when there is no such folder. Asked anew on every use.
std::string rightsizeStorePath();

// The store's records in the file's order; lines that do not parse are passed over, and a store that is missing
// or cannot be read gives none.
std::vector<RightsizeRecord> readRightsizeStore();

// Replaces every record with the new one's key by the new one, at the end, and writes the store whole. A store
// that cannot be written is reported under the tag; false then, and the answer lasts this run only.
bool keepRightsizeRecord(const RightsizeRecord& record, const char* tag);

// Removes the store's file; errors are ignored.
void forgetRightsizeStore();

}  // namespace lum
