#pragma once
// Improved gradient noise in three dimensions, evaluated in double precision. Exactly 0 at every whole-numbered
// point and repeating every 256 units along each axis. Keeps no state; any thread may call it.

namespace lum {

double perlinNoise(double x, double y, double z);

}  // namespace lum
