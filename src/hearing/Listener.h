#pragma once
// The sound analyser kept under one lock: the hop analysis with its two spectrum analysers, the newest samples,
// the snapshot the frames take, and the beat tracker with the bookkeeping that feeds it.
//
// The shared listener (private mode cleared by the shell) is fed by the analysis pump; the main thread takes its
// snapshot once a frame without ever waiting for the analysis thread, repeating the last snapshot when the lock
// is busy. A private listener (each place's own) waits for its lock and feeds its beat tracker itself.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "hearing/BeatTracking.h"
#include "hearing/Heard.h"
#include "hearing/HopAnalysis.h"

namespace lum {

class Listener {
 public:
  static constexpr std::size_t newestCount = 2048;

  // A listener in private mode; `tracker` may be empty (the shared listener tracks no beats).
  explicit Listener(std::unique_ptr<BeatTracking> tracker = nullptr);
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Private mode: the snapshot and the beat answer wait for the lock; cleared, they only try it and the pump
  // feeds the listener.
  void setPrivateMode(bool on);
  bool privateMode() const { return privateMode_.load(); }
  // Lets `hear` feed the beat tracker too.
  void setBeatsFromHear(bool on);

  // Loads the tracker's weights on the first call; every call answers whether they are loaded.
  bool loadBeats(const std::string& weightsPath);
  // A delivery, heard only when `mode` equals the private mode (the pump passes false).
  void hear(const SoundBlock& delivery, bool mode);
  // Feeds the tracker the samples ending at stream position `position`.
  void feedBeats(std::span<const float> samples, uint64_t position, uint64_t stream, double sampleRate);
  // The frame's snapshot at `time`; false (with `heard` untouched) before any sound, or when the lock is busy
  // and there is no earlier snapshot to repeat. `hops`, when given, receives the hops merged into it.
  bool heardAt(Heard& heard, double time, uint64_t* hops = nullptr);
  HeardBeats beatsNow();

 private:
  bool repeatLastSnapshot(Heard& heard, double time);
  void keepSnapshot(const Heard& heard, double time);
  HeardBeats beatAnswer();
  HeardBeats quietAnswer() const;
  void feedTracker(std::span<const float> samples, uint64_t position, uint64_t stream, double sampleRate);

  std::mutex lock_;
  std::atomic<bool> privateMode_{true};
  std::atomic<bool> beatsFromHear_{false};
  HopAnalysis analysis_;
  std::array<float, newestCount> newest_{};
  std::array<float, newestCount> newestLeft_{};
  std::array<float, newestCount> newestRight_{};
  std::size_t newestSize_ = 0;
  bool newestStereo_ = false;
  double rate_ = 0;
  uint64_t stream_ = 0;
  bool hasSound_ = false;
  std::array<float, newestCount> frameSamples_{};
  std::array<float, newestCount> frameLeft_{};
  std::array<float, newestCount> frameRight_{};
  std::size_t frameSize_ = 0;
  std::size_t frameSideSize_ = 0;  // frameSize_ for a stereo frame, else 0

  bool cacheValid_ = false;
  double cacheRate_ = 0;
  double cacheSeconds_ = 0;
  std::span<const float> cacheSpectrum_;
  std::span<const float> cacheLeftSpectrum_;
  std::span<const float> cacheRightSpectrum_;
  uint64_t cachePosition_ = 0;
  HopSummary cacheSummary_;
  double cacheTime_ = 0;
  bool heardOnset_ = false;

  HeardBeats lastBeats_;
  HeardBeats frameBeats_;
  bool frameBeatsValid_ = false;
  std::unique_ptr<BeatTracking> tracker_;
  uint64_t fedPosition_ = 0;
  uint64_t fedStream_ = 0;
  uint64_t restarts_ = 0;
  bool feeding_ = false;
  std::vector<float> zeros_;
  uint64_t streamKey_ = 0;
  uint64_t reportedBeats_ = 0;
  uint64_t keyAtReport_ = 0;
  bool loadTried_ = false;
};

}  // namespace lum
