#pragma once
// Reading a video file frame by frame for the video wall and for testing a chosen video: frames scaled to a
// height asked at opening, turned upright, handed out as 8-bit RGBA.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lum {

// width × height pixels of red, green, blue, alpha (always 255), top row first, no padding, sRGB-encoded.
struct VideoFrameBytes {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
};

class DecodedVideoFrame {
 public:
  virtual ~DecodedVideoFrame() = default;
  virtual double time() const = 0;  // seconds from the start
  virtual double duration() const = 0;  // seconds; 0 when unknown
  // Copies the pixels out once; false when they cannot be had or were already taken.
  virtual bool copyPixels(VideoFrameBytes& out) = 0;
};

// One open video. A reader and its frames are used by one thread at a time; a frame may outlive its reader.
class VideoClipReader {
 public:
  virtual ~VideoClipReader() = default;
  // The next frame; empty at the end of the video and on any failure alike.
  virtual std::unique_ptr<DecodedVideoFrame> readFrame() = 0;
  // `position` in 100-nanosecond units from the start; true when the reader accepted it.
  virtual bool seek(std::int64_t position) = 0;
};

namespace win {

// Whether video decoding can work at all on this computer, checked once; the reason in `why` when it cannot.
bool mediaFoundationReady(std::string* why);
// Opens `path` for frames of at most `height` rows (0: no limit from the caller); empty with the reason in `why`.
std::unique_ptr<VideoClipReader> openVideoClip(const std::string& path, std::uint32_t height, std::string& why);
// As `openVideoClip`, logging why a file will not open; the opener the shell hands to video walls.
std::unique_ptr<VideoClipReader> openChosenVideo(const std::string& path, std::uint32_t height);
// The extensions that count as videos: lower case with their dot, sorted, without duplicates.
std::vector<std::string> videoExtensions();

}  // namespace win
}  // namespace lum
