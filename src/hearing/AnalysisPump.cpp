#include "hearing/AnalysisPump.h"

#include <algorithm>
#include <system_error>

#include "os/SoundClock.h"
#include "os/ThreadName.h"

namespace lum {

namespace {

constexpr double wakeEvery = 0.1;  // seconds a pass waits for sound at most

}  // namespace

std::size_t AnalysisPump::windowFor(double sampleRate) {
  const uint64_t window = HopAnalysis::mostHopsAtOnce * hopSamples(sampleRate) + SpectrumAnalyzer::frameSize;
  return static_cast<std::size_t>(std::min<uint64_t>(window, SoundRings::ringSize));
}

AnalysisPump::AnalysisPump(SoundRings& rings, std::shared_ptr<Listener> listener, uint64_t stream, Clock clock)
    : rings_(rings), listener_(std::move(listener)), stream_(stream), clock_(std::move(clock)) {
  thread_ = std::thread([this] { run(); });
}

AnalysisPump::~AnalysisPump() { stop(); }

void AnalysisPump::stop() {
  rings_.stop();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
  }
  thread_.join();
}

void AnalysisPump::run() {
  os::nameThisThread("lum-analysis");
  while (true) {
    const uint64_t generation = rings_.waitForSound(seenGeneration_, wakeEvery);
    if (rings_.stopped()) break;
    if (generation == seenGeneration_) continue;
    seenGeneration_ = generation;
    pass();
    passes_.fetch_add(1);
  }
  buffer_ = {};
  leftBuffer_ = {};
  rightBuffer_ = {};
}

void AnalysisPump::pass() {
  if (listener_->privateMode()) return;
  const double rate = rings_.sampleRate();
  if (!(rate > 0)) return;
  const std::size_t window = windowFor(rate);
  buffer_.resize(window);
  leftBuffer_.resize(window);
  rightBuffer_.resize(window);
  const bool stereo = rings_.stereo();
  // The copy answers the sample count it ends at, so that `fresh` counts only samples the copy holds even
  // when the capture appends while it is taken.
  uint64_t end = 0;
  const std::size_t copied =
      stereo ? rings_.copyNewest(buffer_.data(), leftBuffer_.data(), rightBuffer_.data(), window, &end)
             : rings_.copyNewest(buffer_.data(), window, &end);
  // A copy the writer overran twice delivers nothing; its samples count in the next delivery's `fresh`.
  if (copied == 0) return;
  const uint64_t fresh = hadPass_ && end >= previousTotal_ ? end - previousTotal_ : 0;
  previousTotal_ = end;
  hadPass_ = true;

  const double time = clock_ ? clock_(end, rate) : sampleClock_.stamp(end, rate, os::soundSeconds());
  SoundBlock block{buffer_.data(), copied, fresh, rate, stream_, time};
  if (stereo) {
    block.left = leftBuffer_.data();
    block.right = rightBuffer_.data();
  }
  listener_->hear(block, false);
  deliveries_.fetch_add(1);
  lastTotal_.store(end);
}

}  // namespace lum
