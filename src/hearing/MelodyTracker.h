#pragma once
// Follows the melody's pitch in what the computer plays. Fed the newest samples once a frame, it keeps two
// seconds of sound and at most four times a second analyses the newest 0.708 s on its own worker thread
// (16 kHz, 38 network frames 16 ms apart). Finished analyses are collected on the caller's thread: their
// middle frames become note numbers, cleaned of octave errors and outliers, smoothed and kept four seconds.
// Queries read that series 0.6 s in the past. A steady feed allocates nothing: the window handed to the worker
// and the analysis it returns live in buffers kept from one analysis to the next.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "hearing/MelodyNotes.h"
#include "hearing/PitchNet.h"
#include "hearing/Resampler.h"

namespace lum {

class MelodyTracker {
 public:
  // The pitch network and the resampler with their tables and buffers.
  struct Model {
    Model() : net(std::make_unique<PitchNet>()) {}
    std::unique_ptr<PitchNet> net;
    SixteenKilohertz resampler;
  };

  struct Analysis {
    std::vector<float> hz;  // a frame's pitch when its confidence is at least 0.5, else 0
    double start = 0;       // time of frame 0
    std::uint64_t source = 0;
    double seconds = 0;     // how long the analysis took
    bool complete = false;
  };

  struct Answer {
    bool voiced = false;
    float note = 0;  // 69 = A4 at 440 Hz
    bool arrived = false;
  };

  // How far in the past of the time asked for an answer lies: the note at `at(t)` was heard at t − 0.6 s.
  static constexpr double answerDelay = 0.6;

  MelodyTracker();
  MelodyTracker(const MelodyTracker&) = delete;
  MelodyTracker& operator=(const MelodyTracker&) = delete;
  ~MelodyTracker();

  // Samples not given before, their rate, the time of the first of them and the stream they come from.
  void feed(std::span<const float> samples, double rate, double startTime, std::uint64_t source);
  // The melody at time − 0.6 s.
  Answer at(double time);
  // Blocks until the analysis in flight has finished; its result is taken at the next feed or at.
  void wait();

  // One analysis as the worker runs it: resample to 16 kHz and run the network on the newest 9,728 samples
  // (only as much of either as the frames the tracker keeps need). `result` is overwritten, its buffer reused.
  static void analyse(Model& model, std::span<const float> samples, double rate, double endTime,
                      std::uint64_t source, Analysis& result);

 private:
  // Who owns the job's window and result: the caller while idle or done, the worker while queued.
  enum class Job { idle, queued, done };

  void restart(double rate, std::uint64_t source);
  void keep(std::span<const float> samples);
  void handOver(double endTime);
  void collect();
  void store(const Analysis& analysis);
  void work();

  Model model_;
  std::vector<float> samples_;
  double endTime_ = 0;
  double rate_ = 0;
  std::uint64_t source_ = 0;
  bool started_ = false;
  double nextDue_ = 0;
  bool inFlight_ = false;  // caller's side: an analysis was handed over and not yet collected
  double lastStored_ = -1e9;
  bool arrived_ = false;
  NoteGuard guard_;
  NoteSmoother smoother_;
  NoteSeries series_;
  std::int32_t analyses_ = 0;
  std::int32_t voicedFrames_ = 0;
  std::int32_t frames_ = 0;
  double worst_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  Job job_ = Job::idle;
  bool stopping_ = false;
  std::vector<float> window_;
  double windowRate_ = 0;
  double windowEnd_ = 0;
  std::uint64_t windowSource_ = 0;
  Analysis result_;
  std::thread worker_;  // last: it starts once everything it reads exists
};

}  // namespace lum
