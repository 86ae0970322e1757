/*
 * Cleans a stream of note numbers in which NaN means unvoiced. NoteGuard compares each voiced note
 * with the median of its recent accepted notes: it folds octave-like jumps back, holds far jumps
 * until they repeat, and bridges short unvoiced runs with the last note. NoteSmoother runs a
 * one-pole filter that restarts after NaN. NoteSeries keeps the last four seconds of notes by
 * strictly increasing time and answers a query by interpolating between neighbours. The history
 * and the series reserve their room once in their constructors.
 */
#include "hearing/MelodyNotes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lum {
namespace {

constexpr float unvoiced = std::numeric_limits<float>::quiet_NaN();
// The median's stack array has this size; accept drops the oldest note first, so the history never
// holds more than 19.
constexpr std::size_t historyLength = 19;
// unvoicedRun_ runs 0 to 7 through the first eight NaN frames, and each of them returns the held
// note; the ninth clears the note and the history.
constexpr std::int32_t unvoicedFramesHeld = 8;
// A far note sets count 1, and the next three agreeing notes return held while the count goes to
// 2, 3 and 4. The fifth agreeing frame is accepted.
constexpr std::int32_t confirmations = 4;
// Four seconds of notes, and the one pushed before trimming: the tracker stores a frame only more than half a
// 16 ms frame after the last, since successive analyses' frame grids need not line up.
constexpr std::size_t seriesRoom = 512;

// Sorts a copy on the stack: the guard runs on every frame and must not allocate.
float median(const std::vector<float>& history) {
  std::array<float, historyLength> values;
  const std::size_t count = history.size();
  std::copy(history.begin(), history.end(), values.begin());
  std::sort(values.begin(), values.begin() + std::ptrdiff_t(count));
  const std::size_t middle = count / 2;
  // An even count averages the two middle values: sorted 60, 62, 64, 65 gives (62 + 64) / 2 = 63.
  return count % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) * 0.5f;
}

}  // namespace

NoteGuard::NoteGuard() { history_.reserve(historyLength); }

float NoteGuard::held() const { return hasLast_ ? last_ : unvoiced; }

void NoteGuard::reset() {
  history_.clear();
  hasLast_ = false;
  candidateActive_ = false;
  candidateCount_ = 0;
  unvoicedRun_ = 0;
}

float NoteGuard::accept(float note) {
  candidateActive_ = false;
  candidateCount_ = 0;
  last_ = note;
  hasLast_ = true;
  // Erasing before the push keeps the size at 19 or less, within the reserved room.
  if (history_.size() == historyLength) history_.erase(history_.begin());
  history_.push_back(note);
  return note;
}

float NoteGuard::step(float note) {
  if (std::isnan(note)) {
    if (unvoicedRun_++ < unvoicedFramesHeld) return held();
    hasLast_ = false;
    history_.clear();
    return unvoiced;
  }
  unvoicedRun_ = 0;
  // With an empty history, as at the start or after a long gap or a confirmed jump, the note is
  // accepted as it comes.
  if (history_.empty()) return accept(note);
  const float m = median(history_);
  const float d = note - m;
  // Intervals are in semitones. For example, with median 60 and note 72.8, d is 12.8, which is
  // within 1.5 of 12, so the note becomes 60.8. Only the first interval that matches is folded.
  for (const float interval : {12.0f, 19.0f, 24.0f}) {
    if (std::abs(std::abs(d) - interval) < 1.5f) {
      note -= std::copysign(interval, d);
      break;
    }
  }
  // A note more than seven semitones from the median even after folding must repeat within one
  // semitone of the first candidate before it is accepted.
  if (std::abs(note - m) > 7) {
    if (!candidateActive_ || std::abs(note - candidate_) >= 1) {
      candidate_ = note;
      candidateActive_ = true;
      candidateCount_ = 1;
      return held();
    }
    if (candidateCount_++ < confirmations) return held();
    // A confirmed jump starts a new history, so the next median is built around the new register.
    history_.clear();
  }
  return accept(note);
}

float NoteSmoother::step(float x) {
  if (std::isnan(x)) {
    has_ = false;
    return unvoiced;
  }
  // value += alpha·(x − value), with alpha ≈ 0.125; for example, from 60 toward 62 the value
  // becomes about 60.25.
  value_ = has_ ? std::fma(x - value_, alpha_, value_) : x;
  has_ = true;
  return value_;
}

NoteSeries::NoteSeries() { points_.reserve(seriesRoom); }

void NoteSeries::push(double time, float note) {
  // A time no later than the last is ignored, which keeps times strictly increasing for the binary
  // search in query.
  if (!points_.empty() && time <= points_.back().time) return;
  points_.push_back({time, note});
  // Drops points more than four seconds before the new one: a push at 10.0 s keeps points from 6.0
  // s on.
  const auto kept = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return p.time >= time - 4; });
  points_.erase(points_.begin(), kept);
}

NoteSeries::Found NoteSeries::query(double x) const {
  // Times up to one 16 ms frame before the first point still take the first point; earlier times
  // find nothing.
  if (points_.empty() || x < points_.front().time - 0.016) return {};
  const auto after = std::lower_bound(points_.begin(), points_.end(), x,
                                      [](const Point& p, double t) { return p.time < t; });
  float chosen;
  if (after == points_.end()) {
    chosen = points_.back().note;
  } else if (after == points_.begin()) {
    chosen = after->note;
  } else {
    const Point& p = *(after - 1);
    const Point& q = *after;
    // Between two voiced points the answer is a linear interpolation: p at 1.000 s with note 60
    // and q at 1.016 s with note 62, queried at 1.008 s, give 61.
    if (!std::isnan(p.note) && !std::isnan(q.note))
      return {true, float(double(p.note) + (x - p.time) / std::max(1e-9, q.time - p.time) * double(q.note - p.note))};
    // If either neighbour is unvoiced, the nearer point is taken; an exact tie goes to the earlier
    // one.
    chosen = q.time - x >= x - p.time ? p.note : q.note;
  }
  if (std::isnan(chosen)) return {};
  return {true, chosen};
}

}  // namespace lum
