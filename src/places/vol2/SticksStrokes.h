#pragma once
// What the Passion place's shaders are handed each frame: the sticks' flight towards the viewer, their places,
// colours and fades on the picture, and the strokes that smear each stick from where it was drawn last frame to
// where it is now, at most 1,008 a frame, reaching the shaders 84 at a time through one 4,064-byte block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "places/common/OklabColour.h"
#include "places/vol2/SticksArithmetic.h"

namespace lum {

inline constexpr int kStrokesADraw = 84;
inline constexpr int kStrokeBudget = 1008;

// One stroke as the stroke shaders read it (48 bytes).
struct StickStroke {
  float x = 0;
  float y = 0;
  float axisX = 0;
  float axisY = 0;
  float bendMiddle = 0;
  float bendEast = 0;
  float bendWest = 0;
  float sweep = 0;  // how far the stick moved sideways since the stroke before it
  float red = 0;
  float green = 0;
  float blue = 0;
  float halfLength = 0;
};
static_assert(sizeof(StickStroke) == 48);

struct SticksUniforms {
  float halfLength = 0;
  float roomWidth = 0;
  float roomHeight = 0;
  float strokeCount = 0;
  float frameTime = 0;  // seconds × 0.01
  float flightStep = 0;
  float fade = 0;     // e^(−seconds)
  float history = 0;  // 1 when the previous canvas holds a finished picture to fade
  std::array<StickStroke, kStrokesADraw> strokes{};
};
static_assert(sizeof(SticksUniforms) == 4064);

// A stick as the world shows it this frame: its centre in its room's own coordinates, its axis and its bends.
struct StickView {
  bool known = false;
  float x = 0;
  float y = 0;
  float axisX = 1;
  float axisY = 0;
  std::array<float, 3> bends{};
};

// What else a frame's drawing data depends on.
struct SticksFrame {
  float t = 0;  // 0 while paused
  bool paused = false;
  bool history = false;
  float loudness = 0;
  float roomWidth = 10;
  float totalSeconds = 0;
  float flight = 1;
  float spread = 1.5f;
};

// The depth of stick `index` of `count` after the flight has travelled `travelled`: evenly spaced from 4 to 64,
// coming back at 64 once past 4.
float stickDepth(int index, int count, double travelled);
// The stick's pastel: a hue going round once in 45 s, neighbours 0.37 of a turn apart.
LinearRgb stickColour(float totalSeconds, int index);
// Fading in at the far end, out just before the near end and near the room's edges, where sticks wrap.
float stickFade(float z, float x, float y, float roomWidth);

// Segments asked by one stick and its sideways sweep, from its last drawn record to this one.
struct StickSegments {
  int count = 1;
  float sweep = 0;
};
// A stick that jumped (a wrap, a flight back to the far end) or has no usable last record asks one segment.
struct StickPlace {
  float x = 0;
  float y = 0;
  float z = 0;
};
StickSegments stickSegments(const StickStroke& before, const StickPlace& placeBefore, const StickStroke& now,
                            const StickPlace& placeNow, float roomWidth);
// Trims the segments to the frame's budget, in proportion to each stick's excess over a small floor.
void budgetSegments(std::span<int> segments);

class SticksDrawing {
 public:
  // Builds the frame's block header, records and strokes for the sticks in `sticks` (at most 32).
  void build(std::span<const StickView> sticks, const SticksFrame& frame);

  const SticksUniforms& block() const { return block_; }
  std::span<const StickStroke> strokes() const { return {strokes_.data(), strokeCount_}; }
  // Copies the strokes from `first` on, at most 84, into `run`'s record area (its header kept); answers how many.
  int fillRun(SticksUniforms& run, std::size_t first) const;
  double travelled() const { return travelled_; }

 private:
  void advanceFlight(const SticksFrame& frame);
  void makeRecords(std::span<const StickView> sticks, const SticksFrame& frame);
  void carryPrevious(float roomWidth);
  void listStrokes(int count);
  void listSmear(int index, int segments);

  SticksUniforms block_;
  std::array<StickStroke, kStickSlots> records_{};
  std::array<StickPlace, kStickSlots> places_{};
  std::array<StickStroke, kStickSlots> previous_{};
  std::array<StickPlace, kStickSlots> previousPlaces_{};
  std::array<int, kStickSlots> segments_{};
  bool previousValid_ = false;
  float flightSpeed_ = 0;
  double travelled_ = 0;
  std::array<StickStroke, kStrokeBudget> strokes_{};
  std::size_t strokeCount_ = 0;
};

}  // namespace lum
