/*
 * Keeps a beat grid in step with the tracker's beat reports, and separately keeps a few recent
 * beat intervals. Each frame, step passes any new report to report. That function first locks a
 * period from a steady run. Once locked, it may switch to a period from a second steady run or
 * from the history's votes; otherwise it pulls the grid toward the report. When no report arrives
 * on time, step places predicted beats itself until too many go unconfirmed.
 */
#include "hearing/BeatLock.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr int mostMisses = 8;

}  // namespace

// Returns the first grid point after t that is also at least one step after from. For example,
// from 1, step 0.5 and t 2.2 give floor(2.4) = 2 and so 2.5. The loop catches rounding that would
// leave the result at or before t.
double BeatLock::firstAfter(double from, double step, double t) const {
  const double whole = std::floor((t - from) / step);
  double at = from + step * std::max(1.0, whole + 1);
  while (at <= t) at += step;
  return at;
}

void BeatLock::resetKeepingCount() {
  const std::uint64_t count = beatCount;
  *this = BeatLock{};
  beatCount = count;
}

BeatLock::Answer BeatLock::steadyRun(SteadyRing& ring, double beatTime) {
  std::rotate(ring.times.begin(), ring.times.begin() + 1, ring.times.end());
  ring.times.back() = beatTime;
  ring.count = std::min<std::uint64_t>(ring.count + 1, 5);
  if (ring.count < 5) return {};
  std::array<double, 4> gaps;
  double sum = 0;
  for (std::size_t i = 0; i < 4; ++i) sum += gaps[i] = ring.times[i + 1] - ring.times[i];
  const double mean = sum / 4;
  if (mean <= 0) return {};
  double squares = 0;
  for (const double gap : gaps) squares += (gap - mean) * (gap - mean);
  // Rejects a run whose intervals spread by 6% of their mean or more. For example, gaps 0.48, 0.5,
  // 0.5 and 0.52 spread about 0.014, under 0.03, and answer (2.0 − 0.48 − 0.52) / 2 = 0.5.
  if (std::sqrt(squares / 4) >= 0.06 * mean) return {};
  // The two middle values of four sum to all four less the smallest and the largest.
  const double smallest = std::min({gaps[0], gaps[1], gaps[2], gaps[3]});
  const double largest = std::max({gaps[0], gaps[1], gaps[2], gaps[3]});
  return {true, (gaps[0] + gaps[1] + gaps[2] + gaps[3] - smallest - largest) / 2};
}

BeatLock::Answer BeatLock::betterPeriod() const {
  if (historyCount < 6) return {};
  const std::size_t n = std::size_t(historyCount);
  // report rotates each new time onto the back, so the last n entries are the filled ones, oldest
  // first.
  const double* h = history.data() + (history.size() - n);
  const double p = period;
  int periodVotes = 0;
  for (std::size_t j = 1; j < n; ++j) {
    for (std::size_t l = 0; l < j; ++l) {
      if (std::abs(h[j] - h[l] - p) <= 0.1 * p) {
        ++periodVotes;
        break;
      }
    }
  }
  // Another period must win at least three more reports than the current one, and at least five in
  // all. Among equal votes, the shorter interval wins.
  const int needed = periodVotes + 3;
  int bestVotes = 0;
  double best = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t l = 0; l < i; ++l) {
      double e = h[i] - h[l];
      if (e < 0.2 || e > 1.5 || std::abs(e - p) <= 0.1 * p) continue;
      int votes = 0;
      double sum = 0;
      for (std::size_t j = 1; j < n; ++j) {
        for (std::size_t k = 0; k < j; ++k) {
          if (std::abs(h[j] - h[k] - e) <= 0.04 * e) {
            ++votes;
            sum += h[j] - h[k];
            break;
          }
        }
      }
      if (votes > 0) e = sum / votes;
      if (votes > bestVotes || (votes == bestVotes && votes > 0 && e < best)) {
        bestVotes = votes;
        best = e;
      }
    }
  }
  if (bestVotes >= needed && bestVotes >= 5) return {true, best};
  return {};
}

void BeatLock::relock(double t, double beatTime, double candidate, bool& gridBeat) {
  period = candidate;
  historyCount = 1;
  // A beat less than a fifth of the new period after the last one is not counted again.
  if (beatTime - lastBeat > 0.2 * candidate) {
    lastBeat = beatTime;
    gridBeat = true;
  }
  next = firstAfter(beatTime, candidate, t);
  misses = 0;
  steadyB.count = 0;
}

bool BeatLock::report(double t, double beatTime) {
  // A beat time later than the frame is taken at the frame's time.
  const double d = std::min(t, beatTime);
  std::rotate(history.begin(), history.begin() + 1, history.end());
  history.back() = d;
  historyCount = std::min<std::uint64_t>(historyCount + 1, history.size());
  const Answer steady = steadyRun(steadyA, d);
  if (period == 0) {
    lastBeat = d;
    if (steady.ok) {
      period = steady.value;
      next = firstAfter(d, steady.value, t);
    }
    return true;
  }
  double candidate = 0;
  if (steady.ok && std::abs(steady.value - period) > 0.1 * period) {
    candidate = steady.value;
  } else if (const Answer better = betterPeriod(); better.ok) {
    candidate = better.value;
  }
  bool gridBeat = false;
  if (candidate > 0) {
    relock(t, d, candidate, gridBeat);
    return gridBeat;
  }
  const double early = d - next;
  const double sinceLast = d - lastBeat;
  // With no new period chosen, accepts a report within a fifth of a period of the prediction and
  // nearer to it than to the last beat. For example, period 0.5, next 2.0 and a report at 2.04
  // give next 2.54 and period 0.504.
  if (std::abs(early) <= 0.2 * period && std::abs(early) <= std::abs(sinceLast)) {
    lastBeat = d;
    next = d + period;
    period += 0.1 * early;
    misses = 0;
    steadyB.count = 0;
    return true;
  }
  // A report near the last accepted beat nudges the period and the prediction but adds no beat.
  if (std::abs(sinceLast) <= 0.2 * period) {
    period += 0.1 * sinceLast;
    next += 0.5 * sinceLast;
    misses = 0;
    steadyB.count = 0;
    return false;
  }
  if (const Answer other = steadyRun(steadyB, d); other.ok) {
    period = other.value;
    next = firstAfter(d, other.value, t);
    misses = 0;
    steadyB.count = 0;
  }
  return false;
}

bool BeatLock::step(double t, bool newBeat, double beatTime) {
  bool gridBeat = newBeat && report(t, beatTime);
  if (!gridBeat && period > 0 && t >= next) {
    // After eight predicted beats in a row with no accepted report, the grid unlocks. The beat
    // count survives the reset.
    if (misses >= mostMisses) {
      resetKeepingCount();
      ++beatCount;
      return false;
    }
    ++misses;
    lastBeat = next;
    next += period;
    // If t is already more than a period past the prediction, the grid restarts one period from
    // now rather than placing a burst of beats.
    if (t >= next) next = t + period;
    gridBeat = true;
  }
  if (gridBeat) ++beatCount;
  return gridBeat;
}

void BeatIntervals::add(double b) {
  if (streamBeats > 0) {
    const double i = b - lastBeatTime;
    // The three slots are overwritten in turn, by the running count modulo three. The first beat
    // of a stream gives no interval.
    if (i >= 0.27906976744186046 && i <= 1.0909090909090908) interval[intervalCount++ % 3] = i;
  }
  lastBeatTime = b;
  ++streamBeats;
  ++totalBeats;
}

void BeatIntervals::restart() {
  interval = {};
  intervalCount = 0;
  streamBeats = 0;
  lastBeatTime = 0;
}

}  // namespace lum
