#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The frame composed: each seen surface in its shade, lit by its light byte and a little warmer toward the sun;
// elsewhere the harbour, shifted by the deck's roll and pitch within its margin, with the gulls crossing it.
#extension GL_GOOGLE_include_directive : require
#define ARRIVAL_BLOCK_BINDING 16
#include "arrivalView.glsl"
#define ARRIVAL_VERTICES_BINDING 19
#define ARRIVAL_PLACED_BINDING 17
#include "arrivalShapes.glsl"

layout(set = 0, binding = 96) uniform utexture2D seenPicture;
layout(set = 0, binding = 97) uniform utexture2D lightPicture;
layout(set = 0, binding = 98) uniform texture2D harbourPicture;
layout(location = 0) out vec4 colour;

// Men's coats and hats, women's dresses, faces, hands, women's hair, own sleeves.
const vec3 kShades[21] = vec3[21](
    vec3(0.10, 0.10, 0.12), vec3(0.22, 0.18, 0.14), vec3(0.30, 0.28, 0.24), vec3(0.14, 0.16, 0.22),
    vec3(0.36, 0.30, 0.22), vec3(0.18, 0.20, 0.16), vec3(0.42, 0.38, 0.30), vec3(0.26, 0.22, 0.26),
    vec3(0.46, 0.22, 0.20), vec3(0.30, 0.34, 0.48), vec3(0.70, 0.66, 0.58), vec3(0.34, 0.40, 0.28),
    vec3(0.86, 0.66, 0.54), vec3(0.78, 0.58, 0.46), vec3(0.66, 0.48, 0.36), vec3(0.90, 0.74, 0.62),
    vec3(0.84, 0.64, 0.52), vec3(0.28, 0.18, 0.10), vec3(0.52, 0.36, 0.18), vec3(0.14, 0.10, 0.08),
    vec3(0.78, 0.76, 0.70));

vec3 gulls(vec2 place, vec3 behind) {
  const float aspect = arrival.view.x;
  for (int i = 0; i < 9; ++i) {
    const vec4 flyer = arrival.flyers[i];
    const vec2 at = vec2(0.5 + 0.5 * flyer.x, 0.5 - flyer.y);
    const vec2 d = vec2((place.x - at.x) * aspect, place.y - at.y) / flyer.z;
    const float wing = abs(d.x);
    if (wing > 1.0 || abs(d.y) > 1.0) continue;
    const float line = -0.5 * flyer.w * wing + 0.35 * wing * wing * (1.0 - abs(flyer.w));
    if (abs(d.y + line) < 0.14 + 0.1 * (1.0 - wing)) return mix(behind, vec3(0.18, 0.18, 0.2), 0.85);
  }
  return behind;
}

void main() {
  const ivec2 pixel = ivec2(gl_FragCoord.xy);
  const vec2 size = vec2(arrival.view.x * arrival.view.z, arrival.view.z);
  const uint seen = texelFetch(seenPicture, pixel, 0).x;
  if (seen == 0u) {
    const vec2 centre = size * 0.5;
    const float c = cos(arrival.motion.x), s = sin(arrival.motion.x);
    vec2 moved = gl_FragCoord.xy - centre;
    moved = vec2(c * moved.x - s * moved.y, s * moved.x + c * moved.y);
    moved.y -= arrival.motion.y * arrival.view.z / (2.0 * arrival.view.y);
    const ivec2 at = clamp(ivec2(moved + centre + arrival.motion.z), ivec2(0), textureSize(harbourPicture, 0) - 1);
    const vec3 harbour = texelFetch(harbourPicture, at, 0).rgb;
    colour = vec4(gulls((moved + centre) / size, harbour), 1.0);
    return;
  }
  const uint placed = seen - 1u;
  const uint shade = min(arrivalPlacedWord(placed, 1u), 20u);
  const uint look = arrivalPlacedWord(placed, 2u);
  const float tone = 0.92 + 0.08 * float((look >> 16) & 3u);
  const float light = float(texelFetch(lightPicture, pixel, 0).x) / 255.0;
  const vec3 lit = kShades[shade] * tone * (0.12 + 1.25 * light) * mix(vec3(0.8, 0.85, 0.95), vec3(1.08, 1.0, 0.9), light);
  colour = vec4(lit, 1.0);
}
