#pragma once
// What a place shows of the user's chosen pictures: each frame the picture on show, the one coming in, how far
// the change between them has gone and how bright each is. The effect calls `advance` once a frame with its
// time step, then reads the rest; every call but construction comes on the main thread. An empty slideshow
// stands in when no pictures are chosen.
#include <cstdint>
#include <memory>
#include <string>

namespace lum {

class Texture;

struct SlideshowFrame {
  std::shared_ptr<Texture> current;
  std::shared_ptr<Texture> incoming;  // empty until the next picture is decoded and made
  float fade = 0;                     // share of `incoming` in the change, 0..1; 0 without an incoming picture
  float currentLuminance = 0;
  float incomingLuminance = 0;
  double age = 0;          // seconds since the current picture began to come in
  double fadeSeconds = 0;  // the length of a change; 0 with the rest when nothing is loaded
};

class PhotoSlideshow {
 public:
  virtual ~PhotoSlideshow() = default;
  virtual void advance(double seconds) = 0;
  // A picture is there to show.
  virtual bool ready() const = 0;
  // The choice's change count when the pictures were last loaded.
  virtual std::uint32_t generation() const = 0;
  // Asks for the next (positive) or previous (negative) picture to come in at once; 0 asks nothing.
  virtual void step(std::int32_t direction) = 0;
  // The path of the picture `offset` places from the current one (1 with dealt pictures: the one dealt next).
  virtual std::string pathAt(std::int64_t offset) const = 0;
  // Prepares the neighbouring picture without changing to it.
  virtual void nudge(std::int32_t direction) = 0;
  // Takes a neighbouring picture out of the showing list; whether it did.
  virtual bool drop(std::int32_t direction) = 0;
  virtual SlideshowFrame frame() const = 0;
};

// The slideshow of a place with no pictures: never ready, its frame all zero.
class NoPicturesChosen final : public PhotoSlideshow {
 public:
  void advance(double) override {}
  bool ready() const override { return false; }
  std::uint32_t generation() const override { return 0; }
  void step(std::int32_t) override {}
  std::string pathAt(std::int64_t) const override { return {}; }
  void nudge(std::int32_t) override {}
  bool drop(std::int32_t) override { return false; }
  SlideshowFrame frame() const override { return {}; }
};

}  // namespace lum
