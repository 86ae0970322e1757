#pragma once
// One line of words near the bottom of the screen while a traced place has only just opened and its bake takes
// most of each frame: "Still building this picture: full speed in 42 seconds". The owning place decides each
// frame whether to show it (`SlowStartWatch` holds the journeys' rule); the words are set into pixels again only
// when the whole count of seconds changes.
#include <cstdint>
#include <memory>
#include <string>

#include "render/PixelFormat.h"

namespace lum {

class DepthState;
class EncodeScope;
class Pipeline;
class RenderDevice;
class Texture;
class TextRasterizer;

class SlowStartNotice {
 public:
  // False, with one log line under `tag`, without a device or text service; false when the pipeline cannot be
  // made. A place runs without the notice then.
  bool create(RenderDevice* device, TextRasterizer* text, PixelFormat colourFormat, const char* tag);
  // Draws the count of `seconds` inside the screen pass; nothing (tried again next frame) when the words cannot
  // be set or uploaded.
  void show(EncodeScope& scope, const std::shared_ptr<DepthState>& depth, float aspect, std::int32_t seconds);

  bool always() const { return always_; }
  std::int32_t secondsShown() const { return secondsShown_; }

  static std::string text(std::int32_t seconds);
  // The 32-byte block of the label's placement for a label of that many pixels.
  struct Placement {
    float centreX = 0, centreY = 0, halfWidth = 0, halfHeight = 0, aspect = 0, unused[3] = {};
  };
  static Placement placement(std::uint32_t labelWidth, std::uint32_t labelHeight, float aspect);

 private:
  bool makeLabel(std::int32_t seconds);

  RenderDevice* device_ = nullptr;
  TextRasterizer* text_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<Texture> label_;
  std::uint32_t labelWidth_ = 0, labelHeight_ = 0;
  std::int32_t secondsShown_ = -1;
  bool always_ = false;
};

// When the journeys show the notice: while the bake's first minute lasts and most recent frames took longer
// than 20 ms (on at a smoothed share of 0.6, off at 0.15), or throughout that minute when LUM_RAYS_NOTICE asks.
struct SlowStartWatch {
  double slowness = 0;
  bool slowStart = false;

  // At the end of the place's `hear`: the bake's seconds of building and this frame's step (0 when paused).
  void update(double secondsBuilding, double step);
  // Whether to show the notice over a traced picture, and the seconds it counts down.
  bool wanted(bool always, double secondsBuilding, bool rests) const;
  static std::int32_t secondsLeft(double secondsBuilding);
};

}  // namespace lum
