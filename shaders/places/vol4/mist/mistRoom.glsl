// The mist screen's room as the drawing functions share it. Room units: the picture's height is 1 (when the
// picture is at least 1.2 wide; a narrower one shows the room smaller), x from the middle, y down from the top.
// The sheet hangs from the rod at y 0.07 and is 1 wide and 0.7 high; the pool lies from y 0.8 to 0.98.
#if MIST_VERTEX
layout(std430, set = 0, binding = 0) readonly buffer MistDraw { vec4 rows[10]; } draw;
#else
layout(std430, set = 0, binding = 16) readonly buffer MistDraw { vec4 rows[10]; } draw;
#endif

const vec2 kSheetCells = vec2(480.0, 336.0);
const float kSheetTop = 0.07;
const float kSheetWidth = 1.0;
const float kSheetHeight = 0.7;
const float kPoolTop = 0.8;
const float kPoolDepth = 0.18;
const float kLampAspect = 1.1351351696940741;
const vec2 kLampCentre = vec2(0.0, 0.42);
const float kLampHeight = 0.62;

float pictureAspect() { return max(draw.rows[0].x, 0.1); }
float roomScale() { return min(1.0, pictureAspect() / 1.2); }

vec2 roomOf(vec2 pictureCoordinate) {
  return vec2((pictureCoordinate.x - 0.5) * pictureAspect(), pictureCoordinate.y) / roomScale();
}

vec4 clipOfRoom(vec2 room) {
  const vec2 picture = vec2(room.x * roomScale() / pictureAspect() + 0.5, room.y * roomScale());
  return vec4(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0, 0.0, 1.0);
}

vec2 sheetOf(vec2 room) {
  return vec2((room.x + 0.5 * kSheetWidth) / kSheetWidth, (room.y - kSheetTop) / kSheetHeight);
}

vec2 roomOfCell(vec2 cell) {
  const vec2 share = cell / kSheetCells;
  return vec2((share.x - 0.5) * kSheetWidth, kSheetTop + share.y * kSheetHeight);
}

// Where a room point lies in the lamp's picture, (0, 0) bottom left to (1, 1) top right, for a picture with the
// fit `fit`; outside 0 to 1 when the lamp's picture does not reach it.
vec2 lampPlace(vec2 room, vec2 fit) {
  const vec2 frame = vec2(kLampHeight * kLampAspect, kLampHeight) * fit;
  return vec2(0.5 + (room.x - kLampCentre.x) / frame.x, 0.5 - (room.y - kLampCentre.y) / frame.y);
}

// The lamp's light falling on a room point: the source picture through its rectangle, the previous one faded
// under it, white when the lamp has no source, dimmed by the lamp's level and its fade.
vec3 lampLight(vec2 room, texture2D source, texture2D previous, sampler linear) {
  const vec4 tint = draw.rows[1];
  const float level = draw.rows[0].y;
  if (tint.w < 0.5) {
    const float spot = exp(-dot(room - kLampCentre, room - kLampCentre) / 0.12);
    return vec3(1.0, 0.96, 0.9) * (0.35 + 0.65 * spot) * level * tint.xyz;
  }
  const vec2 at = lampPlace(room, draw.rows[2].xy);
  vec3 light = vec3(0.0);
  if (all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0)))) {
    const vec4 rect = draw.rows[3];
    const vec2 edge = min(at, 1.0 - at);
    light = texture(sampler2D(source, linear), rect.xy + at * rect.zw).rgb * smoothstep(0.0, 0.04, min(edge.x, edge.y));
  }
  const float crossFade = draw.rows[5].x;
  if (crossFade > 0.0 && crossFade < 1.0) {
    const vec2 before = lampPlace(room, draw.rows[2].zw);
    vec3 old = vec3(0.0);
    if (all(greaterThanEqual(before, vec2(0.0))) && all(lessThanEqual(before, vec2(1.0)))) {
      const vec4 rect = draw.rows[4];
      old = texture(sampler2D(previous, linear), rect.xy + before * rect.zw).rgb;
    }
    light = mix(old, light, crossFade);
  }
  return light * level * tint.xyz;
}
