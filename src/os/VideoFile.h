#pragma once
// Video files read through FFmpeg: the first video stream's shape as the file describes it (stored size, pixel
// aspect, the turn its display matrix asks for) and its frames, which keep the decoder's own picture until the
// caller asks for the pixels at a size of its choosing in four-byte blue, green, red, unused order. A file and its
// frames are used by one thread at a time; a frame may outlive its file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lum::os {

struct VideoShape {
  std::uint32_t width = 0;   // as stored, before the pixel aspect and the turn
  std::uint32_t height = 0;
  std::uint32_t aspectNumerator = 1;  // the width of one stored pixel against its height; 1:1 when unknown
  std::uint32_t aspectDenominator = 1;
  std::uint32_t rotation = 0;  // 0, 90, 180 or 270: the clockwise turn that shows the picture upright
};

// Pixels in blue, green, red, unused order; `pitch` bytes from one row to the next, top row first.
struct VideoPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t pitch = 0;
  std::vector<std::uint8_t> bytes;
};

class VideoPicture {
 public:
  virtual ~VideoPicture() = default;
  virtual double time() const = 0;      // seconds from the start of the stream; not finite when unknown
  virtual double duration() const = 0;  // seconds; 0 when unknown
  // The picture scaled to width × height; false when the scaler refuses that size or the picture is gone.
  virtual bool scaledTo(std::uint32_t width, std::uint32_t height, VideoPixels& out) const = 0;
  // The picture at its stored size.
  virtual bool stored(VideoPixels& out) const = 0;
};

class VideoFile {
 public:
  virtual ~VideoFile() = default;
  virtual VideoShape shape() const = 0;
  // The next decoded picture; empty at the end of the stream and on any failure alike.
  virtual std::unique_ptr<VideoPicture> next() = 0;
  // Moves to `seconds` from the start (the key frame at or before it); true when the demuxer accepted it.
  virtual bool seek(double seconds) = 0;
};

// Opens the UTF-8 `path` for its first video stream; empty with a plain reason in `why` when it cannot.
// The reasons: "the video libraries cannot open it (…)", "it holds no video", "this computer has no decoder for how
// it was made (its video libraries lack the codec)", "the video libraries cannot decode it (…)", "it holds no video
// the video libraries can read the size of".
std::unique_ptr<VideoFile> openVideoFile(const std::string& path, std::string& why);

// Each installed demuxer's extensions as one text ("mp4,m4a,3gp"), image-sequence demuxers left out.
std::vector<std::string> videoDemuxerExtensionTexts();

}  // namespace lum::os
