#include "SoundFeed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace lum::place {
namespace {

// The shell's stream number for the shared listener.
constexpr std::uint64_t kStream = 1;
constexpr double kLongestWaitSeconds = 10.0;

}  // namespace

SoundFeed::SoundFeed(std::vector<float> mono, double sampleRate)
    : mono_(std::move(mono)), sampleRate_(sampleRate), listener_(std::make_shared<Listener>()) {
  // The shared listener, as the shell makes it: fed by the analysis thread, only tried by the frames.
  listener_->setPrivateMode(false);
  rings_.startStream(sampleRate_);
  pump_ = std::make_unique<AnalysisPump>(
      rings_, listener_, kStream, [](std::uint64_t total, double rate) { return static_cast<double>(total) / rate; });
}

SoundFeed::~SoundFeed() { pump_->stop(); }

bool SoundFeed::step(std::uint64_t frame) {
  const auto end = static_cast<std::uint64_t>(std::llround(static_cast<double>(frame) * sampleRate_ / framesPerSecond));
  if (end <= written_) return true;
  const std::uint64_t count = end - written_;
  if (end <= mono_.size()) {
    rings_.append(mono_.data() + written_, count, 1);
  } else if (written_ >= mono_.size()) {
    rings_.appendSilence(count);
  } else {
    // The frame where the file ends goes in as one append, its tail silent, as one capture packet would.
    std::vector<float> last(mono_.begin() + static_cast<std::ptrdiff_t>(written_), mono_.end());
    last.resize(count, 0.0f);
    rings_.append(last.data(), count, 1);
  }
  written_ = end;
  return waitForDelivery();
}

double SoundFeed::seconds() const { return static_cast<double>(written_) / sampleRate_; }

bool SoundFeed::waitForDelivery() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLongestWaitSeconds);
  while (pump_->lastTotal() != rings_.total()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

}  // namespace lum::place
