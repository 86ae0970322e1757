/*
 * Adapts the platform video file to the program's reader interface. `openVideoClip` opens the
 * file, works out the asked frame size once from its shape, and hands both to a `ClipReader`,
 * which wraps each decoded picture in a `ClipFrame`. Scaling and turning are put off until a
 * frame's pixels are copied, using the helpers of `VideoFrames`. `openChosenVideo` adds a log line
 * on failure.
 */
#include "win/VideoClip.h"

#include "os/Log.h"
#include "os/VideoFile.h"
#include "win/VideoFrames.h"

namespace lum::win {
namespace {

// One decoded frame, kept as the decoder gave it until its pixels are asked for once.
class ClipFrame final : public DecodedVideoFrame {
 public:
  // Time and duration are read here because `copyPixels` gives the picture up; they stay
  // answerable afterwards.
  ClipFrame(std::unique_ptr<os::VideoPicture> picture, AskedVideoSize asked, std::uint32_t rotation)
      : picture_(std::move(picture)), time_(picture_->time()), duration_(picture_->duration()), asked_(asked),
        rotation_(rotation) {}

  double time() const override { return time_; }
  double duration() const override { return duration_; }

  bool copyPixels(VideoFrameBytes& out) override {
    if (!picture_) return false;
    // Moving the picture out makes a second call return false, and the picture is released when
    // this call returns, whether or not the copy worked.
    const std::unique_ptr<os::VideoPicture> picture = std::move(picture_);
    os::VideoPixels pixels;
    // The scaled pixels come in the asked size at stored orientation; `turnPixels` swaps the sides
    // for 90 and 270.
    if (picture->scaledTo(asked_.width, asked_.height, pixels))
      return turnPixels(pixels.bytes.data(), pixels.width, pixels.height, pixels.pitch, rotation_, out);
    // The scaler would not give the asked size: shrink the stored picture by boxes instead.
    std::vector<std::uint8_t> shrunk;
    if (!picture->stored(pixels) || !shrinkPixels(pixels.bytes.data(), pixels.width, pixels.height, pixels.pitch,
                                                  asked_.width, asked_.height, shrunk))
      return false;
    // `shrinkPixels` writes rows without padding, so the pitch is four bytes per asked column.
    return turnPixels(shrunk.data(), asked_.width, asked_.height, static_cast<std::int32_t>(asked_.width * 4),
                      rotation_, out);
  }

 private:
  std::unique_ptr<os::VideoPicture> picture_;
  double time_;
  double duration_;
  AskedVideoSize asked_;
  std::uint32_t rotation_;
};

class ClipReader final : public VideoClipReader {
 public:
  ClipReader(std::unique_ptr<os::VideoFile> file, AskedVideoSize asked)
      : file_(std::move(file)), asked_(asked), rotation_(file_->shape().rotation) {}

  std::unique_ptr<DecodedVideoFrame> readFrame() override {
    std::unique_ptr<os::VideoPicture> picture = file_->next();
    if (!picture) return nullptr;
    return std::make_unique<ClipFrame>(std::move(picture), asked_, rotation_);
  }

  // Positions are in 100-nanosecond units, ten million to the second: 25 000 000 seeks to 2.5
  // seconds.
  bool seek(std::int64_t position) override { return file_->seek(static_cast<double>(position) / 1e7); }

 private:
  std::unique_ptr<os::VideoFile> file_;
  AskedVideoSize asked_;
  std::uint32_t rotation_;
};

}  // namespace

// The video libraries are linked into the program, so decoding is always there to be tried; a file they cannot
// read is refused when it is opened.
bool mediaFoundationReady(std::string*) { return true; }

std::unique_ptr<VideoClipReader> openVideoClip(const std::string& path, std::uint32_t height, std::string& why) {
  std::unique_ptr<os::VideoFile> file = os::openVideoFile(path, why);
  if (!file) return nullptr;
  const os::VideoShape shape = file->shape();
  // The shape's pixel aspect and rotation decide the asked size, so every frame of this reader
  // comes out the same size.
  const AskedVideoSize asked = askedVideoSize(shape.width, shape.height, shape.aspectNumerator,
                                              shape.aspectDenominator, shape.rotation, height);
  return std::make_unique<ClipReader>(std::move(file), asked);
}

std::unique_ptr<VideoClipReader> openChosenVideo(const std::string& path, std::uint32_t height) {
  std::string why;
  std::unique_ptr<VideoClipReader> reader = openVideoClip(path, height, why);
  // The failure is logged here, and the empty reader is still returned for the caller to skip.
  if (!reader) logErr("videos: %s will not open: %s; it is passed over.\n", path.c_str(), why.c_str());
  return reader;
}

std::vector<std::string> videoExtensions() { return videoExtensionsFrom(os::videoDemuxerExtensionTexts()); }

}  // namespace lum::win
