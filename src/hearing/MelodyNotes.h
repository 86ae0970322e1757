#pragma once
// What the melody tracker does with the notes of its analyses: a guard against octave errors and outliers, a
// one-pole smoother, and a short time series that answers for any time.
#include <cmath>
#include <cstdint>
#include <vector>

namespace lum {

// Folds octave-like jumps back toward the median of the recent notes, holds far jumps until they are
// confirmed, and keeps the last note through short unvoiced gaps. NaN stands for unvoiced.
class NoteGuard {
 public:
  NoteGuard();
  float step(float note);
  void reset();

 private:
  float held() const;
  float accept(float note);

  std::vector<float> history_;  // up to 19 accepted notes, oldest first
  std::int32_t unvoicedRun_ = 0;
  float candidate_ = 0;
  bool candidateActive_ = false;
  std::int32_t candidateCount_ = 0;
  float last_ = 0;
  bool hasLast_ = false;
};

// One-pole smoothing with a time constant of 0.12 s at one value every 16 ms; NaN passes and restarts it.
class NoteSmoother {
 public:
  float step(float x);
  void reset() { has_ = false; }

 private:
  float alpha_ = float(1.0 - std::exp(-0.016 / 0.12));
  float value_ = 0;
  bool has_ = false;
};

// Smoothed notes by time, at most four seconds of them, times strictly increasing. Old notes are dropped from
// the front in place into room made for four seconds of notes at least 8 ms apart, so pushing does not allocate.
class NoteSeries {
 public:
  struct Found {
    bool found = false;
    float value = 0;
  };
  NoteSeries();
  void push(double time, float note);
  Found query(double x) const;
  void clear() { points_.clear(); }
  std::size_t size() const { return points_.size(); }

 private:
  struct Point {
    double time;
    float note;
  };
  std::vector<Point> points_;
};

}  // namespace lum
