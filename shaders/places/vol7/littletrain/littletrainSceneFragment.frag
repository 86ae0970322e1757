#version 460
// The little train's meadow: a pale sky with soft hills, a grassy hill on the right with two tunnel mouths, a
// wooden track along the front and another curving away along the far side, smaller with distance. The wooden
// engine (red, with a blue cab and a yellow chimney) pulls three wagons carrying a bunny, a duckling and a bear
// cub who bob, nod and pop up with the music; white puffs rise from the chimney.
layout(std430, set = 0, binding = 16) readonly buffer LittleTrain { float words[68]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kPi = 3.14159265;
const float kFrontPortal = 1.3;
const float kFarPortal = 0.88;

float word(int i) { return block.words[i]; }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
float box(vec2 p, vec2 b, float r) {
  const vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
vec2 rotate(vec2 v, float a) {
  const float c = cos(a), s = sin(a);
  return vec2(c * v.x + s * v.y, -s * v.x + c * v.y);
}
float farScale(float u) {
  const float t = (0.6 + u) / 2.2;
  return 0.34 + 0.18 * exp(-t * t);
}

vec3 riderPaint(int k) {
  const vec3 paints[3] = vec3[3](vec3(0.95, 0.93, 0.92), vec3(1.0, 0.85, 0.2), vec3(0.55, 0.36, 0.22));
  return paints[k];
}
vec3 wagonPaint(int k) {
  const vec3 paints[4] = vec3[4](vec3(0.2, 0.5, 0.85), vec3(0.2, 0.65, 0.3), vec3(0.95, 0.6, 0.1),
                                 vec3(0.85, 0.15, 0.12));
  return paints[k];
}

// A rider's head popping out of wagon k: a bunny with long ears, a duckling with a beak, a bear cub.
vec4 riderHead(vec2 q, int k) {
  const float lift = 0.3 + word(28 + k) / 0.8 + 0.1 * word(36 + k);
  vec2 h = rotate(q - vec2(0.0, lift), 0.25 * word(32 + k) - 0.1);
  float d = length(h) - 0.1;
  vec3 paint = riderPaint(k);
  if (k == 0) {
    d = min(d, length((h - vec2(-0.04, 0.15)) / vec2(0.03, 0.09)) - 1.0);
    d = min(d, length((h - vec2(0.04, 0.15)) / vec2(0.03, 0.09)) - 1.0);
  } else if (k == 2) {
    d = min(d, length(h - vec2(-0.075, 0.08)) - 0.035);
    d = min(d, length(h - vec2(0.075, 0.08)) - 0.035);
  }
  const float cover = fill(d, 0.01);
  if (cover <= 0.0) return vec4(0.0);
  paint *= 0.85 + 0.15 * h.y / 0.1;
  if (k == 1) {
    const float beak = length((h - vec2(0.09, -0.02)) / vec2(0.06, 0.025)) - 1.0;
    paint = mix(paint, vec3(1.0, 0.5, 0.1), fill(beak, 0.01));
  }
  const float eyes = length(vec2(abs(h.x - 0.01) - 0.04, h.y - 0.02)) - 0.014;
  const float smile = h.y < -0.02 ? abs(length(h - vec2(0.01, 0.01)) - 0.05) - 0.008 : 1.0;
  paint = mix(paint, vec3(0.08, 0.05, 0.04), max(fill(eyes, 0.005), fill(smile, 0.005)));
  return vec4(paint, cover);
}

// Car k in its own frame (rail at y = 0, forward to +x, size about 0.4).
vec4 car(vec2 q, int k) {
  vec4 c = vec4(0.0);
  const float wheelTurn = word(24);
  for (int w = 0; w < 2; ++w) {
    const vec2 at = vec2(w == 0 ? -0.11 : 0.11, 0.055);
    const vec2 r = rotate(q - at, wheelTurn);
    const float d = length(r) - 0.055;
    if (d < 0.01) {
      const float spokes = abs(sin(atan(r.y, r.x) * 3.0)) * length(r);
      vec3 paint = mix(vec3(0.95, 0.85, 0.4), vec3(0.55, 0.35, 0.15), step(0.015, spokes));
      paint = mix(paint, vec3(0.25, 0.15, 0.08), smoothstep(0.04, 0.05, length(r)));
      c = vec4(paint, fill(d, 0.006));
    }
  }
  if (k == 3) {
    // The engine: a boiler, a cab with a roof, a chimney and a little bell.
    const vec2 e = vec2(q.x, q.y - word(43) / 0.8);
    const float boiler = box(e - vec2(0.07, 0.19), vec2(0.13, 0.09), 0.04);
    const float cab = box(e - vec2(-0.12, 0.24), vec2(0.08, 0.15), 0.02);
    const float roof = box(e - vec2(-0.12, 0.41), vec2(0.11, 0.025), 0.015);
    const float chimney = box(e - vec2(0.15, 0.36), vec2(0.035 + 0.02 * step(0.43, e.y), 0.09), 0.01);
    const float window = box(e - vec2(-0.12, 0.29), vec2(0.045, 0.05), 0.01);
    if (min(min(boiler, cab), min(roof, chimney)) < 0.01) {
      vec3 paint = boiler < 0.0 ? wagonPaint(3) : cab < 0.0 ? vec3(0.15, 0.35, 0.8) : vec3(0.95, 0.8, 0.15);
      if (roof < 0.0) paint = vec3(0.9, 0.2, 0.15);
      paint *= 0.8 + 0.25 * clamp(e.y * 2.0, 0.0, 1.0);
      paint = mix(paint, vec3(0.75, 0.9, 1.0), fill(window, 0.005));
      const float band = abs(e.x - 0.07) < 0.12 ? abs(fract((e.x - 0.07) * 12.0) - 0.5) : 1.0;
      paint = mix(paint, vec3(0.95, 0.8, 0.2), (1.0 - step(0.08, band)) * step(boiler, 0.0) * 0.7);
      c = mix(c, vec4(paint, 1.0), fill(min(min(boiler, cab), min(roof, chimney)), 0.006));
    }
    return c;
  }
  const vec4 head = riderHead(q, k);
  c = mix(c, head, head.a);
  const float wagon = box(q - vec2(0.0, 0.17), vec2(0.17, 0.09), 0.02);
  if (wagon < 0.01) {
    vec3 paint = wagonPaint(k) * (0.8 + 0.3 * clamp((q.y - 0.08) * 5.0, 0.0, 1.0));
    paint = mix(paint, vec3(1.0, 0.95, 0.8), fill(abs(q.y - 0.22) - 0.012, 0.004) * 0.8);
    c = mix(c, vec4(paint, 1.0), fill(wagon, 0.006));
  }
  const float coupling = box(q - vec2(-0.2, 0.09), vec2(0.04, 0.012), 0.005);
  c = mix(c, vec4(0.3, 0.2, 0.1, 1.0), fill(coupling, 0.005));
  return c;
}

vec4 carAt(vec2 p, int k) {
  const float facing = word(20 + k);
  if (facing == 0.0) return vec4(0.0);
  const vec2 at = vec2(word(4 + 4 * k), word(5 + 4 * k));
  const float scale = word(6 + 4 * k);
  float angle = word(7 + 4 * k);
  if (k == 3) angle += 0.15 * word(42);
  vec2 q = rotate(p - at, angle) / scale;
  q.x *= facing;
  if (abs(q.x) > 0.3 || q.y < -0.02 || q.y > 0.6) return vec4(0.0);
  vec4 c = car(q, k);
  c.rgb *= facing < 0.0 ? 0.82 : 1.0;
  return c;
}

// The rails of a stretch at height y, scaled by s, with sleepers every so often.
vec3 rails(vec3 c, vec2 p, float y, float s, float along) {
  const float sleeper = abs(fract(along * 6.0 / s) - 0.5) < 0.18 ? 1.0 : 0.0;
  c = mix(c, vec3(0.55, 0.38, 0.22), sleeper * fill(abs(p.y - y + 0.012 * s) - 0.022 * s, 0.003));
  c = mix(c, vec3(0.78, 0.6, 0.38), fill(abs(p.y - y + 0.005 * s) - 0.008 * s, 0.003));
  return c;
}

void main() {
  const vec2 view = vec2(word(0), word(1));
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * view.x, (1.0 - pictureCoordinate.y * 2.0) * view.y);
  const float running = word(3);
  vec3 c = mix(vec3(0.75, 0.87, 0.97), vec3(0.45, 0.68, 0.92), smoothstep(0.0, 1.0, p.y));
  // A warm sun and a few soft clouds.
  c += vec3(1.0, 0.85, 0.5) * (0.6 * fill(length(p - vec2(-1.2, 0.72)) - 0.11, 0.01) +
                               0.25 * exp(-4.0 * length(p - vec2(-1.2, 0.72))));
  for (int i = 0; i < 3; ++i) {
    const vec2 at = vec2(-0.3 + 0.9 * float(i), 0.62 - 0.12 * float(i % 2));
    const vec2 q = (p - at) / vec2(0.22, 0.07);
    const float puff = min(length(q) - 1.0, min(length(q - vec2(0.5, 0.6)) - 0.8, length(q + vec2(0.5, -0.4)) - 0.7));
    c = mix(c, vec3(1.0), 0.85 * fill(puff, 0.15));
  }
  // Soft far hills and a meadow.
  const float hills = 0.08 + 0.08 * sin(p.x * 2.1 + 0.5) + 0.05 * sin(p.x * 4.7);
  c = mix(c, vec3(0.55, 0.75, 0.45), fill(p.y - hills, 0.01));
  if (p.y < 0.0) c = mix(c, vec3(0.45, 0.72, 0.32), fill(p.y + 0.05, 0.02));
  // Flowers dotted on the meadow, swaying with the music.
  const vec2 cell = floor(p * vec2(9.0, 14.0));
  const vec2 local = fract(p * vec2(9.0, 14.0)) - 0.5;
  const float seed = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
  if (p.y < -0.05 && seed > 0.7) {
    const float bloom = length(local - vec2(0.2 * sin(seed * 40.0) + 0.05 * running * sin(p.y * 20.0), 0.0)) - 0.12;
    c = mix(c, seed > 0.85 ? vec3(1.0, 0.9, 0.3) : vec3(1.0, 0.55, 0.7), fill(bloom, 0.03));
  }

  // The far track, then the far cars, clipped where they leave the tunnel.
  if (p.x < kFarPortal) {
    float u = p.x / 0.36;
    for (int i = 0; i < 4; ++i) u = p.x / farScale(u);
    const float e = farScale(u);
    c = rails(c, p, 0.22 - 0.9625 * e, e, u * e);
  }
  for (int k = 0; k < 4; ++k) {
    if (word(20 + k) >= 0.0) continue;
    const vec4 piece = carAt(p, k);
    c = mix(c, piece.rgb, piece.a * step(p.x, kFarPortal));
  }
  // The tunnel hill with its far mouth.
  const float hill = length((p - vec2(1.75, -0.55)) / vec2(0.95, 0.72)) - 1.0;
  if (hill < 0.0) {
    c = mix(vec3(0.35, 0.62, 0.28), vec3(0.5, 0.75, 0.35), smoothstep(-0.5, 0.7, p.y));
    const float mouth = box(p - vec2(kFarPortal + 0.03, -0.1), vec2(0.05, 0.09), 0.05);
    c = mix(c, vec3(0.12, 0.1, 0.08), fill(mouth, 0.005));
  }
  // The front track and the front cars, gone into the front mouth past its face.
  c = rails(c, p, -0.55, 0.8, p.x);
  for (int k = 0; k < 4; ++k) {
    if (word(20 + k) <= 0.0) continue;
    const vec4 piece = carAt(p, k);
    c = mix(c, piece.rgb, piece.a * step(p.x, kFrontPortal));
  }
  const float arch = box(p - vec2(kFrontPortal + 0.1, -0.35), vec2(0.1, 0.25), 0.1);
  const float stones = abs(arch) - 0.035;
  if (p.x > kFrontPortal - 0.05) {
    c = mix(c, vec3(0.1, 0.08, 0.07), fill(arch, 0.004) * step(kFrontPortal, p.x));
    c = mix(c, vec3(0.62, 0.6, 0.58) * (0.85 + 0.15 * sin(p.y * 60.0)), fill(stones, 0.004));
  }

  // Puffs of smoke, soft and fading.
  for (int i = 0; i < 6; ++i) {
    const float life = word(47 + 4 * i);
    const float radius = word(46 + 4 * i);
    if (life <= 0.0 || radius <= 0.0) continue;
    const float d = length(p - vec2(word(44 + 4 * i), word(45 + 4 * i))) / radius;
    c = mix(c, vec3(0.98), life * (1.0 - smoothstep(0.6, 1.0, d)) * 0.85);
  }

  const vec2 v = pictureCoordinate - 0.5;
  c *= 1.0 - 0.35 * dot(v, v);
  colour = vec4(c, 1.0);
}
