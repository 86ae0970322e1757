#pragma once
// Unpacking the downloaded archive into the unpacking folder: only names of the wide-picture layout, only stored
// or deflated files, every size capped, each file's local header and CRC-32 checked, and the count and total
// size checked against the list before anything is written.
#include <atomic>
#include <cstdint>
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

// The free bytes the pack needs with `here` bytes of the archive already on the disk: what is still to come, the
// unpacked pictures, and a margin.
std::uint64_t packRoomNeeded(const PackList& list, std::uint64_t here);

// The outcome of a local file that could not be written: not room when the volume is nearly full (the set-up's
// `freeSpace` asked when it has one), with the bytes the pack needs free and keeps for the message.
PackOutcome writeFailure(const std::string& text, const std::string& folder, const PackJobSetup& setup,
                         std::uint64_t needBytes, std::uint64_t keepBytes);

}  // namespace lum::win
