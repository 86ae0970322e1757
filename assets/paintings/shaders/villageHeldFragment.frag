#version 460
#extension GL_GOOGLE_include_directive : require
// What every pixel of the village's live draw shares, worked out once a frame: texel k (below 40) holds where hung
// point k is seen after its group's swing (values 55 to 60) and how many pixels its bauble's radius covers, or a
// depth of 0 when it is behind the eye. The last twelve texels are spare and hold nothing.
#include "paintingLive.glsl"
#include "villageHeld.glsl"

void main() {
  const int k = int(gl_FragCoord.x);
  if (k >= 40) {
    colour = vec4(0.0);
    return;
  }
  const int group = k % 3;
  const vec2 swing = vec2(liveValue(55 + 2 * group), liveValue(56 + 2 * group));
  const float weight = smoothstep(0.04, 0.14, length(villageHung[k].xz));
  const vec3 local = villageHung[k] + vec3(swing.x, 0.0, swing.y) * weight;
  const vec3 seen = seenAt(thingWorld(2, local));
  colour = seen.z > 0.0 ? vec4(seen.xy, seen.z, 0.011 / metresAPixel(seen.z)) : vec4(0.0);
}
