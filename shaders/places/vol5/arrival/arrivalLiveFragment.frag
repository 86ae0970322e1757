#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The frame composed: each seen surface in its shade, lit by its light byte and a little warmer toward the sun;
// elsewhere the harbour, shifted by the deck's roll and pitch within its margin, with the gulls crossing it.
// Hair is shaded apart: the shapes are coarse shells whose flat faces would show as streaks, so hair takes its
// light from a small neighbourhood of the same shape and its direction from a smooth ellipsoid. A head keeps
// hair above its hairline too, so a hat lifted off shows hair, not a bare scalp.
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

const uint kHeadPart = 1u;
const uint kHairPart = 5u;
const vec3 kHairRadii = vec3(0.093, 0.128, 0.111);  // the hair's shell
const vec3 kSkullRadii = vec3(0.082, 0.115, 0.1);   // the skull, a little fuller at the temples and the back

vec3 plainLit(vec3 shade, ivec2 pixel) {
  const float light = float(texelFetch(lightPicture, pixel, 0).x) / 255.0;
  return shade * (0.12 + 1.25 * light) * mix(vec3(0.8, 0.85, 0.95), vec3(1.08, 1.0, 0.9), light);
}

// Where the pixel's ray meets an ellipsoid of the given radii in a placed shape's own frame: the point in that
// frame and the world normal there. A ray that passes the ellipsoid (an ear, a bun, the nape, a far head a
// pixel wide) takes the point nearest to it on the ray, pulled onto the surface.
void ellipsoidPoint(uint placed, vec3 direction, vec3 radii, out vec3 local, out vec3 normal) {
  const vec4 r0 = arrivalPlacementRow(placed, 0u), r1 = arrivalPlacementRow(placed, 1u), r2 = arrivalPlacementRow(placed, 2u);
  const mat3 toWorld = transpose(mat3(r0.xyz, r1.xyz, r2.xyz));
  const mat3 toLocal = inverse(toWorld);
  const vec3 from = toLocal * (arrival.eye.xyz - vec3(r0.w, r1.w, r2.w)) / radii;
  const vec3 along = toLocal * direction / radii;
  const float a = max(dot(along, along), 1e-12), b = dot(from, along), c = dot(from, from) - 1.0;
  const float reach = b * b - a * c;
  const bool met = reach >= 0.0;
  vec3 q = from + along * (met ? (-b - sqrt(reach)) / a : -b / a);
  q = met ? q : normalize(q);
  local = q * radii;
  normal = normalize(transpose(toLocal) * (q / radii));
}

// How much of a head's skin at this pixel is hair: 1 above the hairline, which runs down to the nape at the
// back (a woman's lower than a man's) and rises above the forehead at the front, softly over a short band.
float headHairShare(uint placed, vec3 direction, uint look) {
  vec3 local, normal;
  ellipsoidPoint(placed, direction, kSkullRadii, local, normal);
  const float front = local.z / kSkullRadii.z;
  const float back = ((look >> 4) & 1u) != 0u ? -0.8 : -0.45;
  const float line = front < 0.25 ? back : back + (0.35 - back) * clamp(2.0 * (front - 0.25), 0.0, 1.0);
  return smoothstep(line - 0.04, line + 0.04, local.y / kSkullRadii.y);
}

// The hair of a head with no hair shape over it, one of the hair shades chosen by the person's own values.
uint headHairShade(uint shade, uint look) {
  const uint own = shade + ((look >> 16) & 3u) + 2u * ((look >> 8) & 255u) + ((look >> 4) & 1u);
  return 17u + own % 3u;
}

// Hair lit smoothly: the light is the mean over a few pixels of the same shape (wider on a taller drawing, so
// the shell's faces never show), with a soft highlight across the strands, which run from the crown down, and
// a broad, gentle change of colour over the head.
vec3 hairLit(ivec2 pixel, uint seen, uint placed, vec3 direction, vec3 radii, vec3 shade) {
  const int reach = clamp(int(round(arrival.view.z / 180.0)), 1, 4);
  const ivec2 last = textureSize(lightPicture, 0) - 1;
  float sum = 0.0, count = 0.0;
  for (int y = -reach; y <= reach; ++y) {
    for (int x = -reach; x <= reach; ++x) {
      const ivec2 at = clamp(pixel + ivec2(x, y), ivec2(0), last);
      if (texelFetch(seenPicture, at, 0).x != seen) continue;
      sum += float(texelFetch(lightPicture, at, 0).x);
      count += 1.0;
    }
  }
  const float light = sum / max(count, 1.0) / 255.0;
  vec3 local, normal;
  ellipsoidPoint(placed, direction, radii, local, normal);
  if (dot(normal, direction) > 0.0) normal = -normal;
  const vec3 crown = normalize(vec3(arrivalPlacementRow(placed, 0u).y, arrivalPlacementRow(placed, 1u).y,
                                    arrivalPlacementRow(placed, 2u).y));
  const vec3 strand = normalize(crown - normal * dot(normal, crown) + vec3(0.0, 1e-4, 0.0));
  const vec3 halfway = normalize(arrival.sunward.xyz - direction);
  const float across = dot(strand, halfway);
  const float sheen = 0.16 * pow(sqrt(max(1.0 - across * across, 0.0)), 24.0) * light;
  const float change = 1.0 + 0.05 * sin(3.0 * atan(local.x, -local.z) + 9.0 * local.y / radii.y * 0.35);
  const vec3 base = shade * change * (0.12 + 1.25 * light) * mix(vec3(0.8, 0.85, 0.95), vec3(1.08, 1.0, 0.9), light);
  return base + sheen * vec3(1.0, 0.9, 0.75);
}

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
  const uint part = look & 15u;
  if (part == kHairPart || part == kHeadPart) {
    const vec3 direction = arrivalRay((gl_FragCoord.xy) / size);
    if (part == kHairPart) {
      colour = vec4(hairLit(pixel, seen, placed, direction, kHairRadii, kShades[shade] * tone), 1.0);
      return;
    }
    const float hair = headHairShare(placed, direction, look);
    if (hair > 0.0) {
      const vec3 skin = plainLit(kShades[shade] * tone, pixel);
      const vec3 grown = hairLit(pixel, seen, placed, direction, kSkullRadii, kShades[headHairShade(shade, look)] * tone);
      colour = vec4(mix(skin, grown, hair), 1.0);
      return;
    }
  }
  colour = vec4(plainLit(kShades[shade] * tone, pixel), 1.0);
}
