#pragma once
// One pack job: the list, the choice of folder, the room check, the download into a partial file that survives
// between runs, the SHA-256 check, unpacking, installing and the pack record. It runs on the fetcher's thread,
// reports progress through a callback, looks at a stop flag between steps and ends with one outcome.
#include <atomic>
#include <cstdint>
#include <string>

#include "pack/PackList.h"
#include "pack/PackRecords.h"
#include "pack/PackSource.h"
#include "pack/PackUnpack.h"

namespace lum::win {

inline constexpr std::string_view packPartName = "Sonorelume-Linux-Wide-Pack.zip.part";
inline constexpr std::string_view packResumeName = "Sonorelume-Linux-Wide-Pack.zip.part.txt";
inline constexpr std::string_view packUnpackingName = "Sonorelume-Wide-Pack.unpacking";

// What one transfer attempt's answer head says of the partial file.
enum class RangeVerdict { appending, fromStart, alreadyWhole, otherFile, serverFault, unexpected };

RangeVerdict judgeRangeHead(const PackRangeHead& head, std::uint64_t offset, std::uint64_t listBytes);

PackOutcome getPack(const PackJobSetup& setup, PackSource& source, const PackProgressReport& progress,
                    const std::atomic<bool>& stop);

PackOutcome download(const PackJobSetup& setup, PackSource& source, const PackList& list, const std::string& folder,
                     const PackProgressReport& progress, const std::atomic<bool>& stop);

// The job with every exception turned into an outcome.
PackOutcome runPackJob(const PackJobSetup& setup, PackSource& source, const PackProgressReport& progress,
                       const std::atomic<bool>& stop);

// Sleeps for the time, in steps of 50 ms, returning as soon as stop is set.
void waitOrStop(double seconds, const std::atomic<bool>& stop);

}  // namespace lum::win
