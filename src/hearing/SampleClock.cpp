/*
 * Keeps one anchor and times each delivery from it. It anchors again at now when the rate changes,
 * the count goes back, or the stamp leaves the range from now − mostLag to now.
 */
#include "hearing/SampleClock.h"

namespace lum {

double SampleClock::stamp(uint64_t end, double sampleRate, double now) {
  if (!anchored_ || sampleRate != rate_ || end < anchorSample_) anchor(end, sampleRate, now);
  const double time = anchorTime_ + static_cast<double>(end - anchorSample_) / sampleRate;
  if (time <= now && now - time <= mostLag) return time;
  anchor(end, sampleRate, now);
  return now;
}

void SampleClock::anchor(uint64_t end, double sampleRate, double now) {
  anchored_ = true;
  anchorSample_ = end;
  anchorTime_ = now;
  rate_ = sampleRate;
}

}  // namespace lum
