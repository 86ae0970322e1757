#pragma once
// What every painting's scene functions share: they know their scene's things only through the framing, answer
// boxes on the picture through the framing's camera, clean what they hear before using it, ease their levels with
// separate rising and falling times, and draw chance from pure hashes so that a painting moves the same way for
// the same music. None of them keeps state, allocates or logs.
#include <array>
#include <cstdint>
#include <span>

#include "painting/Framing.h"
#include "painting/PaintingRows.h"

namespace lum::scenes {

// The whole picture, for a part that cannot be bounded more tightly.
ScreenBox wholePicture();
// The smallest box holding both; an empty box adds nothing, and two empty boxes give the empty box.
ScreenBox boxUnion(const ScreenBox& a, const ScreenBox& b);
// The framing's camera and things alone: what boxes are made from, copied without asking the heap for anything,
// so that a scene can move a thing and see where it falls.
Framing cameraAndThings(const Framing& framing);

// A band level or sample as the scenes use it: 0 when not finite, else clamped to 0..1 (samples: -1..1).
float cleanLevel(float level);
float cleanSample(float sample);
// A frame's step clamped to 0..`limit`; a step that is not finite counts as 0.
float frameStep(float dt, float limit);
// A value read back from a row's array: 0 when not finite.
float keptValue(float value);
// The share of the way an exponential ease with time constant `tau` goes in `h` seconds.
float easeShare(float h, float tau);
// The mean of the clean levels from `first` up to, not including, `last`, within the bands given; 0 when empty.
float bandMean(std::span<const float> bands, std::size_t first, std::size_t last);
// x clamped to 0..1, then eased as x²(3 - 2x).
float smooth01(float x);
// The fraction of sin(x) x 43758.547: a number in 0..1 that looks random and is the same for the same x.
float sineHash(float x);
// The first steps of the 32-bit finaliser that spreads a counter's bits, and its top bits as a fraction 0..1.
std::uint32_t mixBits(std::uint32_t v);
float mixFraction(std::uint32_t v);

}  // namespace lum::scenes
