#pragma once
// Follows the melody's pitch in what the computer plays. Fed the newest samples once a frame, it keeps two
// seconds of sound and at most four times a second analyses the newest 0.708 s on the standard asynchronous
// pool (16 kHz, 38 network frames 16 ms apart). Finished analyses are collected on the caller's thread: their
// middle frames become note numbers, cleaned of octave errors and outliers, smoothed and kept four seconds.
// Queries read that series 0.6 s in the past.
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <vector>

#include "hearing/MelodyNotes.h"
#include "hearing/PitchNet.h"
#include "hearing/Resampler.h"

namespace lum {

class MelodyTracker {
 public:
  // The pitch network and the resampler with their tables and buffers; the analysis in flight holds a
  // reference too.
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

  // One analysis as the pool runs it: resample to 16 kHz and run the network on the newest 9,728 samples (only
  // as much of either as the frames the tracker keeps need).
  static Analysis analyse(const std::shared_ptr<Model>& model, std::vector<float> samples, double rate,
                          double endTime, std::uint64_t source);

 private:
  void restart(double rate, std::uint64_t source);
  void collect();
  void store(const Analysis& analysis);

  std::shared_ptr<Model> model_;
  std::vector<float> samples_;
  double endTime_ = 0;
  double rate_ = 0;
  std::uint64_t source_ = 0;
  bool started_ = false;
  double nextDue_ = 0;
  std::future<Analysis> pending_;
  double lastStored_ = -1e9;
  bool arrived_ = false;
  NoteGuard guard_;
  NoteSmoother smoother_;
  NoteSeries series_;
  std::int32_t analyses_ = 0;
  std::int32_t voicedFrames_ = 0;
  std::int32_t frames_ = 0;
  double worst_ = 0;
};

}  // namespace lum
