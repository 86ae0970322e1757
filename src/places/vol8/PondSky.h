#pragma once
// The dusk over the skating pond as light for the figures drawn over the traced picture: the sky's radiance,
// and two sets of nine spherical-harmonic terms (red, green, blue each), one for the sky above the horizon and
// one for the ice below it, which mirrors the sky and is lit by it.
#include <array>

namespace lum {

using PondLight = std::array<float, 27>;

std::array<float, 3> duskSkyRadiance(float x, float y, float z);
PondLight duskSkyLight();
PondLight iceLight(const PondLight& sky, float albedo);

// The nine terms for a unit direction, y up.
std::array<float, 9> pondShTerms(float x, float y, float z);

}  // namespace lum
