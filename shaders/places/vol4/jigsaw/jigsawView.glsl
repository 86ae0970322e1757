// The jigsaw's table seen from a chair in front of it: the board far side up the screen, the pile of pieces
// nearer, a lamp above and to the left. Board space: x to the right, y toward the viewer (the picture's rows),
// z up, in board units (the board is 0.795 by 0.53 about (0, 0.006)).
#if JIGSAW_VERTEX
layout(std430, set = 0, binding = 0) readonly buffer JigsawValues { float v[32]; } jigsaw;
#else
layout(std430, set = 0, binding = 16) readonly buffer JigsawValues { float v[32]; } jigsaw;
#endif

const float kTilt = 0.5934;  // the view's angle from straight down, 34 degrees
const vec3 kTarget = vec3(0.07, 0.23, 0.0);
const float kDistance = 1.5;
const vec3 kLamp = vec3(-0.32, -0.18, 0.95);
const vec3 kLampColour = vec3(1.0, 0.78, 0.52);
const float kNear = 0.1;
const float kFar = 4.0;

float screenAspect() { return max(jigsaw.v[0], 0.1); }
vec3 viewForward() { return vec3(0.0, -sin(kTilt), -cos(kTilt)); }
vec3 viewUp() { return vec3(0.0, -cos(kTilt), sin(kTilt)); }
vec3 eyePosition() { return kTarget - kDistance * viewForward(); }
// Half the view's height at unit distance: the whole table on a wide screen, its width kept on a narrow one.
float viewHalfHeight() { return max(0.275, 0.54 / screenAspect()); }

vec4 clipOf(vec3 world) {
  const vec3 p = world - eyePosition();
  const float depth = dot(p, viewForward());
  const float h = viewHalfHeight();
  return vec4(p.x / (h * screenAspect()), dot(p, viewUp()) / h, kFar * (depth - kNear) / (kFar - kNear), depth);
}

// The line of sight through a picture coordinate ((0, 0) at the top left).
vec3 sightThrough(vec2 pictureCoordinate) {
  const vec2 ndc = vec2(pictureCoordinate.x * 2.0 - 1.0, 1.0 - pictureCoordinate.y * 2.0);
  const float h = viewHalfHeight();
  return normalize(viewForward() + ndc.x * h * screenAspect() * vec3(1.0, 0.0, 0.0) + ndc.y * h * viewUp());
}

// The lamp's warm light reaching a point with this normal: a shaded bulb aimed at the board, its pool falling
// off toward the table's edges.
vec3 lampLight(vec3 world, vec3 normal) {
  const vec3 toLamp = kLamp - world;
  const float d2 = dot(toLamp, toLamp);
  const vec3 way = toLamp * inversesqrt(d2);
  const float facing = max(dot(normal, way), 0.0);
  const vec3 aim = normalize(kLamp - vec3(0.05, 0.12, 0.0));
  const float pool = smoothstep(0.72, 0.97, dot(way, aim));
  return kLampColour * facing * (0.15 + 1.6 * pool) / (0.4 + 1.2 * d2);
}

// The picture a piece or the box lid shows at (u, v) of the board (v = 1 at the top), fitted over the board's
// shape 1.5; `first` is the value index of its aspect, `rect` of its rectangle.
vec2 pictureTexel(vec2 uv, int first, int rect) {
  const float aspect = jigsaw.v[first];
  vec2 at = uv;
  if (aspect > 1.5) at.x = 0.5 + (uv.x - 0.5) * 1.5 / aspect;
  else if (aspect > 0.0) at.y = 0.5 + (uv.y - 0.5) * aspect / 1.5;
  return vec2(jigsaw.v[rect], jigsaw.v[rect + 1]) + at * vec2(jigsaw.v[rect + 2], jigsaw.v[rect + 3]);
}

// What the pieces keep when nothing is chosen: a dusk over hills with a low sun, bright enough to puzzle over.
vec3 ownColours(vec2 uv) {
  const float y = 1.0 - uv.y;
  vec3 sky = mix(vec3(0.95, 0.55, 0.25), vec3(0.2, 0.3, 0.65), smoothstep(0.0, 0.6, 1.0 - y));
  const float sun = smoothstep(0.09, 0.07, length((uv - vec2(0.68, 0.58)) * vec2(1.5, 1.0)));
  sky = mix(sky, vec3(1.0, 0.9, 0.6), sun);
  const float hill1 = 0.55 + 0.06 * sin(uv.x * 7.0 + 1.3) + 0.03 * sin(uv.x * 19.0);
  const float hill2 = 0.7 + 0.05 * sin(uv.x * 5.0 + 4.0) + 0.02 * sin(uv.x * 23.0 + 2.0);
  vec3 colour = sky;
  colour = mix(colour, vec3(0.25, 0.35, 0.3), step(hill1, y));
  colour = mix(colour, vec3(0.12, 0.3, 0.16) + 0.05 * sin(uv.x * 60.0), step(hill2, y));
  return colour;
}
