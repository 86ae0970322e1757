// The project's one integer hash for shaders: the same mixing as the processor's lowbias32, so a number drawn on
// either side from the same key agrees, and a unit value from its top 24 bits.
#ifndef LOWBIAS32_GLSL
#define LOWBIAS32_GLSL

uint lowbias32(uint x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

float unit24(uint x) { return float(lowbias32(x) >> 8) * (1.0 / 16777216.0); }

#endif
