#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The station hall on screen: the shown eye's baked picture, exposed for lamplight in the small hours, and over it
// what moves: the split-flap board's twelve rows of 28 letters at the far end, each cell turning over from its
// old letter to its new one, the hands of the clock above it, and the pigeon flying the length of the hall with
// its wings beating to the music, each hidden where the facing guide says something nearer stands in front.
#include "departureEye.glsl"
#include "departureFlapLetters.glsl"
layout(std430, set = 0, binding = 16) readonly buffer DepartureFrame { uint words[288]; uint facingBound; float pigeon[60]; } departureFrame;
layout(set = 0, binding = 96) uniform texture2D bakedPicture;
layout(set = 0, binding = 97) uniform texture2D facingGuide;
layout(set = 0, binding = 160) uniform sampler bakedLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float PI = 3.14159265;
const vec2 kBoardLeast = vec2(-4.9, 4.4), kBoardMost = vec2(4.9, 7.55);
const float kBoardFront = 59.55, kClockFront = 59.9;
const vec2 kClockCentre = vec2(0.0, 9.625);
const float kClockRadius = 1.15;
const int kColumns = 28, kRows = 12;

float recordFloat(int index) { return uintBitsToFloat(departureFrame.words[index]); }
uint recordByte(int firstWord, int index) { return (departureFrame.words[firstWord + index / 4] >> uint(8 * (index % 4))) & 255u; }

// Whether the surface the eye sees at this pixel lies nearer than `distance` by more than a hand's breadth.
bool somethingNearer(float distance) {
  if (departureFrame.facingBound == 0u) return false;
  const ivec2 size = textureSize(facingGuide, 0);
  const vec4 facing = texelFetch(facingGuide, clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1), 0);
  return exp(facing.w / 4.0) - 1.0 < distance - 0.3;
}

// Where the eye's line meets the plane z = `front`, as seen from the hall: across from the left (world -x is on
// the right of one facing the far wall) and up; false when the line runs away from it or meets something first.
bool onWall(vec3 eye, vec3 way, float front, out vec2 at) {
  at = vec2(0.0);
  if (way.z <= 1e-5) return false;
  const float distance = (front - eye.z) / way.z;
  const vec3 point = eye + way * distance;
  at = vec2(-point.x, point.y);
  return !somethingNearer(distance);
}

// One half of a letter's face, at a point of the cell (0..1 across, 0..1 down).
float letterAt(uint code, vec2 within) {
  const vec2 dots = (within - vec2(0.2, 0.12)) / vec2(0.6, 0.76) * vec2(5.0, 7.0);
  if (dots.x < 0.0 || dots.y < 0.0) return 0.0;
  const vec2 inDot = fract(dots);
  const float round = step(length(inDot - 0.5), 0.48);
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

vec3 clockFace(vec2 at, vec3 under) {
  const vec2 offset = (at - kClockCentre) / kClockRadius;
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

// A point of the hall in the frame of one of the pigeon's bones (a rotation and a place, rows of four).
vec3 inBone(int bone, vec3 p) {
  const int b = bone * 12;
  const vec3 d = p - vec3(departureFrame.pigeon[b + 3], departureFrame.pigeon[b + 7], departureFrame.pigeon[b + 11]);
  return vec3(dot(d, vec3(departureFrame.pigeon[b], departureFrame.pigeon[b + 4], departureFrame.pigeon[b + 8])),
              dot(d, vec3(departureFrame.pigeon[b + 1], departureFrame.pigeon[b + 5], departureFrame.pigeon[b + 9])),
              dot(d, vec3(departureFrame.pigeon[b + 2], departureFrame.pigeon[b + 6], departureFrame.pigeon[b + 10])));
}

float boxDistance(vec3 p, vec3 extent) {
  const vec3 q = abs(p) - extent;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}

// How far a point lies from the pigeon (metres), and which part is nearest: 0 body, 1 head, 2 wing. It faces -z
// of its body bone with +y up; each wing's inner bone reaches out along its x, the outer one further on.
float pigeonDistance(vec3 p, out int part) {
  const vec3 body = inBone(0, p);
  const float trunk = (length(body / vec3(0.065, 0.07, 0.15)) - 1.0) * 0.065;
  const float head = length(body - vec3(0.0, 0.07, -0.14)) - 0.045;
  const float tail = boxDistance(body - vec3(0.0, 0.0, 0.19), vec3(0.045, 0.008, 0.07));
  float wings = 1e9;
  for (int wing = 0; wing < 2; ++wing) {
    const float side = wing == 0 ? 1.0 : -1.0;
    wings = min(wings, boxDistance(inBone(1 + 2 * wing, p) - vec3(side * 0.07, 0.0, 0.02), vec3(0.07, 0.007, 0.07)));
    wings = min(wings, boxDistance(inBone(2 + 2 * wing, p) - vec3(side * 0.08, 0.0, 0.04), vec3(0.08, 0.005, 0.05)));
  }
  const float shape = min(min(trunk, tail), min(head, wings));
  part = shape == head ? 1 : (shape == wings ? 2 : 0);
  return shape;
}

// The pigeon where the eye's line meets it, lit from the lamps above, or `under` where it does not.
vec3 pigeonOver(vec3 eye, vec3 way, vec3 under) {
  const vec3 centre = vec3(recordFloat(32), recordFloat(33), recordFloat(34));
  const float reach = recordFloat(35);
  const float along = dot(centre - eye, way);
  const vec3 nearest = eye + way * along;
  if (along <= 0.0 || length(nearest - centre) > reach) return under;
  float t = along - reach;
  int part = 0;
  for (int step = 0; step < 40 && t < along + reach; ++step) {
    const float d = pigeonDistance(eye + way * t, part);
    if (d < 0.002) {
      if (somethingNearer(t)) return under;
      const vec3 at = eye + way * t;
      const vec2 e = vec2(0.003, 0.0);
      int ignored;
      const vec3 normal = normalize(vec3(pigeonDistance(at + e.xyy, ignored) - pigeonDistance(at - e.xyy, ignored),
                                         pigeonDistance(at + e.yxy, ignored) - pigeonDistance(at - e.yxy, ignored),
                                         pigeonDistance(at + e.yyx, ignored) - pigeonDistance(at - e.yyx, ignored)));
      const vec3 feathers = part == 1 ? vec3(0.2, 0.22, 0.26) : (part == 2 ? vec3(0.36, 0.38, 0.43) : vec3(0.3, 0.32, 0.37));
      return feathers * (0.18 + 0.75 * max(normal.y, 0.0)) * vec3(1.0, 0.85, 0.65) * 1.6;
    }
    t += max(d, 0.004);
  }
  return under;
}

vec3 rollOff(vec3 light) {
  const vec3 x = max(light * 1.0, vec3(0.0));
  return x * (1.0 + x / 9.0) / (1.0 + x);
}

void main() {
  vec3 light = texture(sampler2D(bakedPicture, bakedLinear), pictureCoordinate).rgb;
  const vec3 eye = vec3(recordFloat(0), recordFloat(1), recordFloat(2));
  const vec3 lookAt = vec3(recordFloat(4), recordFloat(5), recordFloat(6));
  const vec3 way = departureWayThrough(eye, lookAt, recordFloat(7), max(recordFloat(8), 1e-3), pictureCoordinate);
  vec2 at;
  if (onWall(eye, way, kBoardFront, at) && all(greaterThan(at, kBoardLeast)) && all(lessThan(at, kBoardMost))) {
    const vec2 across = (at - kBoardLeast) / (kBoardMost - kBoardLeast);
    const vec2 grid = vec2(across.x * float(kColumns), (1.0 - across.y) * float(kRows));
    const int cell = min(int(grid.y), kRows - 1) * kColumns + min(int(grid.x), kColumns - 1);
    light = flapCell(cell, fract(grid)) + light * 0.2;
  } else if (onWall(eye, way, kClockFront, at)) {
    light = clockFace(at, light);
  }
  light = pigeonOver(eye, way, light);
  const vec2 fromMiddle = pictureCoordinate - 0.5;
  colour = vec4(clamp(rollOff(light) * (1.0 - 0.35 * dot(fromMiddle, fromMiddle)), 0.0, 1.0), 1.0);
}
