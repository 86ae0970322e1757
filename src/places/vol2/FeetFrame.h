#pragma once
// What the Dancing place prepares on the processor each frame for its passes: the 208-byte block with the fixed
// camera, the clock and the gum; one 112-byte record a drawn shoe with its model matrix; the picture rectangles
// near shoes and gum where the ink kernel runs (merged so no pixel is inked twice); and the shadow map's light
// matrix fitted around this frame's shoes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "places/vol2/FeetBand.h"

namespace lum {

inline constexpr std::size_t kFeetMostInstances = 26;

struct FeetUniforms {
  std::array<float, 16> viewProjection{};  // four columns
  std::array<float, 16> light{};           // four columns
  std::array<float, 3> eye{};
  float clock = 0;
  std::array<float, 3> forward{};
  float pixelScale = 0;
  std::uint32_t drawWidth = 0, drawHeight = 0;
  float ink = 0;  // the ink's strength
  float unused43 = 0;
  float spotX = 0, spotDepth = 0, spotRadius = 0, spotShown = 0;
  std::array<float, 3> strandTop{};
  float strandThickness = 0;  // above 0: the strand is drawn
};
static_assert(sizeof(FeetUniforms) == 208);

struct FeetInstance {
  std::array<float, 16> model{};  // four columns
  FeetColour colourA{};
  float kind = 0;
  FeetColour colourB{};
  float scale = 0;
  FeetColour colourC{};
  float number = 0;  // counting from 1
};
static_assert(sizeof(FeetInstance) == 112);

struct FeetInkRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, x1 and y1 exclusive
};
static_assert(sizeof(FeetInkRect) == 16);

// Replaces rectangles that overlap or touch by their bounding rectangle until none do.
void mergeInkRects(std::vector<FeetInkRect>& rects);
// The shadow map's side in metres for the shoes' extent across the light: a margin, in quarter metres.
double feetShadowSide(double extent);

class FeetFrame {
 public:
  FeetFrame();
  // The spats' poses come first, so they are always drawn; at most 26 shoes are.
  void prepare(std::span<const FeetShoePose> spats, std::span<const FeetShoePose> band, const FeetStrand& strand,
               double clock, std::uint32_t drawWidth, std::uint32_t drawHeight);

  const FeetUniforms& uniforms() const { return uniforms_; }
  const std::vector<FeetInstance>& instances() const { return instances_; }
  const std::vector<FeetInkRect>& inkRects() const { return inkRects_; }

 private:
  struct Bounds {
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    bool whole = false;
    bool empty() const { return !whole && x0 > x1; }
    void extend(const std::array<double, 2>& pixel) {
      x0 = std::min(x0, pixel[0]);
      x1 = std::max(x1, pixel[0]);
      y0 = std::min(y0, pixel[1]);
      y1 = std::max(y1, pixel[1]);
    }
  };
  // Picture coordinates (pixels, y down) of a scene point at view depth w.
  std::array<double, 2> pixelOf(const std::array<double, 3>& point, double w) const;
  void addShoe(const FeetShoePose& pose);
  void addGum();
  void appendRect(const Bounds& bounds);
  void fitLight();

  FeetUniforms uniforms_{};
  std::vector<FeetInstance> instances_;
  std::vector<FeetInkRect> inkRects_;
  std::array<double, 6> light_{};  // least and most lx, ly, lz of this frame's shoes
};

}  // namespace lum
