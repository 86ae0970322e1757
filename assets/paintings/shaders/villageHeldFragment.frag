#version 460
#extension GL_GOOGLE_include_directive : require
// What every pixel of the village's live draw shares, worked out once a frame: texel k (below 40) holds where hung
// point k is seen after its group's swing (values 55 to 60) and how many pixels its bauble's radius covers, or a
// depth of 0 when it is behind the eye; texel 40 the box of the picture (x0, y0, x1, y1) that holds every bauble
// and the thread it hangs by. The last eleven texels are spare and hold nothing.
#include "paintingLive.glsl"
#include "villageHeld.glsl"

vec4 seenBauble(int k) {
  const int group = k % 3;
  const vec2 swing = vec2(liveValue(55 + 2 * group), liveValue(56 + 2 * group));
  const float weight = smoothstep(0.04, 0.14, length(villageHung[k].xz));
  const vec3 local = villageHung[k] + vec3(swing.x, 0.0, swing.y) * weight;
  const vec3 seen = seenAt(thingWorld(2, local));
  return seen.z > 0.0 ? vec4(seen.xy, seen.z, 0.011 / metresAPixel(seen.z)) : vec4(0.0);
}

void main() {
  const int k = int(gl_FragCoord.x);
  if (k < 40) {
    colour = seenBauble(k);
    return;
  }
  if (k > 40) {
    colour = vec4(0.0);
    return;
  }
  const vec3 board = thingWorld(2, vec3(0.0)), foot = thingWorld(3, vec3(0.0));
  const vec2 size = liveSize();
  vec4 box = vec4(1e9, 1e9, -1e9, -1e9);
  for (int i = 0; i < 40; ++i) {
    const vec4 seen = seenBauble(i);
    if (seen.z <= 0.0) continue;
    const vec2 reach = vec2(seen.w + 2.0) / size;
    box = vec4(min(box.xy, seen.xy - reach), max(box.zw, seen.xy + reach));
    const vec3 hook = seenAt(thingWorld(2, villageHook(i, foot.xz - board.xz, board.y - foot.y)));
    if (hook.z > 0.0) box = vec4(min(box.xy, hook.xy), max(box.zw, hook.xy));
  }
  colour = box.z > box.x ? box : vec4(0.0);
}
