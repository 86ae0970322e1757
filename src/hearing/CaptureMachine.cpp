#include "hearing/CaptureMachine.h"

#include <algorithm>
#include <cmath>

namespace lum::win {

namespace {

using os::SoundError;

constexpr double quickRetry = 0.25;   // seconds before reopening after an output went away
constexpr double slowRetry = 10.0;    // seconds before trying again after a failure
constexpr double resumeDelay = 1.0;   // seconds before reopening after a resume
constexpr int quickRetries = 3;       // outputs gone in a row at open before it counts as a failure
// Silence is owed once no packet came for two of the stream's fragments and this much more, so that a fragment
// that is merely late is not taken for silence; with packets of 10 ms that is 40 ms, and never less.
constexpr double silenceMargin = 0.02;
constexpr double shortestSilenceWait = 0.04;
constexpr double silentPass = 0.01;   // seconds between the passes that append silence
constexpr double longestRest = 1.0;     // seconds the thread sleeps at most when nothing wakes it
constexpr double backlogSeconds = 1.0;  // how long after a gap late sound may still cover it

// The failure's kind: 1 no output, 2 taken, 3 server down, 4 gone, 5 access denied, 6 anything else.
int failureCode(SoundError error) {
  switch (error) {
    case SoundError::noOutput:
      return 1;
    case SoundError::outputTaken:
      return 2;
    case SoundError::serverDown:
      return 3;
    case SoundError::outputGone:
      return 4;
    case SoundError::accessDenied:
      return 5;
    default:
      return 6;
  }
}

CaptureReason reasonFor(int code) {
  switch (code) {
    case 1:
      return CaptureReason::noDevice;
    case 2:
      return CaptureReason::takenExclusively;
    case 3:
      return CaptureReason::audioServiceDown;
    case 5:
      return CaptureReason::accessDenied;
    default:
      return CaptureReason::otherError;
  }
}

double silenceWait(uint32_t fragmentFrames, double rate) {
  if (!(rate > 0)) return shortestSilenceWait;
  return std::max(shortestSilenceWait, 2 * fragmentFrames / rate + silenceMargin);
}

}  // namespace

void CaptureMachine::DeviceNews::defaultChanged(const std::string& device) {
  commands_.post({CaptureCommand::Kind::defaultChanged, device});
}

void CaptureMachine::DeviceNews::deviceGone(const std::string& device) {
  commands_.post({CaptureCommand::Kind::deviceGone, device});
}

CaptureMachine::CaptureMachine(SoundRings& rings, os::LoopbackSource& source, CommandQueue& commands,
                               StatusBoard& board)
    : rings_(rings), source_(source), commands_(commands), board_(board), news_(commands) {}

void CaptureMachine::begin(double now) {
  status_ = CaptureStatus{};
  retryAt_ = 0;
  connect(now);
}

void CaptureMachine::connect(double now) {
  const SoundError error = source_.connect();
  if (error != SoundError::none) {
    noteFailure(now, error);
    publish("");
    return;
  }
  connected_ = true;
  watching_ = source_.watch(&news_);
}

bool CaptureMachine::waitingToOpen(double now) const {
  return (status_.state == CaptureState::closed || status_.state == CaptureState::failed) && now >= retryAt_;
}

void CaptureMachine::beforeWait(double now) {
  commands_.takeAll(taken_);
  for (const CaptureCommand& command : taken_) apply(command, now);
  if (status_.state != CaptureState::listening && streamOpen_) {
    closeStream();
    publish("");
  }
  if (!connected_ && waitingToOpen(now)) connect(now);
  if (connected_ && waitingToOpen(now)) openStream(now);
}

void CaptureMachine::apply(const CaptureCommand& command, double now) {
  const CaptureState state = status_.state;
  switch (command.kind) {
    case CaptureCommand::Kind::defaultChanged:
      if (state == CaptureState::paused || state == CaptureState::stopping) return;
      if (state == CaptureState::listening && !command.device.empty() && command.device == status_.device) return;
      status_.state = CaptureState::closed;
      retryAt_ = now + quickRetry;
      return;
    case CaptureCommand::Kind::deviceGone:
      if (state != CaptureState::listening || command.device != status_.device) return;
      status_.device.clear();
      status_.state = CaptureState::closed;
      retryAt_ = now + quickRetry;
      return;
    case CaptureCommand::Kind::pause:
      if (state == CaptureState::stopping) return;
      status_.state = CaptureState::paused;
      status_.device.clear();
      return;
    case CaptureCommand::Kind::resume:
      if (state != CaptureState::paused) return;
      status_.state = CaptureState::closed;
      retryAt_ = now + resumeDelay;
      return;
  }
}

void CaptureMachine::openStream(double now) {
  closeStream();
  std::string device;
  if (const SoundError error = source_.describeDefault(device, description_); error != SoundError::none) {
    return failOpen(now, error, "");
  }
  std::string refusal;
  if (!checkSoundFormat(description_.data(), description_.size(), format_, refusal)) {
    return failOpen(now, SoundError::formatRefused, refusal);
  }
  os::StreamSizes sizes;
  if (const SoundError error = source_.start(sizes); error != SoundError::none) return failOpen(now, error, "");
  conversion_.assign(std::max<std::size_t>(sizes.bufferFrames, 1) * std::max<uint32_t>(format_.channels, 1), 0.0f);
  converted_ = 0;
  streamOpen_ = true;

  if (status_.state != CaptureState::paused && status_.state != CaptureState::stopping) {
    status_.state = CaptureState::listening;
    status_.device = device;
    status_.reason = CaptureReason::none;
    invalidations_ = 0;
    ++status_.opens;
  }
  rings_.startStream(format_.sampleRate);
  streamRate_ = std::isfinite(format_.sampleRate) && format_.sampleRate > 0 ? format_.sampleRate : 0;
  silenceAfter_ = silenceWait(sizes.fragmentFrames, streamRate_);
  gapFilled_ = 0;
  lent_ = 0;
  gapStart_ = lastSoundTime_ = now;
  publish(formatText(format_));
}

// A refused format keeps its refusal as the format text of the failed status, so that it can be read there.
void CaptureMachine::failOpen(double now, SoundError error, const std::string& formatText) {
  closeStream();
  noteFailure(now, error);
  publish(formatText);
}

void CaptureMachine::closeStream() {
  if (!streamOpen_) return;
  source_.close();
  streamOpen_ = false;
}

// The packets of a pass are converted one after another into the conversion buffer and reach the rings in as
// few appends as the buffer allows, so that the analysis thread is woken once a pass rather than once a packet.
// The last of them wait in the buffer until the reading is settled.
CaptureMachine::Reading CaptureMachine::readPackets() {
  Reading reading;
  for (int i = 0; i < mostPacketsAPass; ++i) {
    os::SoundPacket packet;
    reading.error = source_.nextPacket(packet);
    if (reading.error != SoundError::none || packet.frames == 0) break;
    if (packet.silent || packet.data == nullptr) {
      appendConverted();
      rings_.appendSilence(packet.frames);
    } else {
      convertPacket(packet.data, packet.frames);
    }
    reading.error = source_.releasePacket();
    if (reading.error != SoundError::none) break;
    reading.received = true;
    reading.frames += packet.frames;
  }
  return reading;
}

void CaptureMachine::convertPacket(const std::byte* data, uint32_t frames) {
  const uint32_t channels = std::max<uint32_t>(format_.channels, 1);
  const uint32_t capacity = static_cast<uint32_t>(conversion_.size() / channels);
  const uint32_t sampleBytes = format_.bits / 8;
  for (uint32_t first = 0; first < frames;) {
    if (converted_ == capacity) appendConverted();
    const uint32_t count = std::min(capacity - converted_, frames - first);
    const std::byte* sample = data + static_cast<std::size_t>(first) * format_.blockAlign;
    float* out = conversion_.data() + static_cast<std::size_t>(converted_) * channels;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) * channels; ++i, sample += sampleBytes) {
      out[i] = sampleToFloat(sample, format_.bits, format_.isFloat);
    }
    converted_ += count;
    first += count;
  }
}

void CaptureMachine::appendConverted(uint32_t skipped) {
  const uint32_t channels = std::max<uint32_t>(format_.channels, 1);
  if (converted_ > skipped) {
    rings_.append(conversion_.data() + static_cast<std::size_t>(skipped) * channels, converted_ - skipped, channels);
  }
  converted_ = 0;
}

void CaptureMachine::settleReading(const Reading& reading, double readTime) {
  if (reading.error != SoundError::none) {
    appendConverted();
    closeStream();
    noteReadFailure(readTime, reading.error);
    publish("");
    return;
  }
  if (reading.received) {
    takeBack(reading, readTime);
    gapFilled_ = 0;
    lastSoundTime_ = gapStart_ = readTime;
    return;
  }
  oweSilence(readTime);
}

// Sound that comes after silence was appended for its gap (a server that stalled and then sent what it kept,
// perhaps over several passes) covers that gap a second time. From the last sound before the gap on, the
// frames the rings would get beyond what the time holds, at most the silence lent, are left out of the sound
// still waiting in the buffer, the oldest first, until the silence lent is taken back or the sound has flowed
// again for a second. A backlog longer than the buffer (a second with the sound server) is taken back only as
// far as the buffer holds it, so that the sound after it is never held back.
void CaptureMachine::takeBack(const Reading& reading, double readTime) {
  if (lent_ > 0 && gapEnded_ < 0) gapEnded_ = readTime;
  if (lent_ > 0 && !(readTime - gapEnded_ <= backlogSeconds)) lent_ = 0;
  if (lent_ == 0) return appendConverted();
  const double heldByTime = std::floor(streamRate_ * std::max(0.0, readTime - gapAnchor_));
  const double twice = static_cast<double>(sinceAnchor_ + reading.frames) - heldByTime;
  const auto skipped =
      static_cast<uint32_t>(std::clamp(twice, 0.0, static_cast<double>(std::min<uint64_t>(lent_, converted_))));
  appendConverted(skipped);
  sinceAnchor_ += reading.frames - skipped;
  lent_ -= skipped;
}

void CaptureMachine::oweSilence(double readTime) {
  // A silent output sends nothing: the rings are given silence at the stream's rate, at most a second at a time,
  // so that their totals keep pace with time without making up a long stall in full.
  if (!(streamRate_ > 0) || !std::isfinite(readTime) || readTime - lastSoundTime_ < silenceAfter_) return;
  const double owed = std::floor(streamRate_ * (readTime - gapStart_)) - static_cast<double>(gapFilled_);
  if (owed < 1) return;
  const double second = std::floor(streamRate_);
  const auto frames = static_cast<uint64_t>(std::min(second, owed));
  rings_.appendSilence(frames);
  if (lent_ == 0) {
    gapAnchor_ = lastSoundTime_;
    sinceAnchor_ = 0;
  }
  lent_ += frames;
  sinceAnchor_ += frames;
  gapEnded_ = -1;
  if (owed > second) {
    gapFilled_ = 0;
    gapStart_ = readTime;
  } else {
    gapFilled_ += frames;
  }
}

double CaptureMachine::restAfter(double now) const {
  double due = now + longestRest;
  if (streamOpen_) {
    due = now < lastSoundTime_ + silenceAfter_ ? lastSoundTime_ + silenceAfter_ : now + silentPass;
  } else if (status_.state == CaptureState::closed || status_.state == CaptureState::failed) {
    due = std::max(retryAt_, now + silentPass);
  }
  return std::clamp(due - now, 0.001, longestRest);
}

void CaptureMachine::noteFailure(double now, SoundError error) {
  if (status_.state == CaptureState::paused || status_.state == CaptureState::stopping) return;
  status_.lastError = static_cast<int32_t>(error);
  status_.failureWords = source_.failureWords();
  const int code = failureCode(error);
  if (code == 4 && ++invalidations_ <= quickRetries) {
    status_.device.clear();
    status_.state = CaptureState::closed;
    retryAt_ = now + quickRetry;
    return;
  }
  status_.reason = reasonFor(code);
  status_.device.clear();
  status_.state = CaptureState::failed;
  retryAt_ = now + slowRetry;
  invalidations_ = 0;
  ++failures_;
}

void CaptureMachine::noteReadFailure(double readTime, SoundError error) {
  if (status_.state != CaptureState::listening) return;
  if (failureCode(error) == 4) {
    status_.device.clear();
    status_.state = CaptureState::closed;
    retryAt_ = readTime + quickRetry;
    return;
  }
  noteFailure(readTime, error);
}

void CaptureMachine::end() {
  status_.state = CaptureState::stopping;
  status_.device.clear();
  closeStream();
  if (watching_) source_.unwatch();
  watching_ = false;
  source_.disconnect();
  connected_ = false;
  publish("");
}

}  // namespace lum::win
