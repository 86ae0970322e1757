// The loopback source over the PulseAudio client library: one main loop that the capture thread runs itself
// while it waits, one context (the connection), and one recording stream on the default sink's monitor.
//
// The server sends the recording in fragments of 40 ms; the capture thread sleeps in the main loop's poll until
// one arrives (or news, or a wake-up), and then reads the fragments straight out of the stream. So each fragment
// costs the process one wake-up, not one on a client thread and another on the capture thread. A failed stream
// is noted by its state callback and answered by the next read.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "os/SoundSource.h"

namespace lum::os {

namespace {

constexpr double connectSeconds = 3.0;  // the longest a request to the server is waited for
// Fragments this long keep the sound within tens of milliseconds of the output while waking the capture thread
// only 25 times a second.
constexpr double fragmentSeconds = 0.04;
// The capture's conversion buffer: a stall's backlog up to this long is handed on in one piece.
constexpr double bufferSeconds = 1.0;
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
  PulseLoopback() : loop_(pa_mainloop_new()) {}
  ~PulseLoopback() override {
    tearDown();
    if (loop_ != nullptr) pa_mainloop_free(loop_);
  }
  PulseLoopback(const PulseLoopback&) = delete;
  PulseLoopback& operator=(const PulseLoopback&) = delete;

  SoundError connect() override;
  bool watch(SoundNews* news) override;
  void unwatch() override { news_ = nullptr; }
  void disconnect() override { tearDown(); }
  SoundError describeDefault(std::string& device, std::vector<std::byte>& description) override;
  SoundError start(StreamSizes& sizes) override;
  bool wait(double seconds) override;
  void wakeUp() override {
    if (loop_ != nullptr) pa_mainloop_wakeup(loop_);
  }
  SoundError nextPacket(SoundPacket& packet) override;
  SoundError releasePacket() override;
  void close() override;
  std::string failureWords() const override { return failureWords_; }

 private:
  // One turn of the main loop: waits at most `seconds` for anything to happen, then dispatches it.
  void turn(double seconds);
  // Turns the main loop until `done` holds or the time is up.
  template <typename Done>
  bool runUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(connectSeconds);
    while (!done()) {
      const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
      if (left.count() <= 0) return false;
      turn(left.count());
    }
    return true;
  }
  bool finish(pa_operation* operation);
  bool contextReady() const { return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY; }
  SoundError lastError();
  bool subscribe();
  void tearDown();

  static void onSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
  static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
  static void onServerNews(pa_context* context, const pa_server_info* info, void* self);
  static void onSinkListed(pa_context* context, const pa_sink_info* info, int end, void* self);
  static void onStreamState(pa_stream* stream, void* self);

  pa_mainloop* const loop_;  // lives as long as the source, so that wakeUp may come from any thread at any time
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  SoundError streamFailure_ = SoundError::none;
  bool handedOut_ = false;  // a fragment was peeked and waits to be dropped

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

void PulseLoopback::turn(double seconds) {
  const auto microseconds = static_cast<int>(std::clamp(seconds, 0.0, 1.0) * 1e6);
  if (pa_mainloop_prepare(loop_, microseconds) < 0) return;
  if (pa_mainloop_poll(loop_) < 0) return;
  pa_mainloop_dispatch(loop_);
}

bool PulseLoopback::wait(double seconds) {
  if (loop_ == nullptr) return false;
  turn(seconds);
  return true;
}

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
  if (loop_ == nullptr) return SoundError::requestFailed;
  context_ = pa_context_new(pa_mainloop_get_api(loop_), programName);
  if (context_ == nullptr) return SoundError::requestFailed;
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return lastError();
  const bool settled = runUntil([&] {
    const pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  if (contextReady()) return SoundError::none;
  return settled ? lastError() : SoundError::serverDown;
}

bool PulseLoopback::finish(pa_operation* operation) {
  if (operation == nullptr) return false;
  const bool done = runUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
  if (!done) pa_operation_cancel(operation);
  const bool answered = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return answered;
}

bool PulseLoopback::watch(SoundNews* news) {
  news_ = news;
  return subscribe();
}

bool PulseLoopback::subscribe() {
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
  close();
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

SoundError PulseLoopback::start(StreamSizes& sizes) {
  failureWords_.clear();
  if (!contextReady()) return SoundError::serverDown;
  close();
  stream_ = pa_stream_new(context_, streamName, &spec_, &map_);
  if (stream_ == nullptr) return lastError();
  streamFailure_ = SoundError::none;
  pa_stream_set_state_callback(stream_, &PulseLoopback::onStreamState, this);
  pa_buffer_attr attributes;
  std::memset(&attributes, 0xFF, sizeof attributes);  // every field "as the server likes"
  attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(fragmentSeconds * 1e6), &spec_));
  // The stream ends with its sink rather than move to another source, so that a vanished output is noticed.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream_, monitor_.c_str(), &attributes, flags) < 0) return lastError();
  const bool settled = runUntil([&] {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  if (!settled) return SoundError::serverDown;
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    return contextReady() ? SoundError::outputGone : SoundError::serverDown;
  }
  sizes.bufferFrames = static_cast<uint32_t>(spec_.rate * bufferSeconds);
  const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_);
  const std::size_t frameBytes = pa_frame_size(&spec_);
  sizes.fragmentFrames = granted != nullptr ? static_cast<uint32_t>(granted->fragsize / frameBytes) : 0;
  return SoundError::none;
}

// A stream that fails or ends is answered at the next read: the output went away while the server still
// answers, otherwise the server did.
void PulseLoopback::onStreamState(pa_stream* stream, void* self) {
  auto* source = static_cast<PulseLoopback*>(self);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) return;
  source->streamFailure_ = source->contextReady() ? SoundError::outputGone : SoundError::serverDown;
}

// The fragment at the head of the stream, read where it lies (a hole in the recording is a silent one).
SoundError PulseLoopback::nextPacket(SoundPacket& packet) {
  packet = SoundPacket{};
  failureWords_.clear();
  if (stream_ == nullptr) return SoundError::outputGone;
  if (streamFailure_ != SoundError::none) return streamFailure_;
  const void* data = nullptr;
  std::size_t bytes = 0;
  if (pa_stream_peek(stream_, &data, &bytes) < 0) return lastError();
  if (bytes == 0) return SoundError::none;
  handedOut_ = true;
  packet.frames = static_cast<uint32_t>(bytes / pa_frame_size(&spec_));
  packet.silent = data == nullptr;
  packet.data = static_cast<const std::byte*>(data);
  return SoundError::none;
}

SoundError PulseLoopback::releasePacket() {
  failureWords_.clear();
  if (stream_ == nullptr) return SoundError::outputGone;
  if (handedOut_ && pa_stream_drop(stream_) < 0) return lastError();
  handedOut_ = false;
  return SoundError::none;
}

void PulseLoopback::close() {
  if (stream_ == nullptr) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  streamFailure_ = SoundError::none;
  handedOut_ = false;
}

void PulseLoopback::tearDown() {
  close();
  if (context_ == nullptr) return;
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

}  // namespace

std::unique_ptr<LoopbackSource> makePulseLoopback() { return std::make_unique<PulseLoopback>(); }

}  // namespace lum::os
