// One pixel's random stream in a traced pass, seeded from the pixel, the pass's count and sample and a salt, the
// point of the pixel it traces through and the cosine-weighted directions about a normal drawn from it. The includer defines PI.
#ifndef TRACED_STREAM_GLSL
#define TRACED_STREAM_GLSL

uint tracedState;

// A 32-bit integer mix whose every output bit depends on every input bit.
uint tracedHash(uint x) {
  x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
  return x;
}

// The stream's next number in [0, 1).
float tracedRandom() {
  tracedState = tracedHash(tracedState + 0x9e3779b9u);
  return float(tracedState >> 8) / 16777216.0;
}

// Starts the stream of this pixel for the pass counted `passCount`, its sample `sampleIndex` and `salt`.
void tracedSeed(float passCount, float sampleIndex, uint salt) {
  tracedState = tracedHash(uint(gl_FragCoord.x) * 73856093u ^ uint(gl_FragCoord.y) * 19349663u ^
                           uint(passCount) * 83492791u ^ uint(sampleIndex) * 2654435761u ^ salt);
}

// This pixel's point of a picture `size` pixels large (0..1 across and down): a random spot within the pixel
// when `jittered`, else its centre.
vec2 tracedPixelPoint(vec2 size, bool jittered) {
  const vec2 offset = jittered ? vec2(tracedRandom(), tracedRandom()) : vec2(0.5);
  return (floor(gl_FragCoord.xy) + offset) / size;
}

// A direction about `normal`, more often near it, as diffuse light arrives.
vec3 tracedCosineWay(vec3 normal) {
  const float a = 2.0 * PI * tracedRandom(), r = sqrt(tracedRandom());
  const vec3 side = normalize(abs(normal.x) < 0.5 ? cross(normal, vec3(1, 0, 0)) : cross(normal, vec3(0, 1, 0)));
  const vec3 other = cross(normal, side);
  return normalize(side * cos(a) * r + other * sin(a) * r + normal * sqrt(max(0.0, 1.0 - r * r)));
}

#endif
