#version 460
#extension GL_GOOGLE_include_directive : require
// The pool's water as the music moves it: its surface (thing 0's top) seen from the eye, lifted and tilted by the
// cast's heights at this pixel, so the running waves and a plunge's ring bend the night it mirrors and the lit
// tiles seen through it; and the springboard's plank (thing 1) dipping with the swing the beats kick.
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

void main() {
  float along;
  const float plank = plankPixels(along);
  if (plank <= 0.0) {
    colour = vec4(mix(vec3(0.3, 0.36, 0.36), vec3(0.24, 0.22, 0.18), along), 1.0);
    return;
  }
  if (frame.rows[15 + pool].w <= 0.0) discard;
  const vec3 eye = frame.rows[0].xyz, view = viewThrough(pictureCoordinate);
  const vec3 size = thingSize(pool);
  const float surface = frame.rows[15 + pool].y + size.y;
  if (view.y >= -1e-4 || eye.y <= surface) discard;
  const float depth = (eye.y - surface) / -view.y;
  const vec3 met = eye + view * depth;
  // Within the pool's rim, in its own turned frame.
  const vec4 turn = frame.rows[63 + pool];
  const vec3 d = met - frame.rows[15 + pool].xyz;
  const vec2 local = vec2(d.x * turn.x + d.z * turn.y, -d.x * turn.y + d.z * turn.x);
  if (abs(local.x) > 0.5 * size.x - 0.15 || abs(local.y) > 0.5 * size.z - 0.15) discard;
  colour = water(eye, view, depth);
}
