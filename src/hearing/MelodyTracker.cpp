/*
 * Runs the melody tracker across two threads. On the caller's thread, feed keeps the newest two
 * seconds of sound and first collects any finished analysis. When at least 0.708 s is kept, the
 * due time has passed and no job is in flight, it copies the newest window and queues it. The
 * worker thread wakes, runs analyse outside the lock and marks the job done. collect then turns
 * frames 11 to 27 of the result into guarded, smoothed notes in the series, skipping frames
 * already stored, and at reads that series 0.6 s back. A new source or rate restarts all note
 * state.
 */
#include "hearing/MelodyTracker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "os/Log.h"

namespace lum {
namespace {

constexpr double keptSeconds = 2.0;
constexpr double analysedSeconds = 0.708;
constexpr double networkSeconds = 0.608;
constexpr double frameSeconds = 0.016;
constexpr double analysisInterval = 0.25;
// This is 0.608 s at 16 kHz.
constexpr std::size_t networkSamples = 9728;
// Frames 11 to 27 are 17 frames, or 0.272 s, which more than covers the 0.25 s between analyses.
constexpr int firstUsedFrame = 11;
constexpr int lastUsedFrame = 27;
constexpr float minHz = 80.0f;
constexpr float maxHz = 1200.0f;
constexpr float leastConfidence = 0.5f;
constexpr std::int32_t reportEvery = 40;

// Rounds up: 0.708 s at 48 kHz needs 33,984 samples.
std::size_t samplesFor(double seconds, double rate) { return std::size_t(std::ceil(seconds * rate)); }

}  // namespace

MelodyTracker::MelodyTracker() : worker_([this] { work(); }) {}

// stopping_ is set under the lock so that the worker's wait predicate sees it. A job already being
// analysed runs to its end before the join returns.
MelodyTracker::~MelodyTracker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void MelodyTracker::wait() {
  // inFlight_ is read and written only on the caller's thread, so it can be tested without the
  // lock.
  if (!inFlight_) return;
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return job_ == Job::done; });
}

void MelodyTracker::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The predicate covers spurious wakeups and a notify sent before the worker began to wait.
    // When stopping, the worker returns even if a job is queued.
    wake_.wait(lock, [this] { return stopping_ || job_ == Job::queued; });
    if (stopping_) return;
    // The lock is released while the job is analysed, so the caller's collect only waits for the
    // lock briefly and never for the analysis itself.
    lock.unlock();
    analyse(model_, window_, windowRate_, windowEnd_, windowSource_, result_);
    lock.lock();
    job_ = Job::done;
    finished_.notify_all();
  }
}

void MelodyTracker::restart(double rate, std::uint64_t source) {
  started_ = true;
  source_ = source;
  rate_ = rate;
  samples_.clear();
  samples_.reserve(samplesFor(keptSeconds, rate));
  guard_.reset();
  smoother_.reset();
  series_.clear();
  // A stored time far in the past makes the first store after a restart begin at frame 11.
  lastStored_ = -1e9;
  nextDue_ = 0;
}

void MelodyTracker::feed(std::span<const float> samples, double rate, double startTime, std::uint64_t source) {
  // A NaN or non-positive rate fails the test and is ignored, as is an empty block.
  if (!(rate > 0) || samples.empty()) return;
  // Rate changes of up to 0.5 Hz count as the same stream.
  if (!started_ || source != source_ || std::abs(rate - rate_) > 0.5) restart(rate, source);
  keep(samples);
  endTime_ = startTime + double(samples.size()) / rate;
  // Collecting first frees the job slot, so a new window can be handed over in the same call.
  collect();

  const std::size_t wanted = samplesFor(analysedSeconds, rate_);
  if (samples_.size() < wanted || endTime_ < nextDue_ || inFlight_) return;
  // The next analysis is due 0.25 s of stream time after this window ends, so analyses follow the
  // stream's time rather than the wall clock.
  nextDue_ = endTime_ + analysisInterval;
  window_.assign(samples_.end() - std::ptrdiff_t(wanted), samples_.end());
  handOver(endTime_);
}

// The newest two seconds of what was kept and what arrived; the oldest go before the new are appended, so the
// buffer never holds more than it keeps and never grows after a restart.
void MelodyTracker::keep(std::span<const float> samples) {
  const std::size_t kept = samplesFor(keptSeconds, rate_);
  if (samples.size() >= kept) {
    samples_.assign(samples.end() - std::ptrdiff_t(kept), samples.end());
    return;
  }
  const std::size_t total = samples_.size() + samples.size();
  // For example, at 48 kHz 96,000 samples are kept: with 95,000 held and 2,000 arriving, the 1,000
  // oldest go first.
  if (total > kept) samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(total - kept));
  samples_.insert(samples_.end(), samples.begin(), samples.end());
}

// The window and its facts are written while the caller owns them; the worker reads them only after it has seen
// the job queued under the lock, and the caller touches them again only after it has seen the job done.
void MelodyTracker::handOver(double endTime) {
  {
    const std::lock_guard lock(mutex_);
    windowRate_ = rate_;
    windowEnd_ = endTime;
    windowSource_ = source_;
    job_ = Job::queued;
  }
  inFlight_ = true;
  wake_.notify_one();
}

void MelodyTracker::analyse(Model& model, std::span<const float> samples, double rate, double endTime,
                            std::uint64_t source, Analysis& result) {
  const auto began = std::chrono::steady_clock::now();
  result.hz.clear();
  // Frame 0 lies 0.608 s before the window's end, so frame 11 is 0.176 s and frame 27 is 0.432 s
  // after it.
  result.start = endTime - networkSeconds;
  result.source = source;
  result.seconds = 0;
  result.complete = false;
  const std::vector<float>& newest = model.resampler.convert(samples, rate, networkSamples);
  // A short resampled buffer leaves the result incomplete, and collect discards it.
  if (newest.size() < networkSamples) return;
  const std::vector<PitchFrame> frames = model.net->predict(newest, minHz, maxHz, {firstUsedFrame, lastUsedFrame + 1});
  // A frame below 0.5 confidence is stored as 0 Hz, which store turns into an unvoiced NaN.
  for (const PitchFrame& frame : frames) result.hz.push_back(frame.confidence >= leastConfidence ? float(frame.hz) : 0.0f);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  result.complete = true;
}

void MelodyTracker::collect() {
  if (!inFlight_) return;
  {
    const std::lock_guard lock(mutex_);
    // If the job is not yet done, it stays in flight and the next feed or at tries again.
    if (job_ != Job::done) return;
    job_ = Job::idle;
  }
  inFlight_ = false;
  const Analysis& analysis = result_;
  // A result from a stream replaced since it was queued is dropped, as is an incomplete one.
  if (!analysis.complete || analysis.source != source_) return;
  arrived_ = true;
  ++analyses_;
  worst_ = std::max(worst_, analysis.seconds);
  store(analysis);
  // The counters and the worst time reset every 40 analyses, whether or not anything is logged.
  if (analyses_ % reportEvery != 0) return;
  if (verbose()) {
    logOut("MELODY %d analyses, worst %.1f ms, voiced %.0f%% of the last %d frames\n", analyses_, worst_ * 1000,
           frames_ < 1 ? 0.0 : 100.0 * voicedFrames_ / frames_, frames_);
  }
  voicedFrames_ = frames_ = 0;
  worst_ = 0;
}

void MelodyTracker::store(const Analysis& analysis) {
  // This finds the first frame more than half a frame after the last one stored. For example, with
  // lastStored_ 10.432 s and start 10.25 s, x is 11.875, so storing begins at frame 12, at 10.442
  // s. The half frame absorbs grids that do not line up.
  const double x = (lastStored_ + frameSeconds / 2 - analysis.start) / frameSeconds;
  int first = x >= firstUsedFrame ? int(std::floor(x)) + 1 : firstUsedFrame;
  for (int i = first; i < int(analysis.hz.size()) && i <= lastUsedFrame; ++i) {
    const double t = analysis.start + frameSeconds * i;
    const float hz = analysis.hz[std::size_t(i)];
    // This is the MIDI formula: 440 Hz gives 69 and 220 Hz gives 57. 0 Hz becomes NaN.
    const float note = hz > 0 ? 69.0f + 12.0f * std::log2(hz / 440.0f) : std::numeric_limits<float>::quiet_NaN();
    const float smoothed = smoother_.step(guard_.step(note));
    series_.push(t, smoothed);
    lastStored_ = t;
    ++frames_;
    if (!std::isnan(smoothed)) ++voicedFrames_;
  }
}

MelodyTracker::Answer MelodyTracker::at(double time) {
  collect();
  const NoteSeries::Found found = series_.query(time - answerDelay);
  return {found.found, found.value, arrived_};
}

}  // namespace lum
