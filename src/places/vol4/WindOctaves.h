#pragma once
// The per-octave offsets of a noise field that drifts with the wind, reckoned on the processor in double
// precision and split so that the numbers a shader receives stay small however far the wind has carried it.
namespace lum {

// Fills `out` with eight rows (one an octave) of (whole x, whole y, fraction x, fraction y). Octave 0's offset
// is scale x wind x time / length; each further octave doubles the frequency and turns the domain by about
// 36.87 degrees. The whole parts are wrapped into [-2048, 2048). When any octave's offset is not finite every
// value is 0.
void windOctaves(float out[32], float windX, float windY, float length, double time, float scale);

}  // namespace lum
