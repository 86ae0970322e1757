#version 460
#extension GL_GOOGLE_include_directive : require
// The dark room: the wall and the floor, the brass rod, the falling mist lit from behind by the lamp's picture
// with the lamp's own glow where the mist is thin, the pool below shining with the mist's light in its ripples,
// and the segment clock on the wall.
#include "mistRoom.glsl"

layout(set = 0, binding = 96) uniform texture2D density;
layout(set = 0, binding = 97) uniform texture2D source;
layout(set = 0, binding = 98) uniform texture2D previous;
layout(set = 0, binding = 99) uniform texture2D waveImage;
layout(set = 0, binding = 160) uniform sampler mistLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// The ends of the 14 segments of a character one unit high and 0.6 wide: a to f, the middle bar's halves, then
// the upper diagonal, upright and diagonal, and the lower ones.
const vec4 kSegments[14] = vec4[14](
    vec4(0.07, 0.0, 0.53, 0.0), vec4(0.6, 0.06, 0.6, 0.44), vec4(0.6, 0.56, 0.6, 0.94), vec4(0.07, 1.0, 0.53, 1.0),
    vec4(0.0, 0.56, 0.0, 0.94), vec4(0.0, 0.06, 0.0, 0.44), vec4(0.07, 0.5, 0.26, 0.5), vec4(0.34, 0.5, 0.53, 0.5),
    vec4(0.09, 0.09, 0.25, 0.41), vec4(0.3, 0.07, 0.3, 0.43), vec4(0.51, 0.09, 0.35, 0.41),
    vec4(0.25, 0.59, 0.09, 0.91), vec4(0.3, 0.57, 0.3, 0.93), vec4(0.35, 0.59, 0.51, 0.91));

float segmentDistance(vec2 p, vec4 s) {
  const vec2 a = s.xy, b = s.zw;
  const float t = clamp(dot(p - a, b - a) / max(dot(b - a, b - a), 1e-6), 0.0, 1.0);
  return length(p - a - t * (b - a));
}

// How lit a character of mask `mask` is at `p` (its own units), with the unlit segments faintly there.
float character(vec2 p, uint mask) {
  if (p.x < -0.1 || p.x > 0.7 || p.y < -0.1 || p.y > 1.1) return 0.0;
  float lit = 0.0;
  for (int s = 0; s < 14; ++s) {
    const float on = ((mask >> uint(s)) & 1u) != 0u ? 1.0 : 0.035;
    lit = max(lit, on * smoothstep(0.06, 0.03, segmentDistance(p, kSegments[s])));
  }
  return lit;
}

// The clock at the wall's top right: the time large with a dot for the afternoon, below it the weekday and
// the date in pairs.
float clockLight(vec2 room) {
  const float halfWidth = 0.5 * pictureAspect() / roomScale();
  const vec2 origin = vec2(halfWidth - 0.33, kPoolTop - 0.26);
  const vec2 p = room - origin;
  if (p.x < -0.02 || p.x > 0.34 || p.y < -0.02 || p.y > 0.19) return 0.0;
  float lit = 0.0;
  const float big = 0.06;
  for (int i = 0; i < 4; ++i) {
    const float x = float(i) * 0.05 + (i >= 2 ? 0.025 : 0.0);
    lit = max(lit, character((p - vec2(x, 0.0)) / big, uint(draw.rows[6][i])));
  }
  const vec2 colonA = p - vec2(0.1085, 0.018), colonB = p - vec2(0.1085, 0.042);
  lit = max(lit, smoothstep(0.006, 0.003, min(length(colonA), length(colonB))));
  lit = max(lit, (draw.rows[7].w > 0.5 ? 1.0 : 0.035) * smoothstep(0.007, 0.004, length(p - vec2(0.235, 0.056))));
  const float small = 0.04;
  for (int i = 0; i < 3; ++i) {
    lit = max(lit, character((p - vec2(float(i) * 0.03, 0.1)) / small, uint(draw.rows[7][i])));
  }
  for (int i = 0; i < 6; ++i) {
    const uint mask = uint(i < 4 ? draw.rows[8][i] : draw.rows[9][i - 4]);
    const float x = 0.11 + float(i) * 0.029 + float(i / 2) * 0.015;
    lit = max(lit, character((p - vec2(x, 0.1)) / small, mask));
  }
  return lit;
}

void main() {
  const vec2 room = roomOf(pictureCoordinate);
  const float level = draw.rows[0].y;
  // The wall and the floor, lit a little by what the lamp throws.
  const float glowAround = exp(-dot(room - kLampCentre, room - kLampCentre) / 0.5);
  vec3 lit = mix(vec3(0.012, 0.011, 0.014), vec3(0.05, 0.042, 0.036), glowAround * (0.4 + 0.6 * level));
  if (room.y > kPoolTop - 0.01) {
    lit = vec3(0.02, 0.016, 0.013) * (1.0 + 0.2 * sin(room.x * 90.0)) * (0.5 + 0.5 * glowAround);
  }

  // The pool: the mist's light broken up by the ripples.
  const vec2 pool = vec2((room.x + 0.5 * kSheetWidth) / kSheetWidth, (room.y - kPoolTop) / kPoolDepth);
  if (all(greaterThan(pool, vec2(0.0))) && all(lessThan(pool, vec2(1.0)))) {
    const float shine = texture(sampler2D(waveImage, mistLinear), pool).r;
    const vec2 step = 1.0 / vec2(512.0);
    const vec2 bend = vec2(texture(sampler2D(waveImage, mistLinear), pool + vec2(step.x, 0.0)).r -
                               texture(sampler2D(waveImage, mistLinear), pool - vec2(step.x, 0.0)).r,
                           texture(sampler2D(waveImage, mistLinear), pool + vec2(0.0, step.y)).r -
                               texture(sampler2D(waveImage, mistLinear), pool - vec2(0.0, step.y)).r);
    // The mist mirrored in the water, nearest its foot at the pool's back edge, broken by the ripples.
    const vec2 mirrored = vec2(room.x + bend.x * 0.05,
                               kSheetTop + kSheetHeight - (room.y - kPoolTop) * 2.2 + bend.y * 0.05);
    const vec2 mirroredSheet = sheetOf(mirrored);
    const float mist = texture(sampler2D(density, mistLinear), clamp(mirroredSheet, 0.0, 1.0)).r;
    const vec3 above = lampLight(mirrored, source, previous, mistLinear);
    const float edge = smoothstep(0.0, 0.04, min(min(pool.x, 1.0 - pool.x), min(pool.y, 1.0 - pool.y)));
    const float mirror = 0.45 * (1.0 - exp(-1.6 * mist)) + 0.25 * clamp(shine, 0.0, 2.0);
    const vec3 water = vec3(0.008, 0.012, 0.016) + above * mirror;
    lit = mix(lit, water, edge);
  }

  // The mist, lit from behind: scattered picture where it is thick, the lamp's glow shining through where thin.
  const vec2 sheet = sheetOf(room);
  if (all(greaterThanEqual(sheet, vec2(0.0))) && all(lessThanEqual(sheet, vec2(1.0)))) {
    const float d = texture(sampler2D(density, mistLinear), sheet).r;
    // The mist bends the light a little where it thickens or thins, so the picture wavers in it.
    const vec2 texel = 1.0 / kSheetCells;
    const vec2 slope = vec2(texture(sampler2D(density, mistLinear), sheet + vec2(texel.x, 0.0)).r -
                                texture(sampler2D(density, mistLinear), sheet - vec2(texel.x, 0.0)).r,
                            texture(sampler2D(density, mistLinear), sheet + vec2(0.0, texel.y)).r -
                                texture(sampler2D(density, mistLinear), sheet - vec2(0.0, texel.y)).r);
    const vec3 light = lampLight(room + slope * 0.02, source, previous, mistLinear);
    const float thick = 1.0 - exp(-1.6 * max(d, 0.0));
    const float lens = exp(-dot(room - kLampCentre, room - kLampCentre) / 0.01);
    const vec3 haze = vec3(0.05, 0.048, 0.045) * level * thick;
    lit += light * thick * thick * 0.95 + haze + vec3(1.0, 0.95, 0.85) * lens * (1.0 - thick) * 0.3 * level;
  }

  // The brass rod the mist falls from.
  const float rodHalf = 0.5 * kSheetWidth + 0.03;
  const float rodY = (room.y - (kSheetTop - 0.008)) / 0.009;
  if (abs(room.x) < rodHalf && abs(rodY) < 1.0) {
    const float round = sqrt(1.0 - rodY * rodY);
    lit = vec3(0.55, 0.38, 0.14) * (0.15 + 0.5 * round * (0.4 + level)) + vec3(1.0, 0.85, 0.5) * pow(round, 30.0) *
          0.35 * (0.3 + level) * step(rodY, 0.0);
  }
  const float knob = length(vec2(abs(room.x) - rodHalf, room.y - (kSheetTop - 0.008)));
  if (knob < 0.016) lit = vec3(0.6, 0.42, 0.16) * (0.2 + 0.6 * (1.0 - knob / 0.016));

  lit += vec3(1.0, 0.25, 0.08) * clockLight(room) * 0.9;
  colour = vec4(lit, 1.0);
}
