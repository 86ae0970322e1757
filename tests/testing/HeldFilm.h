#pragma once
// A video wall for the tests of places that show the user's videos: one frame the test sets, and the time the
// wall was advanced by.
#include <cstdint>
#include <memory>

#include "win/VideoWall.h"

namespace lum::testing {

class HeldFilm final : public VideoWall {
 public:
  void advance(double seconds) override { played += seconds; }
  std::shared_ptr<Texture> currentFrame() const override { return frame; }
  std::uint64_t count() const override { return frame ? 1 : 0; }
  std::shared_ptr<Texture> frame;
  double played = 0;
};

}  // namespace lum::testing
