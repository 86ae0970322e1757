#pragma once
// The main loop's use of the picture scale: one chooser and one memory for the run. On each pass that draws a
// new picture the chooser is configured again when the place, the picture size or the refresh rate changed
// (remembering what the previous place settled at), then fed the GPU time of the place's last frame. The loop
// hands everything over as plain values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/PictureScale.h"
#include "app/ScaleMemory.h"

namespace lum::win {

// Whether a frame's GPU time tells anything of the scale, from the place's bake report: nothing pending
// (state 0) counts; still baking with nothing to show (1) does not; baking with a picture (2) counts when its
// flag byte is set. A place without an effect counts.
bool bakeLetsTimeCount(bool hasEffect, std::uint8_t bakeState, std::uint8_t bakeFlag);

// One pass that draws a new picture.
struct ScalePass {
  std::uint64_t openGeneration = 0;  // grows with every newly opened place
  std::string_view slug;             // the place's slug ("" when it has none)
  PictureSize size;                  // the size the place will draw before scaling (window or tile)
  double hz = 0;                     // the monitor's refresh rate
  double pictureInterval = 1.0 / 60.0;
  bool drawnWhole = false;  // the place asks to be drawn whole (its second video wall flag)
  bool counts = true;       // bakeLetsTimeCount(...)
  double gpuSeconds = 0;    // the place's last completed frame on the graphics; 0 when the device keeps no time
  double now = 0;
};

class ScaleKeeper {
 public:
  ScaleKeeper();

  // Configures the chooser when the place, the size or the rate differs from the last pass's; answers the
  // "picture: ... begins drawn at" line when the place starts below the whole picture.
  std::optional<std::string> follow(const ScalePass& pass);
  // Feeds the pass's GPU time; answers the "picture: ... drawn at" or "drawn whole again" line on a change.
  std::optional<std::string> observe(const ScalePass& pass);

  // The size the place draws at, from the pixel size the presenter hands over.
  PictureSize drawingSize(PictureSize screen) const;
  bool drawnWhole() const { return chooser_.level == chooser_.topLevel(); }
  // The label of the scale in use ("75.0%").
  const std::string& label() const { return chooser_.current().label; }

  const PictureScale& chooser() const { return chooser_; }
  const ScaleMemory& memory() const { return memory_; }

 private:
  PictureScale chooser_;
  ScaleMemory memory_;
  bool hasPass_ = false;
  std::uint64_t generation_ = 0;
  std::string slug_;
  PictureSize size_;
  double hz_ = 0;
  double lastFeed_ = 0;
};

}  // namespace lum::win
