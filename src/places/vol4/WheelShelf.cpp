/*
 * Finds where the shelf slots show in the studio picture, and runs the shelving of finished pots.
 * slotRectangle projects a slot's box corners through two projections and widens the union with a
 * margin; slotRectangleWide adds points further right and stretches the result to the right edge.
 * WheelShelf::step is called once a frame and moves through stages 0, 1, 2, 4, 3, 5: qualify a pot
 * when a song fires, lift it, place it, blend around it, empty the next slot, blend again, then
 * return. From stage 2 on, each stage waits while the studio is busy, so every retrace request is
 * served before the next one.
 */
#include "places/vol4/WheelShelf.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// The cursor starts at 0, so the first pot goes into slot 3, which the constructor leaves empty;
// slot 8 is the next one emptied.
constexpr std::array<int, kShelfSlots> kSlotOrder = {3, 8, 1, 10, 5, 6, 0, 11, 2, 9, 4, 7};
// Rows 0–11 hold marker and colour, 12–23 shape, 24–35 shoulder and base, and 36–83 four glaze
// rows a slot (36 + 12 × 4 = 84).
constexpr int kShapeRows = 12;
constexpr int kFootRows = 24;
constexpr int kGlazeRows = 36;
// The margin as a fraction of the picture height.
constexpr float kEdge = 0.035f;
// With every song target at 0 the height is 0.11 × 0.88 = 0.0968, below this bar. With loud 0.5,
// high 0 and tempo 0.5 it is 0.185 × 1.0 = 0.185, which passes.
constexpr float kLeastQualifying = 0.11616f;
// Unglazed pots cycle through these colours by shelved count, modulo 8.
constexpr std::array<std::array<float, 3>, 8> kBodyColours = {{
    {0.42f, 0.6f, 0.5f},
    {0.05f, 0.11f, 0.4f},
    {0.74f, 0.5f, 0.13f},
    {0.8f, 0.79f, 0.74f},
    {0.4f, 0.045f, 0.035f},
    {0.03f, 0.22f, 0.26f},
    {0.17f, 0.07f, 0.03f},
    {0.55f, 0.36f, 0.52f},
}};

// The studio camera's two projections of a point of the shelves' plane.
struct Projection {
  // Each projection's offsets, as used in Bounds::take.
  double depth, across, up;
};
constexpr std::array<Projection, 2> kProjections = {{
    {3.4231957734728584, 0.8515699994365946, 0.6107034356154186},
    {3.09808777665939, 0.770694631802447, 0.5527036647175343},
}};

struct Bounds {
  // The bounds start inverted, so with no point taken widened gives the zero rectangle.
  float left = 1, top = 1, right = 0, bottom = 0;

  void take(double x, double y, double aspect, bool across) {
    // The plane's width is 0.72 × aspect; at 16/9 that is 1.28.
    const double width = aspect > 0 ? 0.72 * aspect : 0.72;
    for (const Projection& projection : kProjections) {
      const double d = projection.depth - 0.23417140827403699 * x - 0.17562856710998392 * y;
      // Points at or behind the camera plane are skipped.
      if (d <= 0.000001) continue;
      // u and v are clamped to [0, 1]; v is subtracted from 0.5 so that row 0 is the top.
      const auto u = float(std::clamp(0.5 + (0.9712973139299914 * x + projection.across) / d / width, 0.0, 1.0));
      const auto v = float(std::clamp(
          0.5 - (0.9844565030588676 * y - 0.041776542453127424 * x + projection.up) / d / 0.72, 0.0, 1.0));
      // When across is false, only the vertical extent grows.
      if (across) {
        left = std::min(left, u);
        right = std::max(right, u);
      }
      top = std::min(top, v);
      bottom = std::max(bottom, v);
    }
  }

  ShelfRectangle widened(float aspect) const {
    if (left > right || top > bottom) return {0, 0, 0, 0};
    // The horizontal margin is divided by aspect so both margins cover the same pixels. At aspect
    // 2, 0.0175 of the width equals 0.035 of the height.
    const float side = aspect > 0 ? kEdge / aspect : kEdge;
    return {std::clamp(left - side, 0.0f, 1.0f), std::clamp(top - kEdge, 0.0f, 1.0f),
            std::clamp(right + side, 0.0f, 1.0f), std::clamp(bottom + kEdge, 0.0f, 1.0f)};
  }
};

// The slot's box in the camera's frame: its two x values and two y values.
bool slotBox(int slot, std::array<double, 2>& xs, std::array<double, 2>& ys) {
  if (slot < 0 || slot >= kShelfSlots) return false;
  // Slots 0–5 stand on the board at 0.85 and 6–11 on the one at 1.23, with centres 0.5 apart. Slot
  // 7 gives centre −0.4, xs {−0.91, −0.37} and ys {0.18, 0.62}.
  const double centre = 0.5 * (slot < 6 ? slot : slot - 6) - 0.9;
  const double board = slot < 6 ? 0.85 : 1.23;
  xs = {centre - 0.27 - 0.24, centre + 0.27 - 0.24};
  ys = {board - 0.07 - 0.98, board + 0.37 - 0.98};
  return true;
}

Bounds boxBounds(const std::array<double, 2>& xs, const std::array<double, 2>& ys, float aspect) {
  Bounds bounds;
  // Each of the box's four corners is taken through both projections.
  for (const double x : xs) {
    for (const double y : ys) bounds.take(x, y, aspect, true);
  }
  return bounds;
}

}  // namespace

ShelfRectangle slotRectangle(int slot, float aspect) {
  std::array<double, 2> xs{}, ys{};
  if (!slotBox(slot, xs, ys)) return {0, 0, 0, 0};
  return boxBounds(xs, ys, aspect).widened(aspect);
}

ShelfRectangle slotRectangleWide(int slot, float aspect) {
  std::array<double, 2> xs{}, ys{};
  if (!slotBox(slot, xs, ys)) return {0, 0, 0, 0};
  Bounds bounds = boxBounds(xs, ys, aspect);
  // These extra points at x 1.61 widen only the vertical extent. The right edge is then forced to
  // 1.
  for (const double y : ys) bounds.take(1.61, y - 0.06832, aspect, false);
  ShelfRectangle wide = bounds.widened(aspect);
  wide[2] = 1;
  return wide;
}

WheelShelf::WheelShelf() {
  // Slot 3 starts empty (marker 0) and every other slot holds a shipped pot (marker 1).
  for (int slot = 0; slot < kShelfSlots; ++slot) block[std::size_t(slot)][0] = slot == 3 ? 0.0f : 1.0f;
}

bool WheelShelf::qualify(WheelClay& clay, double beatClock) {
  const std::array<double, 5> song = wheelSongTargets(clay);
  const auto [low, mid, high, loud, tempo] = song;
  const double height = (0.11 + 0.15 * loud + 0.035 * high) * (0.88 + 0.24 * tempo);
  // A pot also needs at least 8 seconds of song.
  if (height < kLeastQualifying || clay.songSeconds < 8) return false;
  pendingPot = {float(height), float(0.046 * low), float(0.026 * high), float(0.013 - 0.004 * loud),
                float(0.034 * mid), float(0.072 * (1.1 - 0.2 * tempo)), 0, 0};
  pendingGlaze = clay.packedGlaze();
  // A non-finite beat clock starts the lift at 0.
  liftStart = std::isfinite(beatClock) ? beatClock : 0;
  liftProgress = 0;
  // The clay restarts only once its pot has been taken.
  clay.startAfresh();
  return true;
}

void WheelShelf::lift(double beatClock) {
  if (std::isfinite(beatClock)) {
    // Progress is the beats since the start divided by 4 and never goes back; 2 beats gives 0.5. A
    // non-finite clock leaves it as it is.
    liftProgress = std::max(liftProgress, float(std::clamp((beatClock - liftStart) / 4, 0.0, 1.0)));
  }
}

void WheelShelf::placePending() {
  const auto slot = std::size_t(kSlotOrder[std::size_t(cursor)]);
  const bool glazed = std::any_of(pendingGlaze.begin(), pendingGlaze.end(),
                                  [](float band) { return float(glazeCover(band)) / 255 > 0.26f; });
  const std::array<float, 3> body =
      glazed ? std::array<float, 3>{0.5f, 0.35f, 0.23f} : kBodyColours[std::size_t(potsShelved % 8)];
  // Marker 2 means a pot thrown here.
  block[slot] = {2.0f, body[0], body[1], body[2]};
  block[kShapeRows + slot] = {pendingPot[0], pendingPot[1], pendingPot[2], pendingPot[3]};
  block[kFootRows + slot] = {pendingPot[4], pendingPot[5], 0, 0};
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      block[kGlazeRows + 4 * slot + row][column] = pendingGlaze[4 * row + column];
    }
  }
  potsShelved += 1;
  // The effect turns this into a fresh retrace of the slot.
  placeRequest = int(slot);
}

void WheelShelf::step(bool fired, WheelClay& clay, double beatClock, bool studioBusy) {
  // Requests last only the frame that sets them.
  placeRequest = blendRequest = -1;
  // After placing, a new song can qualify a waiting pot, which then keeps lifting. During stages 0
  // and 1 the qualify call in this block is not reached.
  if (stage > 1) {
    if (anotherWaits) {
      lift(beatClock);
    } else if (fired) {
      anotherWaits = qualify(clay, beatClock);
    }
  }
  switch (stage) {
    case 0:
      if (fired && qualify(clay, beatClock)) stage = 1;
      break;
    case 1:
      lift(beatClock);
      if (liftProgress >= 1) {
        placePending();
        stage = 2;
      }
      break;
    case 2:
      if (!studioBusy) {
        // The cursor has not moved yet, so the blend surrounds the slot just filled.
        blendRequest = kSlotOrder[std::size_t(cursor)];
        stage = 4;
      }
      break;
    case 4:
      if (!studioBusy) {
        // The next slot in the order is emptied at once, so one slot always stays free for the
        // following pot.
        cursor = (cursor + 1) % kShelfSlots;
        const auto emptied = std::size_t(kSlotOrder[std::size_t(cursor)]);
        block[emptied] = {0, 0, 0, 0};
        placeRequest = int(emptied);
        stage = 3;
      }
      break;
    case 3:
      if (!studioBusy) {
        blendRequest = kSlotOrder[std::size_t(cursor)];
        stage = 5;
      }
      break;
    case 5:
      if (!studioBusy) {
        // A waiting pot goes straight to stage 1, keeping the lift progress it already made.
        stage = anotherWaits ? 1 : 0;
        anotherWaits = false;
      }
      break;
    default: break;
  }
}

}  // namespace lum
