#pragma once
// The film on the cinema's screen: one of seven first-volume places, drawn through the effect projector. Films
// follow one another every 45 seconds in a fixed rotation, skipping those the projector may not show; a film
// that keeps the graphics busy without keeping up is retired for the rest of the visit; the screen fades up over
// a film's first second and down over its last, unless it is the only one left.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "effect/EffectProjector.h"
#include "render/Geometry.h"

namespace lum {

class HairFilm {
 public:
  static constexpr std::array<const char*, 7> kFilms = {"swoop",  "razoz", "batcat", "threadwell",
                                                          "burble", "worley", "nebula"};
  static constexpr double kRunSeconds = 45;
  static constexpr std::uint32_t kWidth = 1280;
  static constexpr std::uint32_t kHeight = 720;

  // The film's picture: 1280 by 720, or on a device that draws with the processor, which runs the film's place
  // whole every frame besides the cinema's own, a quarter of its pixels; the screen stretches it either way.
  static PixelSize pictureSize(bool processor);

  HairFilm(EffectProjector* projector, PixelSize size) : projector_(projector), size_(size) {}

  // One frame at `now` seconds: `frames` and `gpuBusy` are the hearing's frame count and the graphics' busy
  // seconds so far; `ownClock` turns the slowness check off.
  void step(double now, std::uint64_t frames, double gpuBusy, bool ownClock);

  // The next film after the one shown that may be projected and is not retired; the one shown when none.
  std::uint64_t pick() const;
  bool show(std::uint64_t index, double now);

  ProjectedEffect* movie() const { return movie_.get(); }
  std::uint64_t index() const { return index_; }
  float fade() const { return fade_; }
  const std::vector<std::uint64_t>& retired() const { return retired_; }

 private:
  bool retired(std::uint64_t index) const;
  void checkPace(double now, std::uint64_t frames, double gpuBusy);

  EffectProjector* projector_;
  PixelSize size_;
  std::unique_ptr<ProjectedEffect> movie_;
  std::uint64_t index_ = 0;
  std::uint64_t rotation_ = 6;
  double since_ = -1;
  float fade_ = 0;
  std::vector<std::uint64_t> retired_;
  double checkTime_ = -1;
  std::uint64_t checkFrames_ = 0;
  double checkBusy_ = 0;
};

}  // namespace lum
