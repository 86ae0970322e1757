/*
 * Each colour is three floats in red, green, blue order, every component between 0 and 1, with no
 * alpha; each constant is built at compile time, so drawing code can pass the same value to every
 * blob it colours.
 */
#pragma once
// The colours of the orchard's animals, one table for every animal's blobs.
namespace lum {

// deerBlobs passes these straight to addBox and addSegment; the deer use only the coat, pale, hoof
// and antler entries.
struct OrchardColour {
  float red, green, blue;
};

namespace orchard {

constexpr OrchardColour kDeerCoat{0.20f, 0.14f, 0.09f};
constexpr OrchardColour kPale{0.52f, 0.50f, 0.47f};
constexpr OrchardColour kHoofDark{0.05f, 0.04f, 0.035f};
constexpr OrchardColour kTurkeyBody{0.07f, 0.055f, 0.04f};
constexpr OrchardColour kTurkeyTail{0.26f, 0.19f, 0.11f};
constexpr OrchardColour kTurkeyRed{0.45f, 0.12f, 0.10f};
constexpr OrchardColour kTurkeyLeg{0.33f, 0.21f, 0.19f};
constexpr OrchardColour kCrowBlack{0.015f, 0.015f, 0.02f};
constexpr OrchardColour kRobinBack{0.12f, 0.11f, 0.10f};
constexpr OrchardColour kRobinBreast{0.50f, 0.17f, 0.05f};
constexpr OrchardColour kRobinBeak{0.55f, 0.42f, 0.08f};
constexpr OrchardColour kWaxwingBody{0.30f, 0.22f, 0.13f};
constexpr OrchardColour kWaxwingBreast{0.45f, 0.40f, 0.18f};
constexpr OrchardColour kWaxwingTailTip{0.65f, 0.55f, 0.05f};
constexpr OrchardColour kWaxwingMask{0.02f, 0.02f, 0.02f};
constexpr OrchardColour kFoxRed{0.42f, 0.15f, 0.04f};
constexpr OrchardColour kFoxDark{0.04f, 0.03f, 0.025f};
constexpr OrchardColour kAntler{0.30f, 0.25f, 0.18f};

}  // namespace orchard
}  // namespace lum
