#pragma once
// The analysis thread: it wakes when sound arrives in the rings (or every 100 ms), copies the newest samples out
// and hands them to the shared listener, which runs the spectrum, onset, kick and hat analysis.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "hearing/Listener.h"
#include "hearing/SampleClock.h"
#include "hearing/SoundRings.h"

namespace lum {

class AnalysisPump {
 public:
  // Seconds on the hearing clock for a delivery, from the rings' total frames and the sample rate.
  using Clock = std::function<double(uint64_t total, double sampleRate)>;

  // Starts the thread; throws the standard system error when it cannot be started. Without a clock, deliveries
  // are stamped by the samples' own count, anchored to the hearing clock (`SampleClock`).
  AnalysisPump(SoundRings& rings, std::shared_ptr<Listener> listener, uint64_t stream, Clock clock = nullptr);
  AnalysisPump(const AnalysisPump&) = delete;
  AnalysisPump& operator=(const AnalysisPump&) = delete;
  ~AnalysisPump();

  // Stops the rings' waiting and joins the thread; throws when called from the pump's own thread.
  void stop();

  uint64_t deliveries() const { return deliveries_.load(); }
  // The passes over new sound made so far, delivered or not: once it grows, the pump has looked at what came.
  uint64_t passes() const { return passes_.load(); }
  // The sample count the last delivery ended at.
  uint64_t lastTotal() const { return lastTotal_.load(); }

  // The samples one delivery copies at a rate: the newest 2,048 plus 15 hops, at most the whole ring.
  static std::size_t windowFor(double sampleRate);

 private:
  void run();
  void pass();

  SoundRings& rings_;
  std::shared_ptr<Listener> listener_;
  uint64_t stream_;
  Clock clock_;
  std::atomic<uint64_t> lastTotal_{0};
  std::atomic<uint64_t> deliveries_{0};
  std::atomic<uint64_t> passes_{0};

  // The thread's own state.
  std::vector<float> buffer_;
  std::vector<float> leftBuffer_;
  std::vector<float> rightBuffer_;
  SampleClock sampleClock_;
  uint64_t seenGeneration_ = 0;
  uint64_t previousTotal_ = 0;
  bool hadPass_ = false;

  std::thread thread_;
};

}  // namespace lum
