#pragma once
// The parasol: a sky of clouds the music drifts and swirls with now and then a gust, and a woman whose light
// scarf sways on two springs pushed by the clouds' swirl.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

// A box in the picture's top-left corner that any thing has: rows drawn over the whole picture use it.
ScreenBox cornerBox(const Framing& framing, float aspect, float pad);
ScreenBox wholePictureBox(const Framing& framing, float aspect, float pad);
ScreenBox parasolWomanBox(const Framing& framing, float aspect, float pad);
ScreenBox parasolWomanReach(const Framing& framing, float aspect, float pad);
// The woman's size against the figure her boxes were drawn on.
float parasolWomanScale(const Framing& framing);
// Thirteen values: drift, loudness, swirl, two swells and the gusts.
void parasolCloudsLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                       const Framing& framing);
// Twenty-three values: two followers, their phases, two springs and a copy of the clouds.
void parasolWomanLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                      const Framing& framing);

}  // namespace lum
