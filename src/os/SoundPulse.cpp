// The loopback source over the PulseAudio client library: a threaded main loop of its own, one context (the
// connection), and one recording stream on the default sink's monitor.
//
// The server sends the recording in fragments of 20 ms. The client thread copies each fragment out of the stream
// as it arrives and wakes the capture thread once; the capture thread then takes the copies under a lock of
// their own, so it never waits for the client thread's lock while the client thread is still busy with the
// fragment it has just announced. A failed stream is noted by its state callback and answered by the next read.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "os/SoundSource.h"

namespace lum::os {

namespace {

constexpr double connectSeconds = 3.0;  // the longest a request to the server is waited for
constexpr double fragmentSeconds = 0.02;
constexpr double bufferSeconds = 0.1;
constexpr double mostCopiedSeconds = 1.0;  // copies waiting beyond this stay in the server's buffer
constexpr const char* programName = "Sonorelume";
constexpr const char* streamName = "Sonorelume listening";

SoundError errorOf(int pulseError) {
  switch (pulseError) {
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
      return SoundError::accessDenied;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_TIMEOUT:
      return SoundError::serverDown;
    case PA_ERR_NOENTITY:
      return SoundError::noOutput;
    case PA_ERR_BUSY:
      return SoundError::outputTaken;
    case PA_ERR_KILLED:
      return SoundError::outputGone;
    default:
      return SoundError::requestFailed;
  }
}

// A request whose answer arrives through its callback; nothing waits for it.
void forget(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// The wave-format description of the given samples: the classic 18 bytes, or the extensible 40 bytes
// for more than two channels.
std::vector<std::byte> describe(const pa_sample_spec& samples) {
  const bool isFloat = samples.format == PA_SAMPLE_FLOAT32LE;
  const auto bits = static_cast<uint16_t>(pa_sample_size(&samples) * 8);
  const auto blockAlign = static_cast<uint16_t>(pa_frame_size(&samples));
  const bool extensible = samples.channels > 2;
  std::vector<std::byte> out(extensible ? 40 : 18);
  auto put16 = [&](std::size_t at, uint32_t value) {
    out[at] = std::byte(value & 0xFF);
    out[at + 1] = std::byte((value >> 8) & 0xFF);
  };
  auto put32 = [&](std::size_t at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
  };
  const uint16_t tag = isFloat ? 3 : 1;
  put16(0, extensible ? 0xFFFE : tag);
  put16(2, samples.channels);
  put32(4, samples.rate);
  put32(8, samples.rate * blockAlign);
  put16(12, blockAlign);
  put16(14, bits);
  put16(16, extensible ? 22 : 0);
  if (extensible) {
    put16(18, bits);
    const unsigned char subFormat[16] = {static_cast<unsigned char>(tag), 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    std::memcpy(out.data() + 24, subFormat, sizeof subFormat);
  }
  return out;
}

// The sink's own sample format when the wave description can carry it, otherwise floats (the server converts).
pa_sample_format_t recordedFormat(pa_sample_format_t sinkFormat) {
  switch (sinkFormat) {
    case PA_SAMPLE_U8:
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_FLOAT32LE:
      return sinkFormat;
    default:
      return PA_SAMPLE_FLOAT32LE;
  }
}

class PulseLoopback final : public LoopbackSource {
 public:
  ~PulseLoopback() override { tearDown(); }

  SoundError connect() override;
  bool watch(SoundNews* news) override;
  void unwatch() override;
  void disconnect() override { tearDown(); }
  SoundError describeDefault(std::string& device, std::vector<std::byte>& description) override;
  SoundError start(std::function<void()> arrived, uint32_t& bufferFrames) override;
  SoundError nextPacket(SoundPacket& packet) override;
  SoundError releasePacket() override;
  void close() override;
  std::string failureWords() const override { return failureWords_; }

 private:
  // Waits, with the loop locked, until `done` holds or the time is up; the loop runs meanwhile.
  template <typename Done>
  bool waitLocked(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(connectSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pa_threaded_mainloop_unlock(loop_);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      pa_threaded_mainloop_lock(loop_);
    }
    return true;
  }
  bool finish(pa_operation* operation);
  bool contextReady() const { return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY; }
  SoundError lastError();
  bool subscribeLocked();
  void closeLocked();
  void tearDown();

  static void onSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
  static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
  static void onServerNews(pa_context* context, const pa_server_info* info, void* self);
  static void onSinkListed(pa_context* context, const pa_sink_info* info, int end, void* self);
  static void onRead(pa_stream* stream, std::size_t bytes, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  void copyArrived();

  // A fragment copied out of the stream (a hole in the recording is a silent one without bytes).
  struct Copied {
    std::vector<std::byte> bytes;
    uint32_t frames = 0;
    bool silent = false;
  };

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::function<void()> arrived_;

  // Filled by the client thread, emptied by the capture thread.
  std::mutex copiedLock_;
  std::deque<Copied> copied_;
  std::vector<std::vector<std::byte>> spare_;  // the storage of released copies, for the next ones
  uint64_t copiedFrames_ = 0;
  SoundError streamFailure_ = SoundError::none;
  bool handedOut_ = false;

  SoundNews* news_ = nullptr;
  std::string knownDefault_;
  std::map<uint32_t, std::string> sinks_;

  // Filled by the server's answers while a request is waited for.
  std::string answeredDefault_;
  bool sinkFound_ = false;
  std::string sinkName_, monitor_;
  pa_sample_spec sinkSpec_{};
  pa_channel_map sinkMap_{};

  pa_sample_spec spec_{};
  pa_channel_map map_{};
  std::string failureWords_;  // pa_strerror's words for the request that failed last
};

// The connection's error for the request that just failed, its words kept for failureWords().
SoundError PulseLoopback::lastError() {
  if (context_ == nullptr) return SoundError::serverDown;
  const int error = pa_context_errno(context_);
  if (error != PA_OK) failureWords_ = pa_strerror(error);
  return errorOf(error);
}

SoundError PulseLoopback::connect() {
  failureWords_.clear();
  tearDown();
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) return SoundError::requestFailed;
  pa_threaded_mainloop_set_name(loop_, "lum-pulse");
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    return SoundError::requestFailed;
  }
  Locked locked(loop_);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), programName);
  if (context_ == nullptr) return SoundError::requestFailed;
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return lastError();
  const bool settled = waitLocked([&] {
    const pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  if (contextReady()) return SoundError::none;
  return settled ? lastError() : SoundError::serverDown;
}

bool PulseLoopback::finish(pa_operation* operation) {
  if (operation == nullptr) return false;
  const bool done = waitLocked([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
  if (!done) pa_operation_cancel(operation);
  const bool answered = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return answered;
}

bool PulseLoopback::watch(SoundNews* news) {
  if (loop_ == nullptr) return false;
  Locked locked(loop_);
  news_ = news;
  return subscribeLocked();
}

bool PulseLoopback::subscribeLocked() {
  if (!contextReady()) return false;
  pa_context_set_subscribe_callback(context_, &PulseLoopback::onSubscription, this);
  const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK);
  if (!finish(pa_context_subscribe(context_, mask, nullptr, nullptr))) return false;
  // What is known now, so that later news says only what changed.
  answeredDefault_.clear();
  finish(pa_context_get_server_info(context_, &PulseLoopback::onServerInfo, this));
  knownDefault_ = answeredDefault_;
  sinks_.clear();
  finish(pa_context_get_sink_info_list(context_, &PulseLoopback::onSinkListed, this));
  return true;
}

void PulseLoopback::unwatch() {
  if (loop_ == nullptr) return;
  Locked locked(loop_);
  news_ = nullptr;
}

void PulseLoopback::onSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                                   void* self) {
  auto* source = static_cast<PulseLoopback*>(self);
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
    forget(pa_context_get_server_info(context, &PulseLoopback::onServerNews, self));
  } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_NEW) {
    forget(pa_context_get_sink_info_by_index(context, index, &PulseLoopback::onSinkListed, self));
  } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
    const auto found = source->sinks_.find(index);
    if (found == source->sinks_.end()) return;
    const std::string name = found->second;
    source->sinks_.erase(found);
    if (source->news_ != nullptr) source->news_->deviceGone(name);
  }
}

const char* defaultSinkOf(const pa_server_info* info) {
  return info != nullptr && info->default_sink_name != nullptr ? info->default_sink_name : "";
}

// The answer to a question about the server: only kept for the one who asked.
void PulseLoopback::onServerInfo(pa_context*, const pa_server_info* info, void* self) {
  static_cast<PulseLoopback*>(self)->answeredDefault_ = defaultSinkOf(info);
}

// The server changed: news only when its default output is another one.
void PulseLoopback::onServerNews(pa_context*, const pa_server_info* info, void* self) {
  auto* source = static_cast<PulseLoopback*>(self);
  const std::string name = defaultSinkOf(info);
  if (name == source->knownDefault_) return;
  source->knownDefault_ = name;
  if (source->news_ != nullptr) source->news_->defaultChanged(name);
}

void PulseLoopback::onSinkListed(pa_context*, const pa_sink_info* info, int end, void* self) {
  if (end != 0 || info == nullptr) return;
  auto* source = static_cast<PulseLoopback*>(self);
  source->sinks_[info->index] = info->name != nullptr ? info->name : "";
  if (source->sinkName_ == source->sinks_[info->index]) {
    source->sinkFound_ = true;
    source->sinkSpec_ = info->sample_spec;
    source->sinkMap_ = info->channel_map;
    source->monitor_ = info->monitor_source_name != nullptr ? info->monitor_source_name : "";
  }
}

SoundError PulseLoopback::describeDefault(std::string& device, std::vector<std::byte>& description) {
  failureWords_.clear();
  if (!contextReady()) {
    SoundNews* const news = news_;
    if (const SoundError error = connect(); error != SoundError::none) return error;
    if (news != nullptr) watch(news);
  }
  Locked locked(loop_);
  closeLocked();
  answeredDefault_.clear();
  if (!finish(pa_context_get_server_info(context_, &PulseLoopback::onServerInfo, this))) return lastError();
  if (answeredDefault_.empty()) return SoundError::noOutput;
  sinkName_ = answeredDefault_;
  sinkFound_ = false;
  const bool answered =
      finish(pa_context_get_sink_info_by_name(context_, sinkName_.c_str(), &PulseLoopback::onSinkListed, this));
  if (!answered || !sinkFound_ || monitor_.empty()) return answered ? SoundError::noOutput : lastError();
  device = sinkName_;
  spec_ = sinkSpec_;
  spec_.format = recordedFormat(sinkSpec_.format);
  map_ = sinkMap_;
  description = describe(spec_);
  return SoundError::none;
}

SoundError PulseLoopback::start(std::function<void()> arrived, uint32_t& bufferFrames) {
  failureWords_.clear();
  if (!contextReady()) return SoundError::serverDown;
  Locked locked(loop_);
  closeLocked();
  stream_ = pa_stream_new(context_, streamName, &spec_, &map_);
  if (stream_ == nullptr) return lastError();
  arrived_ = std::move(arrived);
  {
    std::lock_guard<std::mutex> guard(copiedLock_);
    streamFailure_ = SoundError::none;
  }
  pa_stream_set_read_callback(stream_, &PulseLoopback::onRead, this);
  pa_stream_set_state_callback(stream_, &PulseLoopback::onStreamState, this);
  pa_buffer_attr attributes;
  std::memset(&attributes, 0xFF, sizeof attributes);  // every field "as the server likes"
  attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(fragmentSeconds * 1e6), &spec_));
  // The stream ends with its sink rather than move to another source, so that a vanished output is noticed.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream_, monitor_.c_str(), &attributes, flags) < 0) return lastError();
  const bool settled = waitLocked([&] {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  if (!settled) return SoundError::serverDown;
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    return contextReady() ? SoundError::outputGone : SoundError::serverDown;
  }
  bufferFrames = static_cast<uint32_t>(spec_.rate * bufferSeconds);
  return SoundError::none;
}

void PulseLoopback::onRead(pa_stream*, std::size_t, void* self) { static_cast<PulseLoopback*>(self)->copyArrived(); }

// On the client thread, with its lock held: everything the stream holds is copied out, then the capture thread
// is woken once.
void PulseLoopback::copyArrived() {
  const std::size_t frameBytes = pa_frame_size(&spec_);
  const auto mostFrames = static_cast<uint64_t>(spec_.rate * mostCopiedSeconds);
  bool copiedAny = false;
  while (true) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    {
      std::lock_guard<std::mutex> guard(copiedLock_);
      if (copiedFrames_ >= mostFrames) break;
    }
    if (pa_stream_peek(stream_, &data, &bytes) < 0) {
      std::lock_guard<std::mutex> guard(copiedLock_);
      streamFailure_ = lastError();
      copiedAny = true;
      break;
    }
    if (bytes == 0) break;
    Copied packet;
    packet.frames = static_cast<uint32_t>(bytes / frameBytes);
    packet.silent = data == nullptr;
    std::lock_guard<std::mutex> guard(copiedLock_);
    if (!packet.silent && packet.frames > 0) {
      if (!spare_.empty()) {
        packet.bytes = std::move(spare_.back());
        spare_.pop_back();
      }
      const auto* first = static_cast<const std::byte*>(data);
      packet.bytes.assign(first, first + static_cast<std::size_t>(packet.frames) * frameBytes);
    }
    pa_stream_drop(stream_);
    if (packet.frames == 0) continue;
    copiedFrames_ += packet.frames;
    copied_.push_back(std::move(packet));
    copiedAny = true;
  }
  if (copiedAny && arrived_) arrived_();
}

// A stream that fails or ends is answered at the next read: the output went away while the server still
// answers, otherwise the server did.
void PulseLoopback::onStreamState(pa_stream* stream, void* self) {
  auto* source = static_cast<PulseLoopback*>(self);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) return;
  {
    std::lock_guard<std::mutex> guard(source->copiedLock_);
    source->streamFailure_ = source->contextReady() ? SoundError::outputGone : SoundError::serverDown;
  }
  if (source->arrived_) source->arrived_();
}

SoundError PulseLoopback::nextPacket(SoundPacket& packet) {
  packet = SoundPacket{};
  failureWords_.clear();
  if (loop_ == nullptr || stream_ == nullptr) return SoundError::outputGone;
  std::lock_guard<std::mutex> guard(copiedLock_);
  if (streamFailure_ != SoundError::none) return streamFailure_;
  if (copied_.empty()) return SoundError::none;
  const Copied& next = copied_.front();
  packet.frames = next.frames;
  packet.silent = next.silent;
  packet.data = next.silent ? nullptr : next.bytes.data();
  handedOut_ = true;
  return SoundError::none;
}

SoundError PulseLoopback::releasePacket() {
  failureWords_.clear();
  if (loop_ == nullptr || stream_ == nullptr) return SoundError::outputGone;
  std::lock_guard<std::mutex> guard(copiedLock_);
  if (handedOut_ && !copied_.empty()) {
    copiedFrames_ -= copied_.front().frames;
    spare_.push_back(std::move(copied_.front().bytes));
    copied_.pop_front();
  }
  handedOut_ = false;
  return SoundError::none;
}

void PulseLoopback::close() {
  if (loop_ == nullptr) return;
  Locked locked(loop_);
  closeLocked();
}

void PulseLoopback::closeLocked() {
  if (stream_ == nullptr) return;
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  arrived_ = nullptr;
  std::lock_guard<std::mutex> guard(copiedLock_);
  while (!copied_.empty()) {
    spare_.push_back(std::move(copied_.front().bytes));
    copied_.pop_front();
  }
  copiedFrames_ = 0;
  streamFailure_ = SoundError::none;
  handedOut_ = false;
}

void PulseLoopback::tearDown() {
  if (loop_ == nullptr) return;
  {
    Locked locked(loop_);
    closeLocked();
    if (context_ != nullptr) {
      pa_context_set_subscribe_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

}  // namespace

std::unique_ptr<LoopbackSource> makePulseLoopback() { return std::make_unique<PulseLoopback>(); }

}  // namespace lum::os
