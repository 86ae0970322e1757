#version 460
#extension GL_GOOGLE_include_directive : require
// The water's life: rings of a splash spreading from where it fell, and three ducks paddling near the bank,
// each a small dark body with a pale breast and its shadow on the water.
#include "paintingLive.glsl"

const int water = 0, bank = 4;

vec3 bankPoint(float x, float z) {
  const vec3 size = thingSize(bank);
  return thingWorld(bank, vec3(-0.5 * size.x + x, 0.0, 0.5 * size.z + z));
}

void main() {
  const vec2 anchors[3] = vec2[3](vec2(-1.93, -3.93), vec2(-1.58, -7.53), vec2(-1.88, -11.23));
  vec3 drawn = vec3(-1.0);
  for (int i = 0; i < 3; ++i) {
    const vec3 body = bankPoint(anchors[i].x, anchors[i].y) + vec3(liveValue(11 + 5 * i), 0.08, liveValue(12 + 5 * i));
    const vec3 seen = seenAt(body);
    if (seen.z <= 0.0) continue;
    const float r = 0.12 / metresAPixel(seen.z);
    const vec2 d = (pictureCoordinate - seen.xy) * liveSize() / vec2(1.0, 0.55);
    if (length(d) < max(r, 1.0)) drawn = d.y < 0.0 ? vec3(0.2, 0.17, 0.12) : vec3(0.75, 0.72, 0.64);
  }
  const float clock = liveValue(2);
  if (drawn.x < 0.0 && clock > 0.0 && frame.rows[15 + water].w > 0.0) {
    const vec3 centre = frame.rows[15 + water].xyz + vec3(liveValue(7), 0.05, liveValue(8));
    const vec3 seen = seenAt(centre);
    if (seen.z > 0.0) {
      const float metres = length((pictureCoordinate - seen.xy) * liveSize() / vec2(1.0, 0.35)) * metresAPixel(seen.z);
      const float ring = abs(metres - 0.6 * clock), thin = 1.0 - clock / 3.4;
      if (ring < 0.05 * thin + 0.01 && thin > 0.0) drawn = vec3(0.9, 0.93, 0.95) * (0.6 + 0.4 * thin);
    }
  }
  if (drawn.x < 0.0) discard;
  colour = vec4(drawn, 1.0);
}
