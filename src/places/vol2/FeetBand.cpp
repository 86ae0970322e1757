/*
 * Builds and dresses the band's walkers. One seeded Mersenne Twister supplies every random choice
 * as floats, doubles and colour picks. addWalker reuses the first inactive entry of the fixed
 * walker array and gives it an id, a kind, colours for that kind and a scale, with both feet
 * placed around the given centre by feetStance. floorHalfWidth and slotPose are pure geometry that
 * the choreography uses for the floor's edges and the band's slots, and feetWrap folds angles.
 */
#include "places/vol2/FeetBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Multiplied by the walker's scale in feetStance, so a sneaker of scale 0.62 stands with its feet
// 2 × 0.0558 ≈ 0.11 m apart.
constexpr double kHalfSpacing = 0.09;  // of a walker's scale, between its feet and its centre
// Gets the sneaker colours and the fixed scale 0.62. The default kinds addWalker derives lie in
// 0…4, so a walker has this kind only when the caller asks for it.
constexpr std::int32_t kSneaker = 6;

// Shoe colours, linear RGB.
constexpr FeetColour kMilitary[] = {{0.8f, 0.68f, 0.48f}, {0.18f, 0.18f, 0.2f}, {0.45f, 0.47f, 0.3f},
                                    {0.55f, 0.42f, 0.3f}};
// Kinds 1 and 3 draw from this list, then from the stitch and shaft lists, each colour differing
// from the one drawn just before it.
constexpr FeetColour kBoot[] = {{0.72f, 0.42f, 0.2f}, {0.15f, 0.12f, 0.11f}, {0.62f, 0.14f, 0.12f},
                                {0.9f, 0.88f, 0.84f}, {0.8f, 0.55f, 0.25f}};
constexpr FeetColour kStitch[] = {{0.35f, 0.2f, 0.12f}, {0.12f, 0.1f, 0.1f}, {0.88f, 0.84f, 0.74f},
                                  {0.2f, 0.55f, 0.58f}, {0.55f, 0.12f, 0.12f}};
constexpr FeetColour kShaft[] = {{0.93f, 0.87f, 0.74f}, {0.9f, 0.7f, 0.25f}, {0.3f, 0.7f, 0.72f},
                                 {0.8f, 0.2f, 0.18f}};
constexpr FeetColour kCharacter[] = {{0.09f, 0.09f, 0.11f}, {0.7f, 0.08f, 0.1f}, {0.1f, 0.14f, 0.35f},
                                     {0.05f, 0.4f, 0.25f}, {0.55f, 0.2f, 0.45f}};
constexpr FeetColour kStrap[] = {{0.35f, 0.22f, 0.13f}, {0.12f, 0.11f, 0.11f}, {0.62f, 0.4f, 0.24f}};
constexpr FeetColour kClown[] = {{0.78f, 0.16f, 0.14f}, {0.16f, 0.32f, 0.66f}, {0.86f, 0.62f, 0.14f},
                                 {0.14f, 0.52f, 0.34f}};
constexpr FeetColour kClownTrim[] = {{0.94f, 0.92f, 0.86f}, {0.9f, 0.72f, 0.2f}, {0.2f, 0.2f, 0.24f}};
constexpr FeetColour kClownSole[] = {{0.72f, 0.16f, 0.16f}, {0.9f, 0.7f, 0.18f}, {0.2f, 0.44f, 0.66f}};
constexpr FeetColour kSneakerColours[] = {{0.7f, 0.2f, 0.18f}, {0.16f, 0.26f, 0.52f}, {0.15f, 0.48f, 0.46f},
                                          {0.86f, 0.66f, 0.2f}};
// The sole is fixed, not drawn, so a sneaker consumes one colour draw fewer than a clown.
constexpr FeetColour kSneakerSole = {0.94f, 0.93f, 0.89f};
constexpr FeetColour kOxford[] = {{0.3f, 0.17f, 0.1f}, {0.13f, 0.12f, 0.13f}, {0.42f, 0.13f, 0.12f},
                                  {0.62f, 0.42f, 0.24f}};

}  // namespace

// std::remainder rounds the quotient to the nearest integer, so 3π/2 folds to −π/2 and 5π/4 to
// −3π/4.
double feetWrap(double angle) { return std::remainder(angle, 2 * std::numbers::pi); }

// Foot 0 takes side −1. With scale 1 and heading 0 (facing +x), foot 0 lands at (x, depth − 0.09)
// and foot 1 at (x, depth + 0.09); with heading π/2 they sit at x + 0.09 and x − 0.09 at the same
// depth.
FeetWaypoint feetStance(std::int32_t foot, double scale, double x, double depth, double heading) {
  const double side = foot == 0 ? -1.0 : 1.0;
  const double h = kHalfSpacing * scale;
  return {x - side * h * std::sin(heading), depth + side * h * std::cos(heading), heading};
}

// poseShoes appends two poses per active walker, so this reserve covers a full floor without the
// vector regrowing.
FeetBand::FeetBand(std::uint32_t seed, std::uint32_t kindOffset) : engine_(seed), kindOffset_(kindOffset) {
  poses_.reserve(2 * kFeetMostWalkers);
}

// Grows linearly with depth. The max(0.5, …) keeps it from shrinking further close to the viewer,
// and everything beyond the fixed 0.45 scales with the aspect.
double FeetBand::floorHalfWidth(double depth, float aspect) {
  return 0.45 + aspect * 0.4663076581549986 * std::max(0.5, 0.9397151470184326 * depth + 0.15388123204658372);
}

// a runs from −2 to 2, so slot 2 is the middle. In a line, slots sit 0.33 m apart at kSlotDepth.
// In an arc, they lie 0.206 rad apart on a circle of radius 1.6 centred at depth kSlotDepth − 1.6:
// slot 0 has b = −0.412, x ≈ −0.64 and depth ≈ 1.25. The atan2 points each slot at that centre
// before the −0.5 turn.
FeetWaypoint FeetBand::slotPose(FeetFormation formation, std::int32_t slot) {
  const double a = slot - 2;
  if (formation == FeetFormation::line) return {0.33 * a, kSlotDepth, -std::numbers::pi / 2 - 0.5};
  const double b = 0.206 * a;
  return {1.6 * std::sin(b), kSlotDepth - 1.6 * (1 - std::cos(b)), std::atan2(-std::cos(b), -std::sin(b)) - 0.5};
}

// Scales a 32-bit output by 2^−32. Rounding to float can give exactly 1.
float FeetBand::drawSingle() { return static_cast<float>(engine_() * 0x1p-32); }

// Joins two outputs as low + high·2^32 and scales them to [0, 1]. Every call takes exactly two
// outputs, so the engine's sequence for a seed stays fixed.
double FeetBand::drawDouble() {
  const std::uint64_t low = engine_();
  const std::uint64_t high = engine_();
  return static_cast<double>(low + (high << 32)) * 0x1p-64;
}

// Index = floor(u × size); the modulo folds u = 1 back to index 0.
const FeetColour& FeetBand::pickColour(std::span<const FeetColour> list) {
  const auto index = static_cast<std::size_t>(static_cast<double>(drawSingle()) * list.size()) % list.size();
  return list[index];
}

// Redraws until the colour differs by value from other, and each retry consumes another draw.
const FeetColour& FeetBand::pickColourOtherThan(std::span<const FeetColour> list, const FeetColour& other) {
  for (;;) {
    const FeetColour& colour = pickColour(list);
    if (colour != other) return colour;
  }
}

// Colours a kind does not set stay at zero, because addWalker has just reset the walker. Kind 4,
// like any kind not listed, gets an oxford colour.
void FeetBand::colourWalker(FeetWalker& w) {
  switch (w.kind) {
    case 0:
      w.colourA = pickColour(kMilitary);
      break;
    case 1:
    case 3:
      w.colourA = pickColour(kBoot);
      w.colourB = pickColourOtherThan(kStitch, w.colourA);
      w.colourC = pickColourOtherThan(kShaft, w.colourB);
      break;
    case 2:
      w.colourA = pickColour(kCharacter);
      w.colourB = pickColour(kStrap);
      break;
    case 5:
      w.colourA = pickColour(kClown);
      w.colourB = pickColour(kClownTrim);
      w.colourC = pickColour(kClownSole);
      break;
    case kSneaker:
      w.colourA = pickColour(kSneakerColours);
      w.colourB = kSneakerSole;
      break;
    default:
      w.colourA = pickColour(kOxford);
      break;
  }
}

// Returns the first inactive entry, fully reset so that no old steps or waypoints survive.
FeetWalker* FeetBand::addWalker(double x, double depth, double heading, std::int32_t kind) {
  const auto free = std::find_if(walkers_.begin(), walkers_.end(), [](const FeetWalker& w) { return !w.active; });
  if (free == walkers_.end()) return nullptr;
  FeetWalker& w = *free;
  w = FeetWalker{};
  w.active = true;
  w.id = nextId_++;
  // A negative kind cycles with the id through 0…4: an offset of 7 and id 3 give (2 + 3) % 5 = 0.
  w.kind = kind >= 0 ? kind : static_cast<std::int32_t>(((kindOffset_ % 5) + static_cast<std::uint32_t>(w.id)) % 5);
  colourWalker(w);
  // Drawn for every kind, sneakers included, so the number of draws per walker does not depend on
  // the scale rule.
  const float size = drawSingle();
  if (w.kind == kSneaker) {
    w.scale = 0.62;
  } else if (w.kind == 2 || w.kind == 3) {
    w.scale = 0.9 + 0.12 * size;
  } else {
    w.scale = 0.95 + 0.12 * size;
  }
  for (std::int32_t foot = 0; foot < 2; ++foot) w.feet[foot] = feetStance(foot, w.scale, x, depth, heading);
  return &w;
}

}  // namespace lum
