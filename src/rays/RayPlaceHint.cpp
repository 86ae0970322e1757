/*
 * Builds a traced place's caption from its keeper's download figures, giving a failure line
 * instead for 20 seconds of the keeper's clock.
 */
#include "rays/RayPlaceHint.h"

#include <algorithm>

#include "rays/RaysPlaceKeeper.h"

namespace lum {

namespace {

constexpr std::int64_t kMegabyte = 1'000'000;
constexpr double kFailureShownSeconds = 20;

std::int64_t nearestMegabytes(std::int64_t bytes) { return (bytes + kMegabyte / 2) / kMegabyte; }

}  // namespace

std::string downloadNotice(std::int64_t bytesDone, std::int64_t bytesInAll) {
  if (bytesInAll < 1 || bytesDone < 0) return {};
  // Rounds half up; a whole under half a megabyte shows as 1 rather than 0, and done is capped at
  // the whole, e.g. 1,600,000 of 1,400,000 bytes reads 1 of 1.
  const std::int64_t whole = bytesInAll < kMegabyte / 2 ? 1 : nearestMegabytes(bytesInAll);
  const std::int64_t done = std::min(nearestMegabytes(std::min(bytesDone, bytesInAll)), whole);
  return "Downloading film-quality ray-traced lighting, " + std::to_string(done) + " of " + std::to_string(whole) +
         " MB";
}

std::string rayPlaceHint(const RaysPlaceKeeper& keeper) {
  const bool failedLately =
      keeper.fetchFailed && keeper.failureSeenAt >= 0 && keeper.clockNow - keeper.failureSeenAt < kFailureShownSeconds;
  if (failedLately) {
    return "Cannot download assets. Tracing locally.";
  }
  return downloadNotice(keeper.fetchDone, keeper.fetchTotal);
}

}  // namespace lum
