#version 460
#extension GL_GOOGLE_include_directive : require
// The Delft room's doorway holds the lower leaves of a Dutch door, its upper half open on the sunlit court: two
// painted half-doors hung on the door's case (traced with the room) that the music swings open into the reveal.
// Each leaf answers to the whole music on its own spring (the first two), the left one to the low bands besides
// and the right one to the high (the fourth and third), and rocks with the beats as its spring moves. Lit as the
// wall beside the doorway is lit on the room's side and as the court's bricks are on the other, and hidden where
// the room's own things stand before them.
#define PAINTING_LIVE_COMPOSED
#include "paintingLive.glsl"

layout(set = 0, binding = 146) uniform texture2D plateDistance;  // the distance to the thing the eye meets
layout(set = 0, binding = 147) uniform texture2D plateThing;     // the thing met, its index + 1 over 24

const float kCase = 0.105, kLeafThickness = 0.0318, kWidest = 1.2;  // the case's width; a leaf's; about 69 degrees
// How far a leaf turns, in radians, for each unit a second of its spring's speed.
const float kRocked = 4.0;
// The picture is given the springs' places only, not their speeds. The first two springs follow the same level, the
// second 0.12 s slower, and a critically damped spring trails a steady rise by twice its time constant: so the first
// runs ahead of the second by 0.24 s of the level's rise, and their gap over that is the springs' speed.
const float kSpeedFromGap = 1.0 / 0.24;

// The doorway as the painting's scene finds it: its wall's line x0 (x), its middle along the wall (y), its width
// (z) and its sill (w); and its height.
vec4 doorway(out float height) {
  const vec3 room = max(thingSize(0), vec3(1.0)), door = thingSize(1);
  const vec3 p0 = frame.rows[15].xyz, p1 = frame.rows[16].xyz;
  const float width = door.x < 0.3 ? 0.3 : min(door.x, room.z - 0.2);
  height = door.y < 0.3 ? 0.3 : min(door.y, room.y - 0.25);
  const float nearest = p0.z - room.z / 2.0 + 0.1 + width / 2.0;
  const float along = p1.z < nearest ? nearest : min(p1.z, p0.z + room.z / 2.0 - 0.1 - width / 2.0);
  const float sill = p1.y < 0.15 ? 0.15 : min(room.y - 0.1 - height, p1.y);
  return vec4(p0.x - room.x / 2.0, along, width, sill);
}

// Where the eye's way meets a leaf: the distance (1e9 for none), its face (0 the room's side, 1 the court's, 2 an
// edge) and the point on it across its width and up its height, in metres. The leaf hangs from its hinge `hinge`,
// closed along `closing` and turned `angle` into the room about its hinge.
vec4 leafMet(vec3 eye, vec3 way, vec3 hinge, vec3 closing, float angle, float length, float high, out vec2 on) {
  const vec3 along = closing * cos(angle) + vec3(sin(angle), 0.0, 0.0);
  const vec3 facing = normalize(vec3(along.z * closing.z, 0.0, -along.x * closing.z));
  const vec3 o = eye - hinge;
  const vec3 lo = vec3(dot(o, along), o.y, dot(o, facing)), lw = vec3(dot(way, along), way.y, dot(way, facing));
  const vec3 inverse = 1.0 / mix(lw, vec3(1e-9), lessThan(abs(lw), vec3(1e-9)));
  const vec3 a = (vec3(0.0, 0.0, -kLeafThickness) - lo) * inverse, b = (vec3(length, high, 0.0) - lo) * inverse;
  const vec3 near = min(a, b), far = max(a, b);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  on = vec2(0.0);
  if (enter <= 1e-4 || enter >= leave) return vec4(1e9, 0.0, 0.0, 0.0);
  const vec3 at = lo + lw * enter;
  on = at.xy;
  const float face = near.z >= max(near.x, near.y) ? (lw.z < 0.0 ? 0.0 : 1.0) : 2.0;
  return vec4(enter, face, 0.0, 0.0);
}

// A leaf's paint at a point across and up it: boards under a frame of rails and stiles, and a top rail to lean on.
vec3 leafPaint(vec2 on, float length, float high) {
  const vec3 green = vec3(0.2, 0.36, 0.26), frameGreen = vec3(0.3, 0.46, 0.34);
  const float rail = min(min(on.y, high - on.y), min(on.x, length - on.x));
  if (rail < 0.07 || abs(on.y - 0.45 * high) < 0.035) return frameGreen;
  const float board = fract(on.x / 0.11);
  return green * (board < 0.06 ? 0.55 : 0.9 + 0.1 * sin(on.y * 37.0 + floor(on.x / 0.11) * 2.3));
}

// The room's things nearer the eye than `distance` here, leaving out the room and the doorway themselves.
bool standsBefore(float distance) {
  const ivec2 size = textureSize(plateDistance, 0);
  if (size.x < 2 || size.y < 2) return false;
  const ivec2 texel = clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1);
  const float met = texelFetch(plateDistance, texel, 0).r;
  const int thing = int(texelFetch(plateThing, texel, 0).a * 24.0 + 0.5) - 1;
  return met > 0.0 && met < distance - 0.05 && thing > 1;
}

void main() {
  if (frame.rows[15].w <= 0.0 || frame.rows[16].w <= 0.0) discard;
  float height;
  const vec4 door = doorway(height);
  const float hinges = door.x - 0.36 + 0.035 + kLeafThickness, length = 0.5 * door.z - kCase;
  const float high = 0.5944445 * height - 0.04;
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  float nearest = 1e9;
  vec3 drawn = vec3(0.0);
  // The light on the room's side, from the wall beside the doorway; on the court's, from the court's bricks.
  const vec3 wallBeside = vec3(door.x + 0.002, door.w + 0.6, door.y + 0.5 * door.z + 0.3);
  const vec3 roomLight = composedLight(seenAt(wallBeside).xy) / 0.75;
  const vec3 courtLight = composedLight(seenAt(vec3(door.x - 1.6, door.w, door.y)).xy) / 0.5;
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    const float swing = k == 0 ? 0.65 * liveValue(0) + 0.35 * liveValue(3) : 0.65 * liveValue(1) + 0.35 * liveValue(2);
    const float rock = kSpeedFromGap * (liveValue(0) - liveValue(1));
    const vec3 hinge = vec3(hinges, door.w, door.y + side * (0.5 * door.z - kCase));
    vec2 on;
    // Shut in silence, wide open at the music's loudest, and quick to answer its swells in between; and stirred
    // on its hinges by each beat, as its spring is knocked forward and sinks back. A leaf the music holds wide open
    // swings back off its stop at a beat, rather than pressing against it unmoved.
    const float swung = kWidest * smoothstep(0.12, 0.65, swing) + kRocked * rock;
    const float angle = clamp(swung > kWidest ? 2.0 * kWidest - swung : swung, 0.0, kWidest);
    const vec4 met = leafMet(eye, way, hinge, vec3(0.0, 0.0, -side), angle, length, high, on);
    if (met.x >= nearest) continue;
    nearest = met.x;
    const vec3 paint = leafPaint(on, length, high);
    drawn = met.y == 0.0 ? paint * roomLight : met.y == 1.0 ? paint * courtLight : paint * 0.7 * mix(roomLight, courtLight, 0.5);
  }
  if (nearest > 1e8 || standsBefore(nearest)) discard;
  colour = vec4(filmShoulder(drawn), 1.0);
}
