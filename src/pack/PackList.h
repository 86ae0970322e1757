#pragma once
// The small text files that describe the picture pack: the list the download server publishes beside the
// archive, the record an installed pack leaves in its root (the same keys, so one parser reads both), and the
// state file that remembers the user declining the automatic offer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/Sha256.h"

namespace lum::win {

inline constexpr std::string_view packZipName = "Sonorelume-Linux-Wide-Pack.zip";
inline constexpr std::string_view packName = "Dual-Monitor & 32:9 Pack";
inline constexpr std::string_view packRecordName = "wide-pack.txt";

struct PackList {
  std::string zip;
  std::uint64_t bytes = 0;
  std::array<unsigned char, 32> sha256{};
  std::uint64_t unpacked = 0;
  std::uint64_t files = 0;
};

// Present only for a valid list (or pack record) text of at most 4096 bytes.
std::optional<PackList> parsePackList(std::string_view text);

// The six-line pack record for a list.
std::string writePackRecord(const PackList& list);

using os::hexDigest;

// The whole file when it holds at most `limit` bytes; empty when it is missing, unreadable or longer.
std::string readFileUpTo(const std::string& path, std::size_t limit);

// True when "Bakes/wide-pack.txt" under the root holds a valid record.
bool hasPackRecord(const std::string& root);

// True when the folder exists or could be made, and a file could be written in it and removed again.
bool canWrite(const std::string& folder);

// The state file in the program's local folder: whether the user declined the offer, and writing that wish.
bool packNotWantedNow(const std::string& localFolder);
void writePackNotWantedNow(const std::string& localFolder);

}  // namespace lum::win
