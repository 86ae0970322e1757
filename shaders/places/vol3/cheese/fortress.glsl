// Fortress Fromage's scene. y is up; the cheese's face is the plane z = 170 and a face point (x, y) of the
// block's records stands at (x, y + 26, 170). The cannon turns about (0, 30.86, 5.6) on the top of the fortress
// wall (y = 29, its battlement's front at z = 9); the eye stands behind it and to the right. The low sun is
// behind the eye, to its left, so the cheese's face glows in the evening light.
const vec3 kEye = vec3(4.0, 37.5, -8.0);
const vec3 kLookAt = vec3(0.0, 24.0, 170.0);
const float kFocal = 2.3;
const vec3 kPivot = vec3(0.0, 30.86, 5.6);
const vec3 kToSun = normalize(vec3(-0.55, 0.2, -0.8));
const float kFace = 170.0;
const float kWallTop = 29.0;
const float kWallFront = 9.0;
const vec2 kCheeseHalf = vec2(44.0, 27.0);  // half the face's width and height, centred 26 up

vec3 eyeForward() { return normalize(kLookAt - kEye); }
vec3 eyeRight() {
  const vec3 f = eyeForward();
  return normalize(vec3(f.z, 0.0, -f.x));
}
vec3 eyeUp() { return cross(eyeForward(), eyeRight()); }

// Clip space of a world point (y up), depth 0 at 0.1, 1 at 1000.
vec4 fortressClip(vec3 world, float aspect) {
  const vec3 d = world - kEye;
  const float z = dot(d, eyeForward());
  return vec4(dot(d, eyeRight()) * kFocal / aspect, dot(d, eyeUp()) * kFocal, (z - 0.1) * 1000.0 / 999.9, z);
}

// The ray through a picture coordinate ((0, 0) top left).
vec3 fortressRay(vec2 picture, float aspect) {
  const vec2 ndc = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  return normalize(eyeForward() * kFocal + eyeRight() * ndc.x * aspect + eyeUp() * ndc.y);
}

#include "cellNoise.glsl"

// The evening sky: warm at the horizon, rose and violet above, with long thin clouds lit from below.
vec3 fortressSky(vec3 d) {
  const float up = clamp(d.y, 0.0, 1.0);
  vec3 sky = mix(vec3(1.0, 0.55, 0.25), vec3(0.85, 0.45, 0.5), smoothstep(0.0, 0.12, up));
  sky = mix(sky, vec3(0.28, 0.25, 0.5), smoothstep(0.1, 0.5, up));
  const vec2 at = d.xz / max(up + 0.05, 0.05);
  const float streak = smoothstep(0.55, 0.8, cellNoise(at * vec2(0.6, 2.4)) * 0.7 + cellNoise(at * 3.0) * 0.3);
  sky = mix(sky, vec3(1.0, 0.7, 0.55), streak * 0.6 * smoothstep(0.02, 0.15, up) * (1.0 - smoothstep(0.3, 0.6, up)));
  return sky;
}

// Where a ball of the block flies `t` seconds after its launch.
vec3 flight(vec4 launch, vec4 velocity, float t) {
  return launch.xyz + velocity.xyz * t + vec3(0.0, -4.905 * t * t, 0.0);
}

// The billiard colour of a ball's number (stripes for 9 and up use the colour of number - 8).
vec3 billiardColour(float number) {
  const vec3 colours[8] = vec3[8](vec3(0.05), vec3(0.95, 0.75, 0.05), vec3(0.05, 0.2, 0.75), vec3(0.85, 0.08, 0.06),
                                  vec3(0.35, 0.1, 0.55), vec3(0.95, 0.4, 0.05), vec3(0.05, 0.45, 0.2),
                                  vec3(0.5, 0.08, 0.08));
  const int n = int(number + 0.5);
  return colours[(n >= 9 ? n - 8 : n) & 7];
}

// One digit of seven segments in a cell of -0.5 to 0.5 (y up): 1 on a segment, 0 off it.
float digit(int value, vec2 p) {
  const int masks[10] = int[10](0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F);
  const int mask = masks[clamp(value, 0, 9)];
  float ink = 0.0;
  const vec2 h = vec2(0.22, 0.045), v = vec2(0.045, 0.2);
  const vec2 centres[7] = vec2[7](vec2(0.0, 0.4), vec2(0.22, 0.2), vec2(0.22, -0.2), vec2(0.0, -0.4), vec2(-0.22, -0.2),
                                  vec2(-0.22, 0.2), vec2(0.0, 0.0));
  for (int s = 0; s < 7; ++s) {
    if ((mask & (1 << s)) == 0) continue;
    const vec2 size = (s == 0 || s == 3 || s == 6) ? h : v;
    const vec2 q = abs(p - centres[s]) - size;
    ink = max(ink, 1.0 - smoothstep(0.0, 0.03, max(q.x, q.y)));
  }
  return ink;
}
