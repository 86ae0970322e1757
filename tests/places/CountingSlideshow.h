#pragma once
// A slideshow for the tests of places that ask it for pictures: it counts the steps, nudges and time it is given,
// and shows its `next` picture coming in at half fade while the test sets `incoming`.
#include <cstdint>
#include <memory>
#include <string>

#include "win/PhotoSlideshow.h"

namespace lum::testing {

class CountingSlideshow final : public PhotoSlideshow {
 public:
  void advance(double seconds) override { advanced += seconds; }
  bool ready() const override { return isReady; }
  std::uint32_t generation() const override { return 1; }
  void step(std::int32_t direction) override { steps += direction; }
  std::string pathAt(std::int64_t offset) const override { return offset == 0 ? "/pictures/a.png" : "/pictures/b.png"; }
  void nudge(std::int32_t) override { ++nudges; }
  bool drop(std::int32_t) override { return false; }
  SlideshowFrame frame() const override {
    SlideshowFrame frame;
    frame.current = current;
    if (incoming) frame.incoming = next;
    frame.fade = incoming ? 0.5f : 0.0f;
    return frame;
  }

  bool isReady = true;
  bool incoming = false;
  std::shared_ptr<Texture> current, next;
  double advanced = 0;
  int steps = 0;
  int nudges = 0;
};

}  // namespace lum::testing
