/*
 * Opens a video file with FFmpeg's libraries and decodes its best video stream frame by frame into
 * BGR0 pixels. openVideoFile checks that the path is a regular file, probes it, opens a decoder
 * for the chosen stream and discards every other stream. FfmpegVideoFile then pulls packets
 * through feed into the decoder as next asks for frames. Each decoded frame becomes an
 * FfmpegPicture that holds its time, its duration and a shared Scaler, so it converts to pixels on
 * demand even after the file is gone. seek flushes the decoder and clears the drained flag so that
 * decoding can resume.
 */
#include "os/VideoFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "os/Files.h"

namespace lum::os {
namespace {

// av_strerror fills the fixed-size buffer, and its text is copied into the returned string before
// the buffer goes out of scope.
std::string libraryErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The library's own console chatter would reach the terminal for every odd file; failures are answered instead.
void quietLibraries() {
  // A function-local static runs its initializer once, even when several threads open files, so
  // the log level is set a single time.
  static const bool once = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}

// Each free function takes the address of its pointer, so these deleters pass the address of a
// local copy.
struct FormatCloser {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecCloser {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using FramePointer = std::unique_ptr<AVFrame, FrameFreer>;

// Reads the stream's display matrix and turns its counter-clockwise angle into a clockwise turn in
// whole quarters. An angle of -90 gives quarter 1, so 90. An angle of 90 gives -1, which the
// double modulo maps to 3, so 270. No matrix or a non-finite angle means no turn.
std::uint32_t rotationOf(const AVStream& stream) {
  const auto* matrix = reinterpret_cast<const std::int32_t*>(
      av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (matrix == nullptr) return 0;
  const double counterClockwise = av_display_rotation_get(matrix);
  if (!std::isfinite(counterClockwise)) return 0;
  const long quarter = std::lround(-counterClockwise / 90.0);
  return static_cast<std::uint32_t>(((quarter % 4) + 4) % 4) * 90;
}

// The scaler of one file, shared by the file and its pictures, which may outlive it; one thread at a time.
class Scaler {
 public:
  // Converts a decoded frame to BGR0 at the asked size with bilinear filtering. A side of 0 or
  // above 16384 is refused. The cached context is rebuilt only when the input size, input format
  // or output size changes.
  bool scale(const AVFrame& frame, std::uint32_t width, std::uint32_t height, VideoPixels& out) {
    if (width == 0 || height == 0 || frame.width <= 0 || frame.height <= 0) return false;
    if (width > 16384 || height > 16384) return false;
    // The old context is released into sws_getCachedContext, which either returns it or frees it.
    // A failure comes back as null, and the reset then leaves nothing owned.
    SwsContext* next = sws_getCachedContext(context_.release(), frame.width, frame.height,
                                            static_cast<AVPixelFormat>(frame.format), static_cast<int>(width),
                                            static_cast<int>(height), AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr,
                                            nullptr, nullptr);
    context_.reset(next);
    if (next == nullptr) return false;
    out.width = width;
    out.height = height;
    // Four bytes a pixel with no row padding: a picture 1920 wide has a pitch of 7680 and
    // 1920*1080*4 bytes in all.
    out.pitch = static_cast<std::int32_t>(width * 4);
    out.bytes.assign(static_cast<std::size_t>(width) * height * 4, 0);
    std::uint8_t* planes[4] = {out.bytes.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {out.pitch, 0, 0, 0};
    // All source rows are scaled in one slice. Success means the scaler wrote every output row.
    const int rows = sws_scale(next, frame.data, frame.linesize, 0, frame.height, planes, pitches);
    return rows == static_cast<int>(height);
  }

 private:
  std::unique_ptr<SwsContext, ScalerFreer> context_;
};

// A decoded frame with its time in seconds and its duration. The frame stays in the decoder's
// pixel format until pixels are asked for.
class FfmpegPicture final : public VideoPicture {
 public:
  FfmpegPicture(FramePointer frame, double time, double duration, std::shared_ptr<Scaler> scaler)
      : frame_(std::move(frame)), time_(time), duration_(duration), scaler_(std::move(scaler)) {}

  double time() const override { return time_; }
  double duration() const override { return duration_; }
  bool scaledTo(std::uint32_t width, std::uint32_t height, VideoPixels& out) const override {
    return scaler_->scale(*frame_, width, height, out);
  }
  // Gives the frame at its own size, still converted to BGR0 through the shared scaler.
  bool stored(VideoPixels& out) const override {
    return scaler_->scale(*frame_, static_cast<std::uint32_t>(frame_->width),
                          static_cast<std::uint32_t>(frame_->height), out);
  }

 private:
  FramePointer frame_;
  double time_;
  double duration_;
  // Shared with the file, so the scaler lives until both the file and its pictures are destroyed.
  std::shared_ptr<Scaler> scaler_;
};

class FfmpegVideoFile final : public VideoFile {
 public:
  FfmpegVideoFile(std::unique_ptr<AVFormatContext, FormatCloser> format,
                  std::unique_ptr<AVCodecContext, CodecCloser> codec, int stream, VideoShape shape)
      : format_(std::move(format)), codec_(std::move(codec)), stream_(stream), shape_(shape),
        packet_(av_packet_alloc()), scaler_(std::make_shared<Scaler>()) {}

  VideoShape shape() const override { return shape_; }

  // Returns frames the decoder already holds first and feeds it packets only while it answers
  // EAGAIN. After draining, or when feeding fails, it returns null.
  std::unique_ptr<VideoPicture> next() override {
    if (!packet_) return nullptr;
    FramePointer frame(av_frame_alloc());
    if (!frame) return nullptr;
    for (;;) {
      const int received = avcodec_receive_frame(codec_.get(), frame.get());
      if (received == 0) return picture(std::move(frame));
      // Once the end-of-stream packet has been sent, EAGAIN or end of stream means no frame will
      // come, so drained_ stops the loop.
      if (received != AVERROR(EAGAIN) || drained_) return nullptr;
      if (!feed()) return nullptr;
    }
  }

  // Converts seconds to stream units through the inverted time base: at 1/90000, 2 s is 180000
  // units, added to the stream's start time. The backward flag lands on the keyframe at or before
  // that point.
  bool seek(double seconds) override {
    const AVStream& stream = *format_->streams[stream_];
    const double units = seconds * stream.time_base.den / stream.time_base.num;
    if (!std::isfinite(units)) return false;
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    if (av_seek_frame(format_.get(), stream_, start + static_cast<std::int64_t>(units), AVSEEK_FLAG_BACKWARD) < 0)
      return false;
    // Frames buffered from before the jump must be dropped and the end-of-stream state reset.
    // Otherwise next would answer from the old position or stop at once.
    avcodec_flush_buffers(codec_.get());
    drained_ = false;
    return true;
  }

 private:
  // Hands the decoder the next packet of the stream, or tells it the stream ended; false when nothing was fed.
  bool feed() {
    // Reads until a packet of the chosen stream is accepted. Packets of other streams, and packets
    // the decoder rejects as invalid data, are dropped and the loop goes on.
    for (;;) {
      const int read = av_read_frame(format_.get(), packet_.get());
      // At end of file or on a read error, a null packet puts the decoder into draining, so it
      // gives up its last buffered frames.
      if (read < 0) {
        drained_ = true;
        return avcodec_send_packet(codec_.get(), nullptr) == 0;
      }
      const bool ours = packet_->stream_index == stream_;
      const int sent = ours ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
      // The decoder keeps its own reference, so the packet is unreferenced here and packet_ is
      // reused for the next read.
      av_packet_unref(packet_.get());
      if (ours && sent == 0) return true;
      // Any other send error ends this feed with false, and next then returns null.
      if (ours && sent != AVERROR_INVALIDDATA) return false;
    }
  }

  // Stamps convert through the stream's time base: a stamp of 45000 at 1/90000 is 0.5 s. A missing
  // stamp gives NaN, and a missing duration gives 0.
  std::unique_ptr<VideoPicture> picture(FramePointer frame) const {
    const AVStream& stream = *format_->streams[stream_];
    const double base = av_q2d(stream.time_base);
    const std::int64_t stamp = frame->best_effort_timestamp;
    const double time = stamp == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN() : stamp * base;
    const double duration = frame->pkt_duration > 0 ? frame->pkt_duration * base : 0.0;
    return std::make_unique<FfmpegPicture>(std::move(frame), time, duration, scaler_);
  }

  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecCloser> codec_;
  int stream_;
  VideoShape shape_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::shared_ptr<Scaler> scaler_;
  // Set once the end-of-stream packet has been sent, and cleared only by seek.
  bool drained_ = false;
};

// Takes the size from the stream's codec parameters, with negatives clamped to 0. The sample
// aspect ratio is kept only when both its parts are positive; otherwise VideoShape's defaults
// stand.
VideoShape shapeOf(AVFormatContext& format, AVStream& stream) {
  VideoShape shape;
  shape.width = static_cast<std::uint32_t>(std::max(stream.codecpar->width, 0));
  shape.height = static_cast<std::uint32_t>(std::max(stream.codecpar->height, 0));
  const AVRational aspect = av_guess_sample_aspect_ratio(&format, &stream, nullptr);
  if (aspect.num > 0 && aspect.den > 0) {
    shape.aspectNumerator = static_cast<std::uint32_t>(aspect.num);
    shape.aspectDenominator = static_cast<std::uint32_t>(aspect.den);
  }
  shape.rotation = rotationOf(stream);
  return shape;
}

// The video libraries open a path as they find it and would wait for ever on a named pipe with no writer: the
// path is first opened without waiting and taken only when it is a regular file.
bool isRegularFile(const std::string& path, std::string& why) {
  int error = 0;
  // Only a successful open matters here. The descriptor is closed at once, and the libraries open
  // the path themselves.
  const int file = openRegularFile(path, O_RDONLY, error);
  if (file < 0) {
    why = "the video libraries cannot open it (" + os::errorText(error) + ")";
    return false;
  }
  ::close(file);
  return true;
}

}  // namespace

// Each refusal returns null, with why set to a sentence naming the cause. The steps run in this
// order because each needs the one before it.
std::unique_ptr<VideoFile> openVideoFile(const std::string& path, std::string& why) {
  if (!isRegularFile(path, why)) return nullptr;
  quietLibraries();
  AVFormatContext* opened = nullptr;
  const int openResult = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
  if (openResult < 0) {
    why = "the video libraries cannot open it (" + libraryErrorText(openResult) + ")";
    return nullptr;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
  // Probing fills in codec parameters that some containers leave out of their headers. Its result
  // is not checked; a stream it could not size is refused further down.
  avformat_find_stream_info(format.get(), nullptr);
  const AVCodec* decoder = nullptr;
  // Picks the video stream and its decoder together. A negative answer other than not-found, or no
  // decoder, is taken as an unsupported codec.
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream == AVERROR_STREAM_NOT_FOUND) {
    why = "it holds no video";
    return nullptr;
  }
  if (stream < 0 || decoder == nullptr) {
    why = "this computer has no decoder for how it was made (its video libraries lack the codec)";
    return nullptr;
  }
  AVStream& video = *format->streams[stream];
  std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
  // A failed allocation is reported as ENOMEM through the same decode message.
  int result = codec ? avcodec_parameters_to_context(codec.get(), video.codecpar) : AVERROR(ENOMEM);
  if (result >= 0) {
    // The packet time base lets the decoder derive best_effort_timestamp and durations in the
    // stream's own units.
    codec->pkt_timebase = video.time_base;
    codec->thread_count = 2;
    result = avcodec_open2(codec.get(), decoder, nullptr);
  }
  if (result < 0) {
    why = "the video libraries cannot decode it (" + libraryErrorText(result) + ")";
    return nullptr;
  }
  const VideoShape shape = shapeOf(*format, video);
  if (shape.width == 0 || shape.height == 0) {
    why = "it holds no video the video libraries can read the size of";
    return nullptr;
  }
  // The demuxer drops every other stream, so feed meets few foreign packets.
  for (unsigned i = 0; i < format->nb_streams; ++i)
    format->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  return std::make_unique<FfmpegVideoFile>(std::move(format), std::move(codec), stream, shape);
}

// Collects each demuxer's extension text (comma-separated, as the library gives it). Demuxers
// without a name or extensions are skipped, and so are picture readers.
std::vector<std::string> videoDemuxerExtensionTexts() {
  std::vector<std::string> texts;
  void* state = nullptr;
  while (const AVInputFormat* demuxer = av_demuxer_iterate(&state)) {
    if (demuxer->extensions == nullptr || demuxer->name == nullptr) continue;
    const std::string name = demuxer->name;
    // Image sequences and single pictures read as one-frame streams are pictures, not videos.
    const bool pictures = name.rfind("image2", 0) == 0 || name.find("_pipe") != std::string::npos;
    if (!pictures) texts.emplace_back(demuxer->extensions);
  }
  return texts;
}

}  // namespace lum::os
