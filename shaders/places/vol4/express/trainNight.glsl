// The Express's night: the country sliding past the compartment's window and the compartment around it. The
// block carries the journey, the picture's aspect, the night's clock, the speed, three shooting stars, the
// compartment's lean and four kick pulses, each a lamp of a wayside halt sweeping past.
layout(std430, set = 0, binding = 16) readonly buffer TrainBlock { float v[60]; } train;

float journey() { return train.v[0]; }
float pictureAspect() { return max(train.v[2], 0.01); }
float nightClock() { return train.v[3]; }
float trainSpeed() { return train.v[6]; }

#include "lowbias32.glsl"

float trainHash(vec2 p) {
  const uvec2 q = uvec2(ivec2(floor(p)) + 32768);
  return unit24(q.x * 0x8da6b343u ^ q.y * 0xd8163841u);
}

float ridge(float x, float scale, float seed) {
  const float i = floor(x / scale);
  const float f = fract(x / scale);
  const float a = trainHash(vec2(i, seed));
  const float b = trainHash(vec2(i + 1.0, seed));
  return mix(a, b, f * f * (3.0 - 2.0 * f));
}

// The window's point `p` (y up, the picture's height is 1) as the traveller sees the country through it.
vec3 nightOutside(vec2 p) {
  const float lean = train.v[36];
  p = mat2(cos(lean), sin(lean), -sin(lean), cos(lean)) * p;
  const float horizon = -0.06;
  vec3 sky = mix(vec3(0.035, 0.05, 0.11), vec3(0.004, 0.006, 0.02), smoothstep(horizon, 0.55, p.y));
  // Stars far enough away not to move; they twinkle on the night's clock.
  const vec2 cell = p * 90.0;
  const float star = trainHash(cell);
  const vec2 inCell = fract(cell) - 0.5;
  const float twinkle = 0.7 + 0.3 * sin(nightClock() * 3.0 + star * 60.0);
  sky += vec3(0.9, 0.92, 1.0) * step(0.985, star) * smoothstep(0.32, 0.0, length(inCell)) * twinkle * 3.0;
  // The moon high on the right with its halo, clear of the curtains.
  const float moon = length(p - vec2(0.19 * pictureAspect(), 0.24));
  sky += vec3(1.0, 0.96, 0.85) * (smoothstep(0.042, 0.038, moon) * 3.0 + 0.12 * exp(-moon * 9.0));
  for (int i = 0; i < 3; ++i) {
    const vec4 path = vec4(train.v[12 + 4 * i], train.v[13 + 4 * i], train.v[14 + 4 * i], train.v[15 + 4 * i]);
    const float age = train.v[24 + 4 * i];
    if (age < 0.0 || age >= 0.9) continue;
    const vec2 from = path.xy * vec2(pictureAspect(), 1.0);
    const vec2 head = from + path.zw * age * 0.9;
    const vec2 tail = head - path.zw * min(age, 0.25) * 0.9;
    const vec2 along = head - tail;
    const float t = clamp(dot(p - tail, along) / max(dot(along, along), 1e-6), 0.0, 1.0);
    const float d = length(p - tail - along * t);
    const float fade = (1.0 - age / 0.9) * train.v[25 + 4 * i];
    sky += vec3(0.85, 0.92, 1.0) * smoothstep(0.004, 0.0, d) * t * fade * 2.5;
  }
  // Far hills slide slowly, near ones faster, the fence posts fastest.
  const float far = horizon + 0.05 + 0.07 * ridge(p.x * 3.0 + journey() * 0.004, 1.0, 1.0);
  const float near = horizon - 0.02 + 0.05 * ridge(p.x * 2.0 + journey() * 0.02, 0.6, 2.0);
  vec3 land = sky;
  if (p.y < far) land = vec3(0.012, 0.016, 0.03) + 0.04 * vec3(0.55, 0.6, 0.75) * smoothstep(far - 0.05, far, p.y);
  if (p.y < near) {
    land = vec3(0.006, 0.009, 0.012);
    const float depth = (near - p.y) / 0.5;
    land += vec3(0.02, 0.025, 0.035) * ridge(p.x * 30.0 + journey() * 0.6 / max(depth, 0.05), 1.0, 3.0) * depth;
  }
  const float postX = fract(p.x * 2.0 + journey() * 0.18);
  const float blur = clamp(trainSpeed() * 0.0015, 0.004, 0.05);
  if (p.y < near + 0.12 && p.y > -0.5) land = mix(land, vec3(0.003), smoothstep(blur, 0.0, abs(postX - 0.5) - 0.004));
  const float wire = abs(p.y - (near + 0.11 - 0.02 * (postX - 0.5) * (postX - 0.5) * 4.0));
  land = mix(land, vec3(0.002), smoothstep(0.0025, 0.0, wire) * 0.8);
  // Each kick's halt lamp sweeps past with a warm pool of light.
  for (int i = 0; i < 4; ++i) {
    const float light = train.v[44 + i];
    if (light <= 0.0) continue;
    const float x = (0.9 - 2.2 * train.v[40 + i]) * pictureAspect();
    const vec2 lamp = vec2(x + 0.03 * float(i), near + 0.08);
    land += vec3(1.0, 0.72, 0.38) * light * (0.9 * exp(-length(p - lamp) * 14.0) + 0.15 * exp(-abs(p.x - x) * 3.0));
  }
  return land;
}

// The picture's point in the window's units: y up, the picture's height is 1, the middle at 0.
vec2 windowPoint(vec2 pictureCoordinate) {
  return (vec2(pictureCoordinate.x, 1.0 - pictureCoordinate.y) - 0.5) * vec2(pictureAspect(), 1.0);
}
