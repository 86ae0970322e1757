#pragma once
// What a place shows of a list of videos: the user's chosen videos, or the program's own films for the lobby.
// The place calls `advance` with the time passed and then `currentFrame`, on the main thread.
#include <cstdint>
#include <memory>

namespace lum {

class Texture;

// The part of a video frame that holds the picture, in pixels of the frame as handed over: the whole frame when
// no black bars were found.
struct VideoFilm {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class VideoWall {
 public:
  virtual ~VideoWall() = default;
  virtual void advance(double seconds) = 0;
  // The newest frame of the list now chosen; empty when there is none.
  virtual std::shared_ptr<Texture> currentFrame() const = 0;
  // The number of videos in the list.
  virtual std::uint64_t count() const = 0;
};

}  // namespace lum
