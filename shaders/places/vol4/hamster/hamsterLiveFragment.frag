#version 460
// The cage's moving things over the baked bedroom, each on the upright plane through where it stands: the wheel
// turning with its runner, who trots or runs with the music, loops over the top, hops and steps off at a new
// section; the wanderer at the nest, the bottle or the bowl, its seeds dropping; thrown bedding; the little
// bell swinging on the snare. Now and then the runner leaves the wheel and dashes to and fro across the cage
// floor in front of it (the sixth rectangle follows it there).
#extension GL_GOOGLE_include_directive : require
#include "hamsterView.glsl"

layout(std430, set = 0, binding = 16) readonly buffer Live { float words[148]; } live;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 1) flat in int quad;
layout(location = 0) out vec4 colour;

const vec2 kWheel = vec2(-0.12, 0.158);
const float kWheelRadius = 0.096;
const float kFloor = 0.012;
const vec3 kLight = normalize(vec3(0.7, 0.5, -0.5));

float word(int i) { return live.words[i]; }
vec4 rectAt(int i) { return vec4(word(101 + 4 * i), word(102 + 4 * i), word(103 + 4 * i), word(104 + 4 * i)); }

vec4 over(vec4 below, vec4 above) { return above + below * (1.0 - above.a); }

vec2 turned(vec2 p, float angle) {
  const float c = cos(angle), s = sin(angle);
  return vec2(c * p.x + s * p.y, -s * p.x + c * p.y);
}

// A lit ellipse of colour `tone` with the coverage `soft` wide at its edge, premultiplied.
vec4 blob(vec2 p, vec2 radii, vec3 tone, float soft) {
  const vec2 q = p / radii;
  const float d = (length(q) - 1.0) * min(radii.x, radii.y);
  const float a = fill(d, soft);
  if (a <= 0.0) return vec4(0.0);
  const vec3 normal = normalize(vec3(q, sqrt(max(1.0 - dot(q, q), 0.05))));
  const float lit = 0.45 + 0.75 * max(dot(normal, vec3(kLight.x, kLight.y, 0.6)), 0.0);
  return vec4(tone * lit * a, a);
}

// A hamster on its upright plane: `p` the point relative to its feet, `facing` -1 left to 1 right (0 toward the
// eye), `stride` its legs' phase, `lift` its head's rise, `rear` how far it stands up.
vec4 hamster(vec2 p, float facing, float stride, float moving, float lift, float rear, float soft) {
  // Nothing of it lies this far from its middle, standing up or not.
  if (length(p - vec2(0.0, 0.03)) > 0.1 + soft) return vec4(0.0);
  const float side = abs(facing);
  const float dir = facing < 0.0 ? -1.0 : 1.0;
  p = turned(p, -rear * 0.9 * dir);
  p.y -= rear * 0.012;
  vec4 picture = vec4(0.0);
  // Feet, stepping with the stride.
  for (int k = 0; k < 4; ++k) {
    const float phase = stride + (k % 2 == 0 ? 0.0 : 0.5) + (k < 2 ? 0.25 : 0.0);
    const vec2 foot = vec2((k < 2 ? 0.018 : -0.018) * side + (k % 2 == 0 ? 0.006 : -0.006) * (1.0 - side) +
                               0.007 * moving * sin(phase * 2.0 * kPi) * dir,
                           0.004 + 0.003 * moving * max(cos(phase * 2.0 * kPi), 0.0));
    picture = over(picture, blob(p - foot, vec2(0.006, 0.004), vec3(0.95, 0.62, 0.6), soft));
  }
  const vec2 body = vec2(0.0, 0.025);
  const vec2 radii = vec2(mix(0.03, 0.042, side), 0.026);
  const vec2 inBody = p - body;
  const vec3 fur = mix(vec3(0.95, 0.88, 0.74), vec3(0.86, 0.52, 0.22), smoothstep(-0.012, 0.004, inBody.y));
  picture = over(picture, blob(inBody, radii, fur, soft));
  const vec2 headAt = body + vec2(dir * side * 0.036, 0.012 + lift * 0.016);
  const vec2 inHead = p - headAt;
  vec4 head = blob(inHead, vec2(0.02, 0.019), mix(vec3(0.96, 0.9, 0.78), vec3(0.88, 0.55, 0.24), smoothstep(-0.006, 0.006, inHead.y)), soft);
  for (int e = -1; e <= 1; e += 2) {
    const vec2 ear = vec2(float(e) * 0.011 * (1.0 - 0.5 * side) - dir * side * 0.006, 0.016);
    head = over(blob(inHead - ear, vec2(0.0065), vec3(0.95, 0.6, 0.6), soft), head);
  }
  // Eyes: two toward the eye, one from the side; a nose at the front.
  const vec2 eyeAt = vec2(dir * side * 0.01, 0.004);
  const float eyeGap = 0.008 * (1.0 - side);
  const float eyes = fill(min(length(inHead - eyeAt - vec2(eyeGap, 0.0)), length(inHead - eyeAt + vec2(eyeGap, 0.0))) - 0.0032, soft * 0.5);
  head.rgb = mix(head.rgb, vec3(0.02), eyes * head.a);
  const vec2 noseAt = vec2(dir * side * 0.02, -0.003);
  head.rgb = mix(head.rgb, vec3(0.9, 0.45, 0.5), fill(length(inHead - noseAt) - 0.0025, soft * 0.5) * head.a);
  return over(picture, head);
}

vec4 wheel(vec3 ray, float soft) {
  const vec2 p = onUpright(ray, 0.0) - kWheel;
  const float r = length(p);
  if (r > kWheelRadius + 0.008 + soft) return vec4(0.0);
  vec4 picture = vec4(vec3(0.3, 0.55, 0.65) * 0.25, 0.25) * fill(r - kWheelRadius, soft);
  const float angle = word(2);
  for (int k = 0; k < 4; ++k) {
    const vec2 along = vec2(cos(angle + float(k) * kPi * 0.5), sin(angle + float(k) * kPi * 0.5));
    const float spoke = abs(dot(p, vec2(-along.y, along.x)));
    const float a = fill(spoke - 0.003, soft) * step(0.0, dot(p, along)) * fill(r - kWheelRadius, soft);
    picture = over(picture, vec4(vec3(0.25, 0.6, 0.72) * 0.8 * a, a));
  }
  const float hub = fill(r - 0.011, soft);
  picture = over(picture, vec4(vec3(0.85, 0.85, 0.9) * (0.6 + 1.5 * word(34)) * hub, hub));
  const float rim = fill(abs(r - kWheelRadius) - 0.005, soft);
  const float rungs = step(0.5, fract((atan(p.y, p.x) - angle) * 36.0 / (2.0 * kPi)));
  picture = over(picture, vec4(mix(vec3(0.2, 0.5, 0.62), vec3(0.12, 0.3, 0.4), rungs) * rim, rim));
  return picture;
}

// The wheel's runner: on the wheel, or off it on the floor in front, standing there or dashing along that lane.
vec4 runner(vec3 ray, float soft) {
  const float climb = word(5);
  const float off = word(6);
  const bool dashing = word(138) > 0.5;
  const vec2 onWheel = kWheel + (kWheelRadius - 0.006) * vec2(sin(climb), -cos(climb));
  const vec2 onFloor = vec2(word(133), kFloor);
  vec2 feet = mix(onWheel, onFloor, off);
  feet.y += word(35);
  const vec2 p = turned(onUpright(ray, off * word(134)) - feet, -climb * (1.0 - off) + word(36));
  const float facing = mix(1.0, word(137), off);
  const float stride = dashing && off > 0.5 ? word(135) : word(3);
  const float moving = dashing ? mix(word(4) * 2.0, word(136), off) : word(4) * 2.0 * (1.0 - off);
  return hamster(p, facing, stride, moving, 0.2 * word(129), 0.0, soft);
}

vec4 wanderer(vec3 ray, float soft) {
  const vec2 floorAt = vec2(word(7), word(8));
  const float heading = word(9);
  const vec2 p = onUpright(ray, floorAt.y) - vec2(floorAt.x, kFloor);
  const float facing = cos(heading);
  const float lift = word(16) + 0.3 * word(15) + 0.4 * word(13) * sin(word(131) * kPi * 8.0);
  return hamster(p, abs(facing) < 0.15 ? 0.0 : facing, word(10) * 2.0, word(11), lift, word(130), soft);
}

vec4 seeds(vec3 ray, float soft) {
  vec4 picture = vec4(0.0);
  for (int i = 0; i < 4; ++i) {
    const int at = 17 + 4 * i;
    if (word(at + 3) < 0.5) continue;
    const float fall = word(at + 1) / 0.098;
    const vec2 p = onUpright(ray, -0.09) - vec2(0.175 + 0.01 * word(at), kFloor + 0.035 * (1.0 - fall * fall));
    const float size = word(at + 2) * 1.6;
    picture = over(picture, blob(p, vec2(size, size * 0.7), vec3(0.55, 0.4, 0.2), soft * 0.5));
  }
  return picture;
}

vec4 bedding(vec3 ray, float soft) {
  vec4 picture = vec4(0.0);
  for (int i = 0; i < 8; ++i) {
    const int at = 37 + 8 * i;
    const float alpha = word(at + 6);
    if (alpha <= 0.0) continue;
    const vec2 p = turned(onUpright(ray, word(at + 2)) - vec2(word(at), word(at + 1)), word(at + 3));
    const float size = word(at + 5);
    const vec2 chip = abs(p) - vec2(size * 0.5, size * (0.18 + 0.1 * word(at + 4)));
    const float a = fill(max(chip.x, chip.y), soft * 0.5) * alpha;
    picture = over(picture, vec4(vec3(0.85, 0.72, 0.5) * 0.8 * a, a));
  }
  return picture;
}

vec4 bell(vec3 ray, float soft) {
  const vec2 hook = vec2(0.19, 0.295);
  const float angle = word(132);
  const vec2 p = onUpright(ray, 0.06) - hook;
  const vec2 down = vec2(sin(angle), -cos(angle));
  const float along = clamp(dot(p, down), 0.0, 0.075);
  const float cord = fill(length(p - down * along) - 0.0012, soft);
  vec4 picture = vec4(vec3(0.8, 0.2, 0.2) * 0.6 * cord, cord);
  const vec2 inBell = turned(p - down * 0.085, -angle);
  const vec4 metal = blob(inBell * vec2(1.0, 1.2), vec2(0.013), vec3(1.0, 0.78, 0.3) * (1.0 + 2.0 * word(33)), soft);
  return over(picture, metal);
}

void main() {
  const vec2 at = pictureCoordinate;
  // Each pixel is drawn once: an earlier rectangle that holds it has drawn it already.
  for (int i = 0; i < quad; ++i) {
    const vec4 rect = rectAt(i);
    if (rect.z > rect.x && all(greaterThanEqual(at, rect.xy)) && all(lessThan(at, rect.zw))) discard;
  }
  const vec3 ray = hamsterRay(at, max(word(0), 0.1));
  const float soft = 0.0015 * 720.0 / max(word(1), 1.0);
  vec4 picture = bell(ray, soft);
  // The wanderer is drawn before what stands in front of it: behind the wheel, between the wheel and the runner's
  // lane, or in front of both.
  const float wandererDepth = word(8);
  const float runnerDepth = word(6) * word(134);
  if (wandererDepth > 0.0) picture = over(picture, wanderer(ray, soft));
  picture = over(picture, wheel(ray, soft));
  if (wandererDepth <= 0.0 && wandererDepth > runnerDepth) picture = over(picture, wanderer(ray, soft));
  picture = over(picture, runner(ray, soft));
  const vec2 p = onUpright(ray, -0.03) - kWheel;
  const float frontRim = fill(abs(length(p) - kWheelRadius) - 0.0025, soft);
  picture = over(picture, vec4(vec3(0.3, 0.62, 0.75) * frontRim * 0.6, frontRim * 0.6));
  if (wandererDepth <= runnerDepth) picture = over(picture, wanderer(ray, soft));
  picture = over(picture, seeds(ray, soft));
  picture = over(picture, bedding(ray, soft));
  const vec3 tint = vec3(word(125), word(126), word(127));
  colour = vec4(picture.rgb * tint, picture.a);
}
