#pragma once
// What the shell and the pack job say to each other: the set-up that starts a job, the progress it reports and
// the outcome it ends with, and the texts made from them for the menu and for the user.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "win/Inflate.h"

namespace lum::win {

// Where the pack comes from and whom to write to; ours to choose.
inline constexpr std::string_view packServerHost = "downloads.sonorelume.app";
inline constexpr std::string_view packDomain = "sonorelume.app";
inline constexpr std::string_view packSupportAddress = "support@sonorelume.app";
inline constexpr std::string_view packAgent = "Sonorelume/3.4.0";

// Raw DEFLATE decoded piece by piece (as lum::inflateRawPieces does), so that no entry is ever held whole.
using PackInflate = bool (*)(const InflateReader& read, const InflateWriter& write, std::uint64_t outputLength);

struct PackJobSetup {
  std::string listUrl;
  std::string zipUrl;
  std::string programRoot;
  std::string packsRoot;  // empty when the local folder is not known
  PackInflate inflate = nullptr;
  std::int32_t attempts = 3;
  double retryPause = 5.0;
  // The longest the download may take in all, its attempts and pauses together: a site that keeps sending a
  // little and stalling would otherwise hold the job for ever.
  double deadline = 6 * 3600.0;
  std::function<std::uint64_t(const std::string& folder)> freeSpace;  // when empty, the file system is asked
};

enum class PackStage : std::uint8_t { none = 0, getting = 1, downloading = 2, checking = 3, unpacking = 4, done = 5, failed = 6 };

struct PackProgress {
  PackStage stage = PackStage::none;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

// `circled`: the site answered only with redirects, more of them than are followed; neither a missing pack nor a
// site out of reach, so it is told in words of its own.
enum class PackOutcomeKind : std::uint8_t {
  got = 0, offline = 1, cutOff = 2, noRoom = 3, cannotSave = 4, damaged = 5, notFound = 6, stopped = 7, circled = 8
};

struct PackOutcome {
  PackOutcomeKind kind = PackOutcomeKind::got;
  std::string path;  // the root the pack went into, when it is in
  std::int32_t percent = -1;
  std::uint64_t needBytes = 0;
  std::uint64_t keepBytes = 0;
  std::string text;
};

struct PackMessage {
  std::string heading;
  std::string body;
};

std::string packMegabytes(std::uint64_t bytes);
std::string packGigabytes(std::uint64_t bytes);

// The menu's label of a running job; empty for stages without one.
std::string progressLabel(PackStage stage, std::uint64_t done, std::uint64_t total);

// What the user is told of an outcome; both texts empty for kinds that say nothing.
PackMessage outcomeMessage(PackOutcomeKind kind, std::int32_t percent, std::uint64_t needBytes,
                           std::uint64_t keepBytes);

}  // namespace lum::win
