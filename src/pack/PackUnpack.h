#pragma once
// Unpacking the downloaded archive into the unpacking folder: only names of the wide-picture layout, only stored
// or deflated files, every size capped, each file's local header and CRC-32 checked, and the count and total
// size checked against the list before anything is written.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pack/PackList.h"
#include "pack/PackRecords.h"

namespace lum::win {

struct PackEntryParts {
  std::string slug;
  std::string size;  // width, an x, height
  std::string file;
};

// The parts of an entry named "Bakes/paintings/<slug>/<size>/<file>", or nothing when the name is not one.
std::optional<PackEntryParts> packEntryParts(std::string_view name);

using PackProgressReport = std::function<void(const PackProgress&)>;

PackOutcome unpack(const PackJobSetup& setup, const PackList& list, const std::string& zipPath,
                   const std::string& unpackFolder, const PackProgressReport& progress, const std::atomic<bool>& stop);

// Removes a file or a folder with everything in it; failures are ignored. Links are removed, never followed.
void removeTree(const std::string& path);

// The outcome of a local file that could not be written: not room when the volume is nearly full.
PackOutcome writeFailure(const std::string& text, const std::string& folder);

}  // namespace lum::win
