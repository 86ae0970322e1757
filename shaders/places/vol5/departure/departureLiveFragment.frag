#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The station hall's live frame at half the frame's size: the shown eye's traced picture, with what it cannot
// hold laid over it. The split-flap board's letters turn and the clock's hands stand where map 0 says the eye
// meets the board's face and the clock's panel (and the letters glow in the polished floor where map 1 meets the
// board); the hall darkens softly under and around the working figures, from their capsules, as the hanging lamps
// would shade it; the figures show mirrored in the polished planes; then the figures and the pigeon over all,
// half seen through the ticket window's glass where the clerk's pane covers them. Last the light is rolled off
// for the screen.
#include "departureEye.glsl"
#include "departureFlapLetters.glsl"
#include "departureMaps.glsl"
layout(std430, set = 0, binding = 16) readonly buffer DepartureFrame { uint words[288]; } departureFrame;
layout(std430, set = 0, binding = 17) readonly buffer DepartureLive {
  vec4 bodies[96];
  vec4 tools[12];
  vec4 bird[15];
  vec4 capsules[112];  // each: (from, radius), (to, 0)
  vec4 spheres[3];     // figure one, figure two, the pigeon
  uint capsuleCount;
  uint figureOneCapsules;
} live;
layout(set = 0, binding = 96) uniform texture2D bakedPicture;
layout(set = 0, binding = 97) uniform texture2D meetsMap;
layout(set = 0, binding = 98) uniform texture2D mirrorMeetsMap;
layout(set = 0, binding = 99) uniform texture2D figuresPicture;
layout(set = 0, binding = 100) uniform texture2D mirroredFiguresPicture;
layout(set = 0, binding = 101) uniform texture2D clerksPane;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float PI = 3.14159265;
const int kBoardFace = 10, kClockPanel = 15;
const vec2 kBoardLeast = vec2(-4.9, 4.4), kBoardMost = vec2(4.9, 7.55);
const vec2 kClockCentre = vec2(0.0, 9.625);
const float kClockRadius = 1.15;
const int kColumns = 28, kRows = 12;
// The hanging lamps' drums, taken as balls, as the trace lights the hall with them.
const int kLamps = 4;
const float kLampRadius = 0.6;
vec3 lampCentre(int i) { return vec3(0.0, 15.0, 12.0 * float(i + 1)); }
// How much of the hall's light comes straight from the lamps, the share a figure's shadow can take away.
const float kDirectShare = 0.7;

float recordFloat(int index) { return uintBitsToFloat(departureFrame.words[index]); }
uint recordByte(int firstWord, int index) { return (departureFrame.words[firstWord + index / 4] >> uint(8 * (index % 4))) & 255u; }

// The traced picture between its pixels: it is traced at its own size, which the frame need not share.
vec3 bakedAt(vec2 point) {
  const ivec2 size = textureSize(bakedPicture, 0);
  const vec2 at = point * vec2(size) - 0.5;
  const ivec2 base = ivec2(floor(at));
  const vec2 f = at - vec2(base);
  vec3 texel[4];
  for (int i = 0; i < 4; ++i) {
    texel[i] = texelFetch(bakedPicture, clamp(base + ivec2(i & 1, i >> 1), ivec2(0), size - 1), 0).rgb;
  }
  const vec3 light = mix(mix(texel[0], texel[1], f.x), mix(texel[2], texel[3], f.x), f.y);
  return mix(max(light, vec3(0.0)), vec3(0.0), isnan(light));
}

// One half of a letter's face, at a point of the cell (0..1 across, 0..1 down).
float letterAt(uint code, vec2 within) {
  const vec2 dots = (within - vec2(0.2, 0.12)) / vec2(0.6, 0.76) * vec2(5.0, 7.0);
  if (dots.x < 0.0 || dots.y < 0.0) return 0.0;
  const float round = step(length(fract(dots) - 0.5), 0.6);
  return flapDot(code, int(dots.x), int(dots.y)) ? round : 0.0;
}

// A cell turning: the upper flap falls from the old letter to the new over the first half of the turn, the lower
// one opens onto the new letter over the second half; the falling flap is foreshortened as it turns.
vec3 flapCell(int cell, vec2 within) {
  const uint shown = recordByte(36, cell), from = recordByte(120, cell);
  const float phase = float(recordByte(204, cell)) / 255.0;
  uint code = shown;
  vec2 face = within;
  float shade = 1.0;
  if (phase < 0.5) {
    const float reach = 0.5 - 0.5 * cos(phase * PI);  // how far the falling flap has come toward the middle
    if (within.y >= 0.5) code = from;
    else if (within.y > reach) {
      code = from;
      face.y = 0.5 - (0.5 - within.y) / max(0.5 - reach, 1e-3) * 0.5;
      shade = 0.55 + 0.45 * cos(phase * PI);
    }
  } else if (within.y >= 0.5) {
    const float reach = 0.5 + 0.5 * sin((phase - 0.5) * PI);
    if (within.y > reach) code = from;
    else {
      face.y = 0.5 + (within.y - 0.5) / max(reach - 0.5, 1e-3) * 0.5;
      shade = 0.6 + 0.4 * sin((phase - 0.5) * PI);
    }
  }
  const float edge = step(0.06, within.x) * step(within.x, 0.94) * step(0.04, within.y) * step(within.y, 0.96);
  const float split = step(0.025, abs(within.y - 0.5));
  const vec3 flap = vec3(0.018, 0.017, 0.016) * edge * split;
  return mix(flap, vec3(1.0, 0.86, 0.55) * 0.9, letterAt(code, face) * edge * split) * shade;
}

// The board's cell at a point of its face, as seen from the hall (world -x is on the right of one facing it).
vec3 boardAt(vec3 point, vec3 under) {
  const vec2 at = vec2(-point.x, point.y);
  if (any(lessThan(at, kBoardLeast)) || any(greaterThan(at, kBoardMost))) return under;
  const vec2 across = (at - kBoardLeast) / (kBoardMost - kBoardLeast);
  const vec2 grid = vec2(across.x * float(kColumns), (1.0 - across.y) * float(kRows));
  const int cell = min(int(grid.y), kRows - 1) * kColumns + min(int(grid.x), kColumns - 1);
  return flapCell(cell, fract(grid)) + under * 0.2;
}

vec3 clockAt(vec3 point, vec3 under) {
  const vec2 offset = (vec2(-point.x, point.y) - kClockCentre) / kClockRadius;
  const float r = length(offset);
  if (r > 1.0) return under;
  const float angle = atan(offset.x, offset.y);  // clockwise from twelve
  vec3 face = vec3(0.95, 0.9, 0.78);
  if (r > 0.93) face = vec3(0.3, 0.22, 0.1);
  const float tick = abs(fract(angle / (2.0 * PI) * 12.0 + 0.5) - 0.5);
  if (r > 0.78 && r < 0.9 && tick < 0.05) face = vec3(0.08);
  for (int hand = 0; hand < 2; ++hand) {
    const float turn = recordFloat(20 + hand) * 2.0 * PI;
    const vec2 along = vec2(sin(turn), cos(turn));
    const float reach = hand == 0 ? 0.5 : 0.78;
    const float width = hand == 0 ? 0.05 : 0.03;
    const float t = dot(offset, along);
    if (t > -0.08 && t < reach && abs(offset.x * along.y - offset.y * along.x) < width) face = vec3(0.05);
  }
  return face * 1.6;
}

// The board's letters and the clock's hands are finer than the frame's pixels, so a pixel that shows them is
// seen along four lines through it, spread as a rotated grid: line `part` of this pixel.
vec3 wayThroughPart(int part, vec3 eye, vec3 lookAt) {
  const vec2 offsets[4] = vec2[4](vec2(-0.125, -0.375), vec2(0.375, -0.125), vec2(0.125, 0.375), vec2(-0.375, 0.125));
  const vec2 size = max(vec2(recordFloat(9), recordFloat(10)), vec2(1.0));
  return departureWayThrough(eye, lookAt, recordFloat(7), max(recordFloat(8), 1e-3),
                             pictureCoordinate + offsets[part] / size);
}

// The board's face or the clock's panel (the plane z = `front`) seen through this pixel.
vec3 faceSeen(bool board, vec3 eye, vec3 lookAt, float front, vec3 under) {
  vec3 sum = vec3(0.0);
  for (int part = 0; part < 4; ++part) {
    const vec3 way = wayThroughPart(part, eye, lookAt);
    const vec3 at = eye + way * ((front - eye.z) / max(way.z, 1e-5));
    sum += board ? boardAt(at, under) : clockAt(at, under);
  }
  return sum * 0.25;
}

// The board's letters as a polished plane (through `point`, facing `normal`) mirrors them through this pixel, each
// line turned at the plane toward the board's face (the plane z = `front`).
vec3 boardMirrored(vec3 eye, vec3 lookAt, vec3 point, vec3 normal, float front) {
  vec3 sum = vec3(0.0);
  for (int part = 0; part < 4; ++part) {
    const vec3 way = wayThroughPart(part, eye, lookAt);
    const vec3 on = eye + way * (dot(point - eye, normal) / min(dot(way, normal), -1e-5));
    const vec3 turned = reflect(way, normal);
    sum += boardAt(on + turned * ((front - on.z) / max(turned.z, 1e-5)), vec3(0.0));
  }
  return sum * 0.25;
}

// How much of a lamp's light a capsule lets through to `point`: the line to the lamp passes the capsule's axis
// at some distance, and the lamp's width gives the shadow a penumbra that grows with the distance behind it.
float capsuleLets(vec3 point, vec3 toLamp, float lampDistance, vec3 a, vec3 b, float radius) {
  const vec3 axis = b - a;
  const float axisSquared = max(dot(axis, axis), 1e-8);
  // The nearest points of the line to the lamp and of the capsule's axis, each held within its own length.
  const vec3 w = point - a;
  const float along = dot(toLamp, axis);
  const float apart = axisSquared - along * along;
  float s = apart > 1e-6 ? clamp((dot(axis, w) - along * dot(toLamp, w)) / apart, 0.0, 1.0) : 0.0;
  const float t = clamp(dot(a + axis * s - point, toLamp), 0.0, lampDistance);
  s = clamp(dot(point + toLamp * t - a, axis) / axisSquared, 0.0, 1.0);
  const float gap = length(point + toLamp * t - (a + axis * s)) - radius;
  const float penumbra = max(t * kLampRadius / lampDistance, 0.015);
  return t <= 0.0 ? 1.0 : smoothstep(-penumbra, penumbra, gap);
}

// The share of the open sky a capsule hides from a surface (its normal facing the eye), as a ball at the
// capsule's nearest point would.
float capsuleHides(vec3 point, vec3 normal, vec3 a, vec3 b, float radius) {
  const vec3 axis = b - a;
  const float h = clamp(dot(point - a, axis) / max(dot(axis, axis), 1e-8), 0.0, 1.0);
  const vec3 toward = a + axis * h - point;
  const float distance = max(length(toward), radius);
  return max(dot(normal, toward / distance), 0.0) * radius * radius / (distance * distance);
}

// How much of the traced light still reaches a surface near the figures: each lamp's share, weighted as the
// lamps light it, shaded by the capsules between, and the sky the capsules hide; each figure's shade fades out
// over a few metres around it, so that it ends nowhere in an edge.
float figuresShade(vec3 point, vec3 normal) {
  float shade = 1.0;
  for (int figure = 0; figure < 2; ++figure) {
    const vec4 sphere = live.spheres[figure];
    const float reach = 1.0 - smoothstep(sphere.w + 0.5, sphere.w + 3.0, distance(point, sphere.xyz));
    if (sphere.w <= 0.0 || reach <= 0.0) continue;
    const int first = figure == 0 ? 0 : int(min(live.figureOneCapsules, 56u));
    const int end = figure == 0 ? int(min(live.figureOneCapsules, 56u)) : int(min(live.capsuleCount, 56u));
    float lampWeight = 0.0, lampLit = 0.0, open = 1.0;
    for (int lamp = 0; lamp < kLamps; ++lamp) {
      const vec3 toLamp = lampCentre(lamp) - point;
      const float lampDistance = length(toLamp);
      const vec3 way = toLamp / lampDistance;
      const float weight = max(dot(normal, way), 0.0) / (lampDistance * lampDistance);
      if (weight <= 0.0) continue;
      float lets = 1.0;
      for (int c = first; c < end; ++c) {
        const vec4 from = live.capsules[2 * c], to = live.capsules[2 * c + 1];
        lets *= capsuleLets(point, way, lampDistance, from.xyz, to.xyz, from.w);
      }
      lampWeight += weight;
      lampLit += weight * lets;
    }
    for (int c = first; c < end; ++c) {
      const vec4 from = live.capsules[2 * c], to = live.capsules[2 * c + 1];
      open *= 1.0 - capsuleHides(point, normal, from.xyz, to.xyz, from.w);
    }
    const float direct = lampWeight > 0.0 ? lampLit / lampWeight : 1.0;
    shade *= mix(1.0, mix(1.0, direct, kDirectShare) * mix(1.0, open, 0.5), reach);
  }
  return shade;
}

vec3 rollOff(vec3 light) {
  const vec3 x = max(light, vec3(0.0));
  return x * (1.0 + x / 9.0) / (1.0 + x);
}

void main() {
  const ivec2 pixel = ivec2(gl_FragCoord.xy);
  vec3 light = bakedAt(pictureCoordinate);
  const vec3 eye = vec3(recordFloat(0), recordFloat(1), recordFloat(2));
  const vec3 lookAt = vec3(recordFloat(4), recordFloat(5), recordFloat(6));
  const vec3 way = departureWayThrough(eye, lookAt, recordFloat(7), max(recordFloat(8), 1e-3), pictureCoordinate);
  const vec4 meets = texelFetch(meetsMap, pixel, 0);
  const vec4 mirrorMeets = texelFetch(mirrorMeetsMap, pixel, 0);
  if (departureMapMet(meets)) {
    const vec3 point = eye + way * departureMapDistance(meets);
    const vec3 normal = departureMapNormal(meets);
    const int material = departureMapMaterial(meets);
    if (material == kBoardFace || material == kClockPanel) {
      light = faceSeen(material == kBoardFace, eye, lookAt, point.z, light);
    }
    light *= figuresShade(point, normal);
    const float polish = departureMirrorPolish(mirrorMeets);
    if (departureMapPlane(meets) >= 0 && polish > 0.0) {
      if (departureMirrorMet(mirrorMeets) && departureMirrorMaterial(mirrorMeets) == kBoardFace) {
        const vec3 mirrored = point + reflect(way, normal) * departureMirrorDistance(mirrorMeets);
        light += 0.5 * polish * boardMirrored(eye, lookAt, point, normal, mirrored.z);
      }
      const vec4 figures = texelFetch(mirroredFiguresPicture, pixel, 0);
      light = light * (1.0 - polish * figures.a) + polish * figures.rgb;
    }
  }
  // The glass keeps back part of what stands behind it, and its own glow, traced in the picture, shows through.
  const vec4 pane = texelFetch(clerksPane, pixel, 0);
  const float glass = 0.55 * dot(pane, vec4(0.25));
  const vec4 figures = texelFetch(figuresPicture, pixel, 0) * (1.0 - glass);
  light = light * (1.0 - figures.a) + figures.rgb;
  const vec2 fromMiddle = pictureCoordinate - 0.5;
  colour = vec4(clamp(rollOff(light) * (1.0 - 0.35 * dot(fromMiddle, fromMiddle)), 0.0, 1.0), 1.0);
}
