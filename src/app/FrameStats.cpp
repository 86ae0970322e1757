/*
 * Keeps one window of frame timings. add takes each shown frame in order: it records the interval
 * since the previous frame and counts held pictures as they arrive. summary sorts a copy of the
 * intervals to get their mean, extremes, 99th percentile and rate. When no heldAfter is set,
 * summary counts held pictures afterwards from the median. A reset makes the last frame the start
 * of the next window, so no interval is lost between windows. framesText writes a summary as the
 * "frames:" line.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace lum::win {
namespace {

// Divides by the size, so it needs a non-empty vector; both callers check for that first.
double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace

// The first frame ever only sets first. A held interval must exceed heldAfter and, when
// pairHeldAfter is set, the sum with the previous interval must also exceed it. With 25 ms and 50
// ms, a 30 ms interval after 15 ms is not held (45 ms), but after 30 ms it is (60 ms).
void FrameStats::add(double time, double frameWork, double frameDisplayWait) {
  if (hasLast) {
    const double interval = time - last;
    const bool longerThanHeld = heldAfter > 0 && interval > heldAfter;
    if (longerThanHeld && (pairHeldAfter <= 0 || interval + previousInterval > pairHeldAfter)) ++held;
    previousInterval = interval;
    intervals.push_back(interval);
  } else {
    first = time;
  }
  last = time;
  hasLast = true;
  work.push_back(frameWork);
  displayWait.push_back(frameDisplayWait);
}

FrameSummary FrameStats::summary(bool reset) {
  FrameSummary s;
  s.frames = work.size();
  s.span = hasLast ? last - first : 0.0;
  if (!intervals.empty()) {
    sorted_.assign(intervals.begin(), intervals.end());
    std::sort(sorted_.begin(), sorted_.end());
    const std::size_t count = sorted_.size();
    s.meanInterval = mean(sorted_);
    s.shortestInterval = sorted_.front();
    s.longestInterval = sorted_.back();
    // With 150 intervals the rank is ceil(148.5) = 149, which is index 148, the second longest;
    // with 1 interval it is index 0.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(count)));
    s.percentile99Interval = sorted_[std::min(rank - 1, count - 1)];
    s.fps = s.meanInterval > 0 ? 1.0 / s.meanInterval : 0.0;
    if (heldAfter > 0) {
      s.held = held;
    } else {
      // For an even count this takes the upper middle. With a median of 16.7 ms, any interval
      // above 25 ms counts as held.
      const double median = sorted_[count / 2];
      s.held = static_cast<std::uint64_t>(
          std::count_if(sorted_.begin(), sorted_.end(), [&](double interval) { return interval > 1.5 * median; }));
    }
  }
  if (!work.empty()) {
    s.meanWork = mean(work);
    // A negative work time shows as 0.
    s.mostWork = std::max(0.0, *std::max_element(work.begin(), work.end()));
    s.over = static_cast<std::uint64_t>(
        std::count_if(work.begin(), work.end(), [&](double w) { return w > overLimit; }));
    // This divides by the work count, which equals the number of display waits because add pushes
    // both together.
    s.meanDisplayWait = std::accumulate(displayWait.begin(), displayWait.end(), 0.0) / static_cast<double>(work.size());
  }
  if (reset) {
    intervals.clear();
    work.clear();
    displayWait.clear();
    held = 0;
    // hasLast stays true and previousInterval is kept. The next window's first interval and its
    // span are measured from this window's last frame.
    first = last;
  }
  return s;
}

// The text is cut at 399 characters; seconds are shown as milliseconds.
std::string framesText(const FrameSummary& s, double overLimit) {
  char text[400];
  std::snprintf(text, sizeof text,
                "%llu frames, %.2f a second; between frames %.2f ms (%.2f to %.2f, 99%% within %.2f), %llu held; "
                "each frame's own work %.2f ms (most %.2f, %llu over %.2f ms); waiting for the display %.2f ms",
                static_cast<unsigned long long>(s.frames), s.fps, s.meanInterval * 1000.0,
                s.shortestInterval * 1000.0, s.longestInterval * 1000.0, s.percentile99Interval * 1000.0,
                static_cast<unsigned long long>(s.held), s.meanWork * 1000.0, s.mostWork * 1000.0,
                static_cast<unsigned long long>(s.over), overLimit * 1000.0, s.meanDisplayWait * 1000.0);
  return text;
}

}  // namespace lum::win
