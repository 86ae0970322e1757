#version 460
#extension GL_GOOGLE_include_directive : require
// The pool's water as the music moves it: its surface (thing 0's top) seen from the eye, lifted and tilted by the
// cast's heights at this pixel, so the running waves and a plunge's ring bend the night it mirrors and the lit
// tiles seen through it; the springboard's plank (thing 1) dipping with the swing the beats kick; and the storm's
// lightning, which strikes with each plunge: a bolt where the plunge's seed puts it, flickering in the clouds over
// the pavilion, and its flash over the whole bath while the plunge plays out.
#define PAINTING_LIVE_COMPOSED
#include "paintingLive.glsl"

layout(std430, set = 0, binding = 19) readonly buffer Cast { float heights[]; } waterCast;

const int pool = 0, board = 1;

// The cast's height at a picture point, between its four nearest cells; 0 where the cast is not there.
float castHeight(vec2 at) {
  const uvec2 grid = uvec2(liveSize()) * uvec2(96u, 60u) / uvec2(1920u, 1200u);
  if (grid.x < 2u || grid.y < 2u || uint(waterCast.heights.length()) < grid.x * grid.y) return 0.0;
  const vec2 cell = clamp(at * vec2(grid) - 0.5, vec2(0.0), vec2(grid) - 1.001);
  const uvec2 c = uvec2(cell);
  const vec2 f = cell - vec2(c);
  const uint i = c.y * grid.x + c.x;
  const float h00 = waterCast.heights[i], h10 = waterCast.heights[i + 1u];
  const float h01 = waterCast.heights[i + grid.x], h11 = waterCast.heights[i + grid.x + 1u];
  const float h = mix(mix(h00, h10, f.x), mix(h01, h11, f.x), f.y);
  return isnan(h) || isinf(h) ? 0.0 : h;
}

// The springboard's plank from its foot to its tip, bent down at the tip by the swing; the pixels to it.
float plankPixels(out float along) {
  along = 0.0;
  if (frame.rows[15 + board].w <= 0.0) return 1e9;
  const vec3 size = thingSize(board);
  const float top = size.y, swing = clamp(liveValue(18), -0.349, 0.349);
  const float plankLength = max(size.z, 0.5);
  const vec3 foot = seenAt(thingWorld(board, vec3(0.0, top, -0.5 * plankLength)));
  const vec3 middle = seenAt(thingWorld(board, vec3(0.0, top, 0.1 * plankLength)));
  const vec3 tip = seenAt(thingWorld(board, vec3(0.0, top - 0.25 * plankLength * sin(swing), 0.5 * plankLength)));
  if (foot.z <= 0.0 || middle.z <= 0.0 || tip.z <= 0.0) return 1e9;
  const float halfWidth = 0.5 * max(size.x, 0.2) / metresAPixel(middle.z) * 0.35;
  const float a = pixelsToSegment(foot.xy, middle.xy), b = pixelsToSegment(middle.xy, tip.xy);
  along = b < a ? 1.0 : 0.0;
  return min(a, b) - max(halfWidth, 0.8);
}

vec4 water(vec3 eye, vec3 view, float depth) {
  const vec2 texel = 1.0 / liveSize();
  const float h = castHeight(pictureCoordinate);
  const vec2 sideways = vec2(3.0 * texel.x, 0.0), down = vec2(0.0, 3.0 * texel.y);
  const float hx = castHeight(pictureCoordinate + sideways) - castHeight(pictureCoordinate - sideways);
  const float hy = castHeight(pictureCoordinate + down) - castHeight(pictureCoordinate - down);
  // The slope the eye sees: a picture step of six pixels covers this many metres on the water. The waves are a
  // few centimetres high, so their slope is drawn four times as steep for the eye to catch them from the deck.
  const float across = 1.5 * metresAPixel(depth);
  const float along = across / max(abs(view.y), 0.05);
  const vec3 normal = normalize(vec3(-hx / across, 1.0, hy / along));
  const vec3 mirrored = reflect(view, normal);
  const float fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(-view, normal), 0.0), 5.0);
  // At night the water mirrors the dark storm, paler toward the lightning (the far light).
  const float azimuth = frame.rows[3].x, elevation = frame.rows[3].y;
  const vec3 flash = normalize(vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth)));
  const float toFlash = max(dot(mirrored, flash), 0.0);
  const vec3 sky = vec3(0.012, 0.016, 0.03) + vec3(0.1, 0.1, 0.14) * pow(toFlash, 6.0) * frame.rows[3].z;
  // Lit from under: the lamps in the walls fill the water with turquoise light, brightest near the rim and the
  // surface, the waves' net of caustics drawn on the tiles below.
  const vec3 glow = vec3(0.06, 0.62, 0.66), deep = vec3(0.01, 0.2, 0.28);
  const vec3 under = mix(glow, deep, clamp(0.15 + depth * 0.035 - 3.0 * h, 0.0, 1.0));
  const float glint = pow(toFlash, 200.0) * 2.0 * frame.rows[3].z;
  // The tiles' lines on the floor wobble as the surface bends the light through it.
  const vec3 floorAt = eye + view * depth + vec3(normal.x, 0.0, normal.z) * 0.6;
  const vec2 tile = abs(fract(floorAt.xz * 2.0) - 0.5);
  const float line = smoothstep(0.46, 0.49, max(tile.x, tile.y));
  const float caustic = 1.0 + 2.5 * clamp(abs(hx) + abs(hy), 0.0, 0.2);
  const vec3 seen = mix(under * caustic * (1.0 - 0.3 * line), sky, fresnel) + glint +
                    vec3(0.5, 0.95, 1.0) * max(h, 0.0) * 3.0;
  return vec4(seen, 1.0);
}

float plungeHash(float n) { return fract(sin(n * 12.9898 + 4.1414) * 43758.547); }
float plungeNoise(float x) {
  const float i = floor(x), f = fract(x);
  return mix(plungeHash(i), plungeHash(i + 1.0), f * f * (3.0 - 2.0 * f));
}

// The lightning of the plunge now: how bright its flash is, flickering twice as the stroke returns (0 without one).
float lightningFlash() {
  const float envelope = clamp(liveValue(11), 0.0, 1.0), since = 1.05 - clamp(liveValue(17), 0.0, 1.05);
  if (envelope <= 0.0) return 0.0;
  const float flicker = since < 0.12 ? 1.0 : since < 0.2 ? 0.25 : since < 0.42 ? 0.9 : 0.55;
  return envelope * flicker;
}

// The bolt at the view's way: its brightness, a jagged stroke from the clouds at the picture's top down to just over
// the pavilion and the trees, where the seed puts it, with one branch; seen only while the stroke lasts.
float bolt(vec3 way, float seed) {
  const float since = 1.05 - clamp(liveValue(17), 0.0, 1.05);
  if (liveValue(11) <= 0.0 || since > 0.42 || (since > 0.12 && since < 0.2) || way.y <= 0.2) return 0.0;
  const float up = way.y, across = atan(way.x, -way.z);
  const float middle = mix(-0.62, 0.62, plungeHash(seed));
  const float jag = 0.06 * (plungeNoise(up * 16.0 + seed) - 0.5) + 0.025 * (plungeNoise(up * 63.0 + 3.1 * seed) - 0.5);
  const float pixel = 2.0 * frame.rows[0].w / liveSize().y;
  float off = abs(across - middle - jag);
  // The branch leaves the stroke a third of the way down and runs off to one side.
  const float fork = 0.33 + 0.1 * plungeHash(seed + 7.0), turn = plungeHash(seed + 3.0) < 0.5 ? -1.0 : 1.0;
  const float below = 0.36 - up;
  if (below > 0.0 && up > 0.24) {
    const float branch = middle + turn * below * (0.9 + 0.6 * plungeHash(seed + 5.0)) +
                         0.03 * (plungeNoise(up * 40.0 + seed * 1.7) - 0.5);
    off = min(off, abs(across - branch) * (1.0 + 3.0 * smoothstep(0.0, 0.1, below)));
  }
  const float fade = smoothstep(0.2, 0.26, up);
  const float core = exp(-off * off / (2.0 * pixel * pixel * 1.2));
  return (core * 5.0 + exp(-off / (14.0 * pixel)) * 0.35) * fade;
}

void main() {
  const float flash = lightningFlash();
  float along;
  const float plank = plankPixels(along);
  if (plank <= 0.0) {
    colour = vec4(mix(vec3(0.3, 0.36, 0.36), vec3(0.24, 0.22, 0.18), along) * (1.0 + 0.8 * flash), 1.0);
    return;
  }
  const vec3 eye = frame.rows[0].xyz, view = viewThrough(pictureCoordinate);
  const vec3 size = thingSize(pool);
  const float surface = frame.rows[15 + pool].y + size.y;
  if (frame.rows[15 + pool].w > 0.0 && view.y < -1e-4 && eye.y > surface) {
    const float depth = (eye.y - surface) / -view.y;
    const vec3 met = eye + view * depth;
    // Within the pool's rim, in its own turned frame.
    const vec4 turn = frame.rows[63 + pool];
    const vec3 d = met - frame.rows[15 + pool].xyz;
    const vec2 local = vec2(d.x * turn.x + d.z * turn.y, -d.x * turn.y + d.z * turn.x);
    if (abs(local.x) <= 0.5 * size.x - 0.15 && abs(local.y) <= 0.5 * size.z - 0.15) {
      // The flash is mirrored in the water, pale blue and brightest where it mirrors the sky.
      const vec4 seen = water(eye, view, depth);
      colour = vec4(seen.rgb + vec3(0.45, 0.5, 0.65) * flash * (0.4 + 0.6 * smoothstep(-0.3, -0.02, view.y)), 1.0);
      return;
    }
  }
  if (flash <= 0.0) discard;
  // Elsewhere the flash lights what the storm's light reaches, and the bolt stands in the sky.
  const vec3 light = composedLight(pictureCoordinate) * (1.0 + 0.9 * flash) +
                     flash * 10.0 * texture(sampler2D(groupPictures[0], liveSampler), pictureCoordinate).rgb *
                         liveCompose.head.x +
                     vec3(0.05, 0.055, 0.07) * flash + vec3(0.75, 0.8, 1.0) * bolt(view, liveValue(12));
  colour = vec4(filmShoulder(light), 1.0);
}
