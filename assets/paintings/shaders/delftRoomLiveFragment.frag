#version 460
#extension GL_GOOGLE_include_directive : require
// The Delft room's doorway holds the lower leaves of a Dutch door, its upper half open on the sunlit court: two
// painted half-doors hung on the door's case (traced with the room) that the music swings open into the reveal.
// Each leaf answers to the whole music on its own spring (the first two), the left one to the low bands besides
// and the right one to the high (the fourth and third), and rocks with the beats as its spring moves. Lit as the
// wall beside the doorway is lit on the room's side and as the court's bricks are on the other, and hidden where
// the room's own things stand before them. While music plays a low sun shines in through the doorway and throws
// its shape, with the leaves' shadows and the table's, warm on the room's back wall and floor: it comes round
// with the music's swells, so that the patch slides along the wall as the music rises and falls, and in silence,
// the leaves shut, it is gone.
#define PAINTING_LIVE_COMPOSED
#include "paintingLive.glsl"
#include "rayBoxEntry.glsl"

layout(set = 0, binding = 146) uniform texture2D plateDistance;  // the distance to the thing the eye meets
layout(set = 0, binding = 147) uniform texture2D plateThing;     // the thing met, its index + 1 over 24

const float kCase = 0.105, kLeafThickness = 0.0318, kWidest = 1.2;  // the case's width; a leaf's; about 69 degrees
// How far a leaf turns, in radians, for each unit a second of its spring's speed.
const float kRocked = 4.0;
// The picture is given the springs' places only, not their speeds. The first two springs follow the same level, the
// second 0.12 s slower, and a critically damped spring trails a steady rise by twice its time constant: so the first
// runs ahead of the second by 0.24 s of the level's rise, and their gap over that is the springs' speed.
const float kSpeedFromGap = 1.0 / 0.24;
// The low sun the music lets in: where it would stand at no music (radians round from the room's far end, and
// up), how far round and down the whole music turns it, the wall's depth it comes through and how much it
// brightens where it falls, facing it squarely, in its warmth.
const float kBeamAzimuth = 3.13, kBeamElevation = 0.3, kBeamLean = 1.9, kBeamDip = 0.1, kWallDepth = 0.3;
const float kBeamStrength = 3.0;
const int kTable = 2;
const vec3 kLowSun = vec3(1.0, 0.84, 0.64);  // a low sun's warmth, through more air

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

// The room's things nearer the eye than `distance` here by more than `margin`, leaving out the room and the
// doorway themselves.
bool standsBefore(float distance, float margin) {
  const ivec2 size = textureSize(plateDistance, 0);
  if (size.x < 2 || size.y < 2) return false;
  const ivec2 texel = clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1);
  const float met = texelFetch(plateDistance, texel, 0).r;
  const int thing = int(texelFetch(plateThing, texel, 0).a * 24.0 + 0.5) - 1;
  return met > 0.0 && met < distance - margin && thing > 1;
}

// The music's low sun through the doorway: its way into the room, further round and lower as the music swells.
// Half a second apart in a steady tune the springs move by a hundredth, and the patch it throws on the back wall,
// a few metres from the doorway, slides then by a few pixels along its whole height.
vec3 beamWay(float music) {
  const float azimuth = kBeamAzimuth + kBeamLean * music, elevation = kBeamElevation - kBeamDip * music;
  return -vec3(cos(elevation) * sin(azimuth), sin(elevation), -cos(elevation) * cos(azimuth));
}

// Where the eye's way leaves the room through its floor or one of its walls (never the ceiling, which the low sun
// cannot reach), and the facing there; false when it meets nothing of them.
bool roomMet(vec3 eye, vec3 way, out vec3 at, out vec3 normal) {
  const vec3 room = max(thingSize(0), vec3(1.0)), p0 = frame.rows[15].xyz;
  const vec3 low = vec3(p0.x - 0.5 * room.x, 0.0, p0.z - 0.5 * room.z);
  const vec3 high = vec3(p0.x + 0.5 * room.x, room.y, p0.z + 0.5 * room.z);
  const vec3 inverse = 1.0 / mix(way, vec3(1e-9), lessThan(abs(way), vec3(1e-9)));
  const vec3 t = max((low - eye) * inverse, (high - eye) * inverse);
  const float leave = min(min(t.x, t.y), t.z);
  at = eye + way * leave;
  normal = leave == t.y   ? (way.y < 0.0 ? vec3(0.0, 1.0, 0.0) : vec3(0.0))
           : leave == t.x ? vec3(-sign(way.x), 0.0, 0.0)
                          : vec3(0.0, 0.0, -sign(way.z));
  return leave > 0.0 && dot(normal, normal) > 0.5;
}

// Whether a ray from a point meets thing `thing`'s box (its place, size and turn as the framing gives them).
bool meetsThing(int thing, vec3 from, vec3 way) {
  const vec4 place = frame.rows[15 + thing], turn = frame.rows[63 + thing];
  if (place.w <= 0.0) return false;
  const vec3 size = thingSize(thing), o = from - place.xyz;
  const vec3 lo = vec3(o.x * turn.x + o.z * turn.y, o.y, -o.x * turn.y + o.z * turn.x);
  const vec3 lw = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
  const vec3 inverse = 1.0 / mix(lw, vec3(1e-9), lessThan(abs(lw), vec3(1e-9)));
  return rayBoxEntry(lo, inverse, vec3(-0.5 * size.x, 0.0, -0.5 * size.z), vec3(0.5 * size.x, size.y, 0.5 * size.z),
                     kRayBoxMiss) < kRayBoxMiss;
}

// How much of the beam reaches a point of the room, 0..1: the doorway, through the wall's depth, less what the two
// leaves and the table under its carpet stand in. Its edges are a pixel or so soft at the point.
float beamThrough(vec3 at, vec3 toSun, vec4 door, float height, float soft, vec3 hinges[2], float angles[2],
                  float leafLength, float leafHigh) {
  if (toSun.x >= -1e-3) return 0.0;
  float open = 1.0;
  for (int k = 0; k < 2; ++k) {
    const float x = door.x - float(k) * kWallDepth;
    const vec3 q = at + toSun * ((x - at.x) / toSun.x);
    const float inside = min(min(0.5 * door.z - abs(q.z - door.y), q.y - door.w), door.w + height - q.y);
    open = min(open, smoothstep(-soft, soft, inside));
  }
  for (int k = 0; k < 2 && open > 0.0; ++k) {
    vec2 on;
    const float side = k == 0 ? -1.0 : 1.0;
    if (leafMet(at, toSun, hinges[k], vec3(0.0, 0.0, -side), angles[k], leafLength, leafHigh, on).x < 1e8) open = 0.0;
  }
  return open > 0.0 && meetsThing(kTable, at, toSun) ? 0.0 : open;
}

void main() {
  if (frame.rows[15].w <= 0.0 || frame.rows[16].w <= 0.0) discard;
  float height;
  const vec4 door = doorway(height);
  const float hingeX = door.x - 0.36 + 0.035 + kLeafThickness, leafLength = 0.5 * door.z - kCase;
  const float high = 0.5944445 * height - 0.04;
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  vec3 hinges[2];
  float angles[2];
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    const float swing = k == 0 ? 0.65 * liveValue(0) + 0.35 * liveValue(3) : 0.65 * liveValue(1) + 0.35 * liveValue(2);
    const float rock = kSpeedFromGap * (liveValue(0) - liveValue(1));
    hinges[k] = vec3(hingeX, door.w, door.y + side * (0.5 * door.z - kCase));
    // Shut in silence, wide open at the music's loudest, and quick to answer its swells in between; and stirred
    // on its hinges by each beat, as its spring is knocked forward and sinks back. A leaf the music holds wide open
    // swings back off its stop at a beat, rather than pressing against it unmoved.
    const float swung = kWidest * smoothstep(0.12, 0.65, swing) + kRocked * rock;
    angles[k] = clamp(swung > kWidest ? 2.0 * kWidest - swung : swung, 0.0, kWidest);
  }
  float nearest = 1e9, face = 0.0;
  vec2 onNearest = vec2(0.0);
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    vec2 on;
    const vec4 met = leafMet(eye, way, hinges[k], vec3(0.0, 0.0, -side), angles[k], leafLength, high, on);
    if (met.x >= nearest) continue;
    nearest = met.x, face = met.y, onNearest = on;
  }
  if (nearest < 1e8) {
    if (standsBefore(nearest, 0.05)) discard;
    // The light on the room's side, from the wall beside the doorway; on the court's, from the court's bricks.
    const vec3 wallBeside = vec3(door.x + 0.002, door.w + 0.6, door.y + 0.5 * door.z + 0.3);
    const vec3 roomLight = composedLight(seenAt(wallBeside).xy) / 0.75;
    const vec3 courtLight = composedLight(seenAt(vec3(door.x - 1.6, door.w, door.y)).xy) / 0.5;
    const vec3 paint = leafPaint(onNearest, leafLength, high);
    const vec3 drawn = face == 0.0   ? paint * roomLight
                       : face == 1.0 ? paint * courtLight
                                     : paint * 0.7 * mix(roomLight, courtLight, 0.5);
    colour = vec4(filmShoulder(drawn), 1.0);
    return;
  }
  // Elsewhere the low sun through the doorway and past the leaves, on the room's floor and walls (not the doorway's
  // own) where nothing stands before them, however close: the picture hangs a few centimetres from its wall.
  const float music = 0.5 * (liveValue(0) + liveValue(1));
  vec3 at, normal;
  if (music <= 0.0 || !roomMet(eye, way, at, normal) || normal.x > 0.5) discard;
  if (standsBefore(length(at - eye), 0.001)) discard;
  const vec3 sun = beamWay(music);
  const float facing = dot(normal, -sun);
  if (facing <= 0.0) discard;
  const float soft = metresAPixel(length(at - eye));
  // The sun comes in as the music starts, and is full once it is heard at all steadily.
  const float through =
      beamThrough(at, -sun, door, height, soft, hinges, angles, leafLength, high) * smoothstep(0.05, 0.35, music);
  if (through <= 0.0) discard;
  const vec3 light = composedLight(pictureCoordinate);
  colour = vec4(filmShoulder(light * (1.0 + kBeamStrength * through * facing * kLowSun)), 1.0);
}
