#pragma once
// What a painting's painted thing shows: the user's chosen pictures, changing with a fade, or the newest frame of
// the user's videos, which takes the place of the pictures while there is one.
#include <array>
#include <cstdint>
#include <memory>

namespace lum {

class PhotoSlideshow;
class Texture;
class VideoWall;

struct PaintedPictures {
  std::int32_t source = 0;  // 0 nothing, 1 the user's pictures, 2 a video
  std::shared_ptr<Texture> picture, previous;  // the picture coming in and the one it replaces, while it fades
  float fade = 0;  // how far the picture has come in over the previous one, 0..1; 0 without a previous one
  std::shared_ptr<Texture> videoFrame;
  std::array<float, 4> videoRect{0, 0, 1, 1};  // the frame's visible part: x, y, width and height in 0..1
  std::uint64_t videoFramesShown = 0;

  // One frame: the slideshow and the videos advanced by `dt` (either may be absent), and what they show taken.
  void step(PhotoSlideshow* photos, VideoWall* videos, double dt);
};

}  // namespace lum
