/*
 * Counts frames between questions and reads each answer. A named folder, or a refused downloaded
 * wide picture, stops the polling; otherwise it waits 60 frames, or 3600 after a refusal.
 */
#include "painting/PicturePoll.h"

namespace lum {
namespace {

constexpr std::int32_t kFramesBetween = 60;
constexpr std::int32_t kFramesAfterCannot = 3600;

}  // namespace

bool PicturePoll::due() {
  if (!on) return false;
  // Post-decrement: with a countdown of 60 the question is due on the 61st call, and a countdown
  // of 0 makes the next call due.
  const std::int32_t before = countdown--;
  if (before > 0) return false;
  countdown = kFramesBetween;
  return true;
}

PicturePoll::Outcome PicturePoll::take(const BakesLookup& answer, bool wideDownloaded) {
  if (answer.folder.empty() && wideDownloaded && answer.missing) {
    on = false;
    first = second = -1;
    return Outcome::WideRefused;
  }
  if (!answer.folder.empty()) {
    on = false;
    refused = false;
    first = second = -1;
    return Outcome::Open;
  }
  countdown = answer.missing ? kFramesAfterCannot : kFramesBetween;
  refused = refused || answer.missing;
  first = answer.missing ? -1 : answer.first;
  second = answer.missing ? -1 : answer.second;
  return Outcome::Wait;
}

}  // namespace lum
