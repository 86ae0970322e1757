#version 460
#extension GL_GOOGLE_include_directive : require
// A playroom: a papered wall with a bunting garland that waves with the beat, a framed picture (the user's, or
// one of nine friends) that turns over to the next, a wooden floor with a paddling pool where rubber ducks bob,
// and a shelf on the right. On the floor the red ladder engine with its operator, its driver, a siren dome
// that glows with the music and a bell that swings after each press; its ladder rises from the back and its
// hose throws drops that splash into rings. On the shelf the yellow pumper drives between its stops, raises
// its own ladder for a firefighter to climb, waves from its cab and sprays from its nozzle. Puffs rise from
// the engine; silence dims the room. Scene units: x across, y up, the floor's water line at -0.765.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer FireEngines { float words[676]; } block;
layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D incomingPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 scenePoint;
layout(location = 0) out vec4 colour;

const float kPi = 3.14159265;
const vec2 kFrame = vec2(-0.5, 0.5);
const vec2 kFrameHalf = vec2(0.3, 0.22);
const vec3 kDrop = vec3(0.55, 0.80, 1.0);

float word(int i) { return block.words[i]; }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
vec3 paint(vec3 c, vec3 p, float d, float aa) { return mix(c, p, fill(d, aa)); }
mat2 rotation(float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)); }
float box(vec2 q, vec2 c, vec2 h, float r) {
  const vec2 d = abs(q - c) - h + r;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
}
float segment(vec2 q, vec2 a, vec2 b, float r) {
  const vec2 pa = q - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / max(dot(ba, ba), 1e-9), 0.0, 1.0)) - r;
}
float ellipse(vec2 q, vec2 c, vec2 r) { return (length((q - c) / r) - 1.0) * min(r.x, r.y); }

// The two trucks' frames, inverted: a picture point into the ladder engine's or the pumper's local units.
vec2 engineLocal(vec2 p) {
  const float s = word(4) / 1.15;
  return vec2((p.x + 0.62) / (1.15 * (1.0 - 1.2 * s)), ((p.y + 0.74) / 1.15 - 0.1) / (1.0 + 3.1 * s) + 0.1);
}
vec2 pumperLocal(vec2 p) {
  const float s = word(11) / 0.9;
  const float t = word(10);
  const vec2 q = vec2(-(p.x - word(8)) / (0.9 * (1.0 - 1.2 * s)), ((p.y + 0.4) / 0.9 - 0.1) / (1.0 + 3.1 * s));
  return rotation(-t) * q + vec2(0.0, 0.1);
}

vec3 room(vec2 p, float aa) {
  vec3 c = mix(vec3(0.80, 0.88, 0.96), vec3(0.72, 0.82, 0.94), smoothstep(-0.8, 1.0, p.y));
  const vec2 cell = fract(p * 4.0) - 0.5;
  c = mix(c, vec3(0.95, 0.97, 1.0), 0.5 * fill(length(cell) - 0.05, 0.02));
  // Bunting across the top, its eight points moved by the beat wave.
  const float span = word(64) * 2.0;
  const float u = clamp((p.x + word(64)) / span * 7.0, 0.0, 6.999);
  const int k = int(u);
  const float sag = 0.9 - 0.05 * sin(kPi * fract(u)) + mix(word(44 + k), word(45 + min(k + 1, 7)), fract(u)) * 3.0;
  c = paint(c, vec3(0.45, 0.35, 0.3), abs(p.y - sag) - 0.004, aa);
  const float flag = max(abs(fract(u * 2.0) - 0.5) * 0.24 - (sag - p.y) * 0.6, p.y - sag);
  const vec3 flagTint = 0.6 + 0.4 * cos(floor(u * 2.0) * 1.9 + vec3(0.0, 2.0, 4.0));
  c = paint(c, flagTint, max(flag, sag - 0.13 - p.y), aa);
  // The floor, its boards and a skirting board.
  if (p.y < -0.7) {
    vec3 floorTint = mix(vec3(0.78, 0.58, 0.38), vec3(0.70, 0.50, 0.32), step(0.5, fract(p.y * 9.0)));
    floorTint *= 0.92 + 0.08 * sin(p.x * 40.0 + floor(p.y * 9.0) * 3.0);
    c = paint(c, floorTint, p.y + 0.72, aa);
  }
  return paint(c, vec3(0.96, 0.96, 0.94), abs(p.y + 0.7) - 0.02, aa);
}

// The shelf the pumper drives on.
vec3 shelf(vec3 c, vec2 p, float aa) {
  const float board = box(p, vec2(word(64) * 0.5 + 0.6, -0.43), vec2(word(64) * 0.5 + 0.4, 0.03), 0.01);
  c = mix(c, c * 0.7, 0.5 * fill(board + 0.01 - 0.03, 0.04));
  return paint(c, vec3(0.82, 0.62, 0.42), board, aa);
}

// One of the nine friends, a round animal face: its colour, ears and nose by number.
vec3 friendFace(vec2 uv, float n) {
  const vec3 tint = 0.55 + 0.4 * cos(n * 2.4 + vec3(0.0, 2.0, 4.0));
  vec3 c = mix(vec3(0.98, 0.94, 0.85), vec3(0.92, 0.86, 0.78), uv.y);
  const vec2 q = (uv - vec2(0.5, 0.45)) * vec2(1.36, 1.0);
  const float ears = mod(n, 3.0) < 1.0 ? min(length(q - vec2(-0.22, 0.24)), length(q - vec2(0.22, 0.24))) - 0.1
                                       : max(abs(q.x) - 0.22, 0.0) + abs(q.y - 0.3) - 0.1;
  c = paint(c, tint * 0.85, ears, 0.01);
  c = paint(c, tint, length(q) - 0.26, 0.01);
  c = paint(c, vec3(0.15), min(length(q - vec2(-0.09, 0.05)), length(q - vec2(0.09, 0.05))) - 0.03, 0.01);
  c = paint(c, vec3(0.3, 0.15, 0.15), length(q - vec2(0.0, -0.04)) - 0.035 - 0.01 * mod(n, 2.0), 0.01);
  return paint(c, vec3(0.3, 0.15, 0.15), abs(length(q - vec2(0.0, -0.06)) - 0.08) - 0.01 + step(-0.07, q.y), 0.01);
}

vec2 covering(vec2 uv, float pictureAspect) {
  const float frameAspect = kFrameHalf.x / kFrameHalf.y;
  const vec2 scale = frameAspect > pictureAspect ? vec2(1.0, pictureAspect / frameAspect)
                                                 : vec2(frameAspect / pictureAspect, 1.0);
  return (uv - 0.5) * scale + 0.5;
}

vec3 framedPicture(vec3 c, vec2 p, float aa) {
  if (any(greaterThan(abs(p - kFrame), kFrameHalf + 0.1))) return c;
  // A change turns the picture over about its upright axis, the incoming one on its back.
  const float turn = word(3);
  const float shown = abs(cos(kPi * turn));
  const vec2 extent = vec2(kFrameHalf.x * max(shown, 0.02), kFrameHalf.y);
  const float frame = box(p, kFrame, extent + 0.03, 0.015);
  c = mix(c, c * 0.7, 0.5 * fill(box(p - vec2(0.012, -0.015), kFrame, extent + 0.03, 0.015), 0.02));
  c = paint(c, vec3(0.86, 0.30, 0.26), frame, aa);
  vec2 uv = (p - kFrame) / (2.0 * extent) + 0.5;
  vec3 inside;
  if (word(2) > 0.5) {
    const bool back = turn > 0.5;
    const vec2 spot = chosenPictureSpot(vec2(back ? 1.0 - uv.x : uv.x, 1.0 - uv.y));
    inside = back ? texture(sampler2D(incomingPicture, pictureLinear), covering(spot, word(25))).rgb
                  : texture(sampler2D(currentPicture, pictureLinear), covering(spot, word(24))).rgb;
    inside = pow(inside, vec3(1.0 / 2.2));
  } else {
    inside = mix(friendFace(uv, word(60)), friendFace(uv, word(61)), smoothstep(0.0, 1.0, word(62)));
  }
  return paint(c, inside, box(p, kFrame, extent, 0.005), aa);
}

vec3 pool(vec3 c, vec2 p, float aa) {
  const float rim = ellipse(p, vec2(0.62, -0.8), vec2(0.46, 0.15));
  c = paint(c, vec3(0.95, 0.45, 0.55), rim, aa);
  const float water = ellipse(p, vec2(0.62, -0.79), vec2(0.41, 0.11));
  const vec3 tint = mix(vec3(0.35, 0.65, 0.92), vec3(0.55, 0.82, 0.98), smoothstep(-0.9, -0.7, p.y));
  return paint(c, tint, water, aa);
}

vec3 duck(vec3 c, vec2 p, int i, float aa) {
  const float weights[3] = float[](1.0, 0.72, 0.66);
  const vec2 offsets[3] = vec2[](vec2(0.1, -0.005), vec2(-0.17, 0.01), vec2(0.27, -0.022));
  const float a = clamp(word(32 + i), 0.0, 1.15) * weights[i];
  if (a < 0.04) return c;
  const vec2 o = vec2(0.62, -0.79 + word(20) * (i == 0 ? 1.0 : 0.7)) + offsets[i];
  const vec2 q = rotation(-(i == 1 ? -word(21) : word(21))) * (p - o) / a;
  if (length(q) > 0.25) return c;
  const float local = aa / a;
  const vec3 yellow = vec3(1.0, 0.85, 0.2);
  float body = min(ellipse(q, vec2(0.0, 0.034), vec2(0.085, 0.046)), segment(q, vec2(0.062, 0.027), vec2(0.103, 0.087), 0.024));
  c = paint(c, yellow * 0.8, body - 0.006, local);
  c = paint(c, yellow, body, local);
  c = paint(c, yellow, length(q - vec2(-0.05, 0.098)) - 0.04, local);
  c = paint(c, vec3(1.0, 0.5, 0.1), box(q, vec2(-0.098, 0.088), vec2(0.024, 0.01), 0.008), local);
  return paint(c, vec3(0.1), length(q - vec2(-0.06, 0.11)) - 0.008, local);
}

// A little figure with a helmet: feet at the base, head at 0.2 up, in the units of its truck.
vec3 figure(vec3 c, vec2 q, vec2 base, vec2 handA, vec2 handC, vec3 coat, float aa) {
  const vec2 b = q - base;
  if (length(b - vec2(0.0, 0.15)) > 0.35) return c;
  c = paint(c, vec3(0.2, 0.2, 0.3), min(segment(b, vec2(-0.03, 0.0), vec2(-0.02, 0.07), 0.02),
                                         segment(b, vec2(0.03, 0.0), vec2(0.02, 0.07), 0.02)), aa);
  c = paint(c, coat, segment(b, vec2(0.0, 0.06), vec2(0.0, 0.1), 0.055), aa);
  c = paint(c, coat * 0.85, min(segment(q, base + vec2(-0.05, 0.115), handA, 0.018),
                                segment(q, base + vec2(0.05, 0.115), handC, 0.018)), aa);
  c = paint(c, vec3(1.0, 0.82, 0.7), min(length(q - handA), length(q - handC)) - 0.018, aa);
  c = paint(c, vec3(1.0, 0.84, 0.72), length(b - vec2(0.0, 0.2)) - 0.07, aa);
  const float eyes = min(length(b - vec2(-0.025 + 0.01 * word(16), 0.21 + 0.01 * word(17))),
                         length(b - vec2(0.025 + 0.01 * word(16), 0.21 + 0.01 * word(17)))) - 0.01;
  c = paint(c, vec3(0.1), word(7) > 0.6 ? abs(b.y - 0.205) - 0.004 + step(0.04, abs(b.x)) : eyes, aa);
  c = paint(c, vec3(0.9, 0.15, 0.12), max(length(b - vec2(0.0, 0.23)) - 0.075, 0.235 - b.y), aa);
  return paint(c, vec3(0.9, 0.15, 0.12), segment(b, vec2(-0.1, 0.24), vec2(0.1, 0.24), 0.012), aa);
}

vec3 ladderEngine(vec3 c, vec2 p, float aa) {
  const vec2 q = engineLocal(p);
  if (q.x < -0.6 || q.x > 0.75 || q.y < -0.1 || q.y > 0.65) return c;
  const float a = aa / 1.15;
  const vec3 red = vec3(0.88, 0.16, 0.14);
  c = paint(c, vec3(0.25), box(q, vec2(0.0, 0.085), vec2(0.449, 0.033), 0.025), a);
  c = paint(c, red, box(q, vec2(-0.12, 0.205), vec2(0.329, 0.109), 0.059), a);
  c = paint(c, red * 1.08, box(q, vec2(0.3, 0.245), vec2(0.159, 0.149), 0.089), a);
  c = paint(c, vec3(0.75, 0.9, 1.0), box(q, vec2(0.34, 0.3), vec2(0.07, 0.06), 0.03), a);
  c = paint(c, vec3(1.0, 0.95, 0.7), length(q - vec2(0.455, 0.115)) - 0.035, a);
  // The siren dome glows with the music's middle.
  const float glow = word(6);
  c += vec3(0.2, 0.5, 1.0) * glow * 0.6 * exp(-160.0 * dot(q - vec2(0.19, 0.4), q - vec2(0.19, 0.4)));
  c = paint(c, mix(vec3(0.3, 0.45, 0.9), vec3(0.6, 0.85, 1.0), glow), max(length(q - vec2(0.19, 0.4)) - 0.06, 0.37 - q.y), a);
  c = paint(c, vec3(0.7, 0.7, 0.72), segment(q, vec2(0.4, 0.385), vec2(0.53, 0.445), 0.017), a);
  c = paint(c, vec3(0.7, 0.7, 0.72), segment(q, vec2(0.33, 0.385), vec2(0.33, 0.43), 0.017), a);
  // The bell hangs from the rail and swings.
  const float swing = word(5);
  const vec2 bell = vec2(0.53 + 0.0655 * sin(swing), 0.445 - 0.0655 * cos(swing));
  c = paint(c, vec3(0.5), segment(q, vec2(0.53, 0.445), bell, 0.006), a);
  c = paint(c, vec3(1.0, 0.8, 0.2), max(length(q - bell) - 0.045, (rotation(-swing) * (q - bell)).y - 0.02), a);
  c = paint(c, vec3(0.3, 0.3, 0.32), box(q, vec2(-0.22, 0.36), vec2(0.085, 0.07), 0.04), a);
  for (int w = 0; w < 2; ++w) {
    const vec2 at = vec2(w == 0 ? -0.27 : 0.25, 0.09);
    c = paint(c, vec3(0.15), length(q - at) - 0.099, a);
    c = paint(c, vec3(0.8), length(q - at) - 0.04, a);
  }
  const float sway = clamp(word(5), -0.75, 0.75);
  const float arm = 0.95 + 0.45 * sway;
  c = figure(c, q, vec2(-0.42, 0.32), vec2(-0.498, 0.365), vec2(-0.37 + 0.072 * cos(arm), 0.435 + 0.072 * sin(arm)),
             vec3(0.25, 0.35, 0.75), a);
  c = paint(c, vec3(1.0, 0.84, 0.72), length(q - vec2(0.31, 0.272)) - 0.036, a);
  return paint(c, vec3(0.9, 0.15, 0.12), max(length(q - vec2(0.31, 0.292)) - 0.04, 0.29 - q.y), a);
}

vec3 ladder(vec3 c, vec2 p, float aa) {
  const vec2 pivot = vec2(word(12), word(13));
  const float e = word(14), len = word(15);
  const vec2 d = vec2(cos(e), sin(e));
  const vec2 q = vec2(dot(p - pivot, d), dot(p - pivot, vec2(-d.y, d.x)));
  if (q.x < -0.08 || q.x > len + 0.15 || abs(q.y) > 0.1) return c;
  const vec3 silver = vec3(0.82, 0.84, 0.88);
  // The lower section and the fly section, each two rails with rungs.
  for (int s = 0; s < 2; ++s) {
    const float from = s == 0 ? -0.01 : 0.4585;
    const float to = s == 0 ? 0.677 : len + 0.0084;
    const float width = s == 0 ? 0.05 : 0.038;
    if (to <= from) continue;
    const float rails = max(abs(abs(q.y) - width) - 0.011, max(from - q.x, q.x - to));
    const float rungs = max(abs(fract(q.x / 0.07) - 0.5) * 0.07 - 0.006, max(abs(q.y) - width, max(from - q.x, q.x - to)));
    c = paint(c, silver * (s == 0 ? 0.9 : 1.0), min(rails, rungs), aa);
  }
  c = paint(c, vec3(0.3), length(p - pivot) - 0.037, aa);
  c = paint(c, vec3(0.95, 0.75, 0.2), box(q, vec2(len + 0.028, 0.0), vec2(0.026, 0.005), 0.02), aa);
  return paint(c, vec3(0.4), box(q, vec2(len + 0.094, 0.0), vec2(0.003, 0.017), 0.012), aa);
}

vec3 pumper(vec3 c, vec2 p, float aa) {
  const vec2 q = pumperLocal(p);
  if (q.x < -0.45 || q.x > 0.75 || q.y < -0.1 || q.y > 1.05) return c;
  const float a = aa / 0.9;
  const vec3 yellow = vec3(1.0, 0.78, 0.18);
  // Its own ladder, raised from the back for the firefighter.
  const float phi = word(36);
  if (phi >= 0.02) {
    const vec2 u = vec2(-cos(phi), sin(phi));
    const vec2 r = vec2(dot(q - vec2(0.11, 0.352), u), dot(q - vec2(0.11, 0.352), vec2(-u.y, u.x)));
    const float w = 0.033 + 0.0325 * word(37);
    const float rails = max(abs(abs(r.y) - w) - 0.01, abs(r.x - 0.26) - 0.27);
    const float rungs = max(abs(fract(r.x / 0.09) - 0.5) * 0.09 - 0.007, max(abs(r.y) - w, abs(r.x - 0.26) - 0.27));
    c = paint(c, vec3(0.85), min(rails, rungs), a);
  }
  c = paint(c, yellow, box(q, vec2(-0.02, 0.2), vec2(0.3, 0.12), 0.06), a);
  c = paint(c, yellow * 1.05, box(q, vec2(0.3, 0.26), vec2(0.14, 0.15), 0.08), a);
  c = paint(c, vec3(0.75, 0.9, 1.0), box(q, vec2(0.33, 0.3), vec2(0.07, 0.06), 0.03), a);
  c = paint(c, vec3(0.9, 0.6, 0.1), box(q, vec2(-0.02, 0.2), vec2(0.24, 0.025), 0.02), a);
  // The nozzle on its side turns up to spray in its act.
  const float g = word(54);
  c = paint(c, vec3(0.5), segment(q, vec2(0.06, 0.2), vec2(0.06, 0.2) + 0.085 * vec2(cos(g), sin(g)) * vec2(-1.0, 1.0), 0.016), a);
  for (int w = 0; w < 2; ++w) {
    const vec2 at = vec2(w == 0 ? -0.2 : 0.25, 0.09);
    c = paint(c, vec3(0.15), length(q - at) - 0.09, a);
    c = paint(c, vec3(0.8), length(q - at) - 0.035, a);
  }
  // The driver leans out and waves.
  const float e = word(52);
  const vec2 head = vec2(0.31 + 0.04 * e, 0.272 + 0.04 * e);
  if (e > 0.0) {
    const vec2 shoulder = head + vec2(0.03, -0.025);
    const vec2 hand = shoulder + 0.105 * e * vec2(cos(word(53) + 1.25), sin(word(53) + 1.25));
    c = paint(c, vec3(0.25, 0.5, 0.3), segment(q, shoulder, hand, 0.013 * e + 0.002), a);
    c = paint(c, vec3(1.0, 0.82, 0.7), length(q - hand) - 0.016 * e, a);
  }
  c = paint(c, vec3(1.0, 0.84, 0.72), length(q - head) - 0.036, a);
  c = paint(c, vec3(0.9, 0.15, 0.12), max(length(q - head - vec2(0.0, 0.02)) - 0.04, head.y + 0.018 - q.y), a);
  // The firefighter comes out and climbs.
  const float emerged = word(39);
  if (emerged > 0.0) {
    const float climb = max(0.0, word(38));
    const float along = 0.09 * climb - 0.025;
    const float f = fract(climb);
    const float side = mod(floor(climb), 2.0) < 0.5 ? 1.0 : -1.0;
    const vec2 base = vec2(0.11 - along * cos(phi) + side * 0.01 * sin(kPi * f),
                           0.352 + along * sin(phi) - 0.017 - 0.36 * (1.0 - emerged));
    const vec2 rest = base + vec2(0.058, 0.185 + side * (f - 0.5) * 0.02);
    const vec2 reach = base + vec2(0.05 + 0.085 * cos(word(40) + 0.7), 0.115 + 0.085 * sin(word(40) + 0.7));
    c = figure(c, q, base, base + vec2(-0.058, 0.185 - side * (f - 0.5) * 0.02),
               rest + clamp(word(41), 0.0, 1.0) * (reach - rest), vec3(0.95, 0.55, 0.15), a);
  }
  return c;
}

// The hose's drops, looked at only inside their box. They fly behind the shelf and both trucks, so the stream
// passes behind the pumper wherever it stands rather than through its body, wheels and shelf.
vec3 hoseDrops(vec3 c, vec2 p, float aa) {
  if (p.x < word(28) || p.x > word(30) || p.y < word(29) || p.y > word(31)) return c;
  for (int i = 0; i < 96; ++i) {
    const vec3 d = vec3(word(132 + 4 * i), word(133 + 4 * i), word(134 + 4 * i));
    if (d.z <= 0.0) continue;
    c = paint(c, kDrop, length(p - d.xy) - d.z, aa);
  }
  return c;
}

// The splash rings and the pumper's own spray, in front of everything but the puffs, each inside its box.
vec3 splashes(vec3 c, vec2 p, float aa) {
  if (p.x >= word(28) && p.x <= word(30) && p.y >= word(29) && p.y <= word(31)) {
    for (int i = 0; i < 16; ++i) {
      const vec4 r = vec4(word(612 + 4 * i), word(613 + 4 * i), word(614 + 4 * i), word(615 + 4 * i));
      if (r.w <= 0.0) continue;
      c = mix(c, vec3(0.9, 0.97, 1.0), r.w * fill(abs(ellipse(p, r.xy, vec2(r.z, 0.34 * r.z))) - 0.004, aa));
    }
  }
  if (p.x >= word(56) && p.x <= word(58) && p.y >= word(57) && p.y <= word(59)) {
    for (int i = 0; i < 24; ++i) {
      const vec3 d = vec3(word(516 + 4 * i), word(517 + 4 * i), word(518 + 4 * i));
      if (d.z <= 0.0) continue;
      c = paint(c, kDrop, length(p - d.xy) - d.z, aa);
    }
  }
  return c;
}

vec3 puffs(vec3 c, vec2 p) {
  for (int i = 0; i < 16; ++i) {
    const vec4 f = vec4(word(68 + 4 * i), word(69 + 4 * i), word(70 + 4 * i), word(71 + 4 * i));
    if (f.w <= 0.0) continue;
    const float d = length(p - f.xy);
    c = mix(c, vec3(1.0), 0.8 * f.w * (1.0 - smoothstep(f.z * 0.6, f.z * 1.1, d)));
  }
  return c;
}

void main() {
  const vec2 p = scenePoint;
  const float aa = max(word(1), 1e-4);
  vec3 c = room(p, aa);
  c = framedPicture(c, p, aa);
  c = pool(c, p, aa);
  c = hoseDrops(c, p, aa);
  for (int i = 1; i < 3; ++i) c = duck(c, p, i, aa);
  c = duck(c, p, 0, aa);
  c = shelf(c, p, aa);
  c = ladder(c, p, aa);
  c = ladderEngine(c, p, aa);
  c = pumper(c, p, aa);
  c = splashes(c, p, aa);
  c = puffs(c, p);
  c *= 1.0 - 0.35 * clamp(word(7), 0.0, 1.0);
  colour = vec4(pow(c, vec3(2.2)), 1.0);
}
