#version 460
// The marble wall: a wooden board screwed to a striped nursery wall, and on it the run: three little arched
// doors on the top rail, the rail down to the turn, the second rail to the junction and its trap flap, the
// trap chute's glass tube, the corkscrew winding twice round its post, the bottom rail and its drop, the
// seesaw on its red fulcrum and the two cups at its ends. Four glossy smiling marbles roll on it, squashing
// as they land; those on the corkscrew's far side pass behind its ribbon, those in a cup sit inside it. A row
// of little lamps along the board's top glows with the music. Scene units: x right, y up, 3.32 by 2.18 fitted.
layout(std430, set = 0, binding = 16) readonly buffer MarbleWall { float words[64]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kPi = 3.14159265;
const float kRadius = 0.088;
const vec2 kPivot = vec2(0.24, -0.67);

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
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}

float topRail(float x) { return 0.565 - 0.022058824 * (x + 1.52) + 0.0880214; }
float secondRail(float x) { return 0.19 + 0.029268295 * (x + 0.59) + 0.08803768; }
float bottomRail(float x) { return -0.27 - 0.03389827 * (x + 0.59) + 0.08805054; }

// Warm wood with a soft grain along x.
vec3 wood(vec2 p, float tone) {
  const float grain = 0.5 + 0.5 * sin(p.y * 160.0 + 6.0 * sin(p.x * 3.0 + p.y * 9.0));
  return mix(vec3(0.80, 0.58, 0.34), vec3(0.70, 0.47, 0.26), grain * 0.5) * tone;
}

vec3 wall(vec2 p, float aa) {
  vec3 c = mix(vec3(0.95, 0.88, 0.80), vec3(0.90, 0.82, 0.86), step(0.5, fract(p.x * 4.0)));
  c *= 0.96 + 0.04 * sin(p.y * 40.0);
  const float board = box(p, vec2(0.0, -0.12), vec2(1.62, 0.93), 0.06);
  c = mix(c, c * 0.7, 0.6 * fill(board - 0.03, 0.05));
  c = paint(c, wood(p, 1.05), board, aa);
  // Screws in the board's corners.
  const vec2 corner = vec2(1.52, 0.83);
  const vec2 q = abs(p - vec2(0.0, -0.12)) - corner;
  c = paint(c, vec3(0.75, 0.74, 0.70), length(q) - 0.025, aa);
  return c;
}

// The lamps along the board's top, glowing with the music.
vec3 lamps(vec3 c, vec2 p, float aa) {
  const float glow = max(word(8), word(9));
  const float cell = clamp(floor(p.x / 0.32 + 0.5), -4.0, 4.0);
  const vec2 at = vec2(cell * 0.32, 0.72);
  const vec3 tint = 0.55 + 0.45 * cos(cell * 1.7 + vec3(0.0, 2.1, 4.2));
  const float d = length(p - at);
  c += tint * glow * 0.6 * exp(-d * d / 0.006);
  c = paint(c, mix(tint * 0.55, vec3(1.0), glow * 0.6), d - 0.032, aa);
  return c;
}

float rails(vec2 p) {
  const float wood = 0.028;
  float d = segment(p, vec2(-1.48, topRail(-1.48) - kRadius - wood), vec2(1.22, topRail(1.22) - kRadius - wood), wood);
  // The turn's outer guard and the second rail (with a gap where the trap flap hangs).
  d = min(d, segment(p, vec2(1.44, topRail(1.2) + 0.04), vec2(1.46, secondRail(1.34) - kRadius - wood), wood));
  d = min(d, segment(p, vec2(1.44, secondRail(1.44) - kRadius - wood), vec2(0.6, secondRail(0.6) - kRadius - wood), wood));
  d = min(d, segment(p, vec2(0.4, secondRail(0.4) - kRadius - wood), vec2(-0.6, secondRail(-0.6) - kRadius - wood), wood));
  d = min(d, segment(p, vec2(-0.62, bottomRail(-0.62) - kRadius - wood), vec2(0.02, bottomRail(0.02) - kRadius - wood), wood));
  // The drop's back wall beside x = 0.13.
  d = min(d, segment(p, vec2(0.25, bottomRail(0.0) + 0.02), vec2(0.25, -0.42), wood * 0.8));
  return d;
}

vec3 trap(vec3 c, vec2 p, float aa) {
  const vec2 hinge = vec2(0.59, secondRail(0.59) - kRadius - 0.028);
  const vec2 q = rotation(word(6)) * (p - hinge);
  c = paint(c, vec3(0.90, 0.30, 0.28), box(q, vec2(-0.095, 0.0), vec2(0.095, 0.024), 0.012), aa);
  return paint(c, vec3(0.98, 0.85, 0.3), length(p - hinge) - 0.018, aa);
}

// A glass tube from `top` down to `bottom` at x, drawn over what is inside it.
vec3 tube(vec3 c, vec2 p, float x, float top, float bottom, float aa) {
  const float inside = box(p, vec2(x, 0.5 * (top + bottom)), vec2(kRadius + 0.02, 0.5 * (top - bottom)), 0.0);
  c = mix(c, mix(c, vec3(0.85, 0.95, 1.0), 0.25), fill(inside, aa));
  c = paint(c, vec3(0.65, 0.80, 0.92), abs(inside) - 0.006, aa);
  return mix(c, vec3(1.0), 0.35 * fill(abs(p.x - x + 0.06) - 0.008, aa) * fill(inside, aa));
}

// The corkscrew's ribbon at the turn angle that passes over x: front (sin > 0) or back.
vec3 corkscrew(vec3 c, vec2 p, bool front, float aa) {
  const float u = (p.x + 0.86) / 0.27;
  if (abs(u) > 1.12 || p.y > 0.45 || p.y < -0.4) return c;
  const float base = acos(clamp(u, -1.0, 1.0));
  for (int k = 0; k < 4; ++k) {
    const float theta = (k % 2 == 0 ? base : 2.0 * kPi - base) + 2.0 * kPi * float(k / 2);
    if (theta > 4.0 * kPi || (sin(theta) > 0.0) != front) continue;
    const float y = 0.278 - 0.23 * theta / (2.0 * kPi) - 0.081 * sin(theta) - kRadius - 0.015;
    const float edge = abs(p.y - y) - 0.02 * (0.4 + 0.6 * sqrt(max(1.0 - u * u, 0.0)));
    const float shade = front ? 1.0 : 0.7;
    c = paint(c, vec3(0.30, 0.62, 0.90) * shade, max(edge, abs(u) - 1.0), aa);
  }
  return c;
}

vec3 seesaw(vec3 c, vec2 p, float aa) {
  const float fulcrum = max(abs(p.x - kPivot.x) * 1.6 + (p.y - kPivot.y), -(p.y + 0.93));
  c = paint(c, vec3(0.88, 0.28, 0.30), max(fulcrum, p.y - kPivot.y + 0.02), aa);
  const vec2 q = rotation(word(7)) * (p - kPivot);
  const float board = box(q, vec2(0.0, 0.01), vec2(0.64, 0.026), 0.015);
  c = mix(c, c * 0.6, 0.6 * fill(board - 0.015, 0.03));
  const vec3 plank = mix(vec3(0.30, 0.55, 0.90), vec3(1.0, 0.85, 0.30), step(0.5, fract(q.x * 5.0)));
  c = paint(c, plank, board, aa);
  return paint(c, vec3(0.98, 0.85, 0.3), length(p - kPivot) - 0.02, aa);
}

// A cup at x, rocking with its wobble; `front` draws only its lip over a marble inside.
vec3 cup(vec3 c, vec2 p, float x, float wobble, float level, bool front, float aa) {
  const vec2 q = rotation(wobble) * (p - vec2(x, -0.86));
  // A bowl: a disc cut off at its rim, its inside darker, the front half of its wall over a marble inside.
  const float bowl = max(length(q - vec2(0.0, 0.06)) - 0.15, q.y - 0.1);
  const float inside = max(length(q - vec2(0.0, 0.06)) - 0.12, q.y - 0.1);
  const vec3 tint = x < 0.0 ? vec3(0.40, 0.75, 0.55) : vec3(0.95, 0.60, 0.30);
  if (!front) return paint(paint(c, tint, bowl, aa), tint * 0.55, inside, aa);
  c = paint(c, tint, max(bowl, q.y), aa);
  c = paint(c, tint * 1.2, max(abs(q.y - 0.004) - 0.004, bowl), aa);
  c = paint(c, tint * 0.8, box(q, vec2(0.0, -0.11), vec2(0.06, 0.02), 0.01), aa);
  // A little burst of stars as it catches a marble.
  const float burst = 1.0 - level;
  const vec2 r = q - vec2(0.0, 0.08);
  const float spark = fract(atan(r.y, r.x) * 7.0 / kPi);
  const float ring = max(abs(length(r) - 0.1 - 0.15 * level) - 0.012, abs(spark - 0.5) - 0.2);
  return mix(c, vec3(1.0, 0.95, 0.6), burst * fill(ring, aa) * step(0.0, q.y - 0.06));
}

vec3 marble(vec3 c, vec2 p, int i, float aa) {
  const int at = 16 + 12 * i;
  const vec2 centre = vec2(word(at), word(at + 1));
  const float squash = word(at + 3);
  vec2 q = (p - centre) / vec2(1.0 + squash, 1.0 - squash);
  if (length(q) > kRadius * 1.6) return c;
  const vec3 tints[4] = vec3[](vec3(0.95, 0.30, 0.32), vec3(1.0, 0.78, 0.22), vec3(0.30, 0.55, 0.98),
                               vec3(0.70, 0.45, 0.95));
  const float lit = clamp(1.0 - length(q - vec2(-0.35, 0.45) * kRadius) / (1.5 * kRadius), 0.0, 1.0);
  c = mix(c, c * 0.6, 0.5 * fill(length(p - centre - vec2(0.015, -0.02)) - kRadius, 0.02));
  c = paint(c, tints[i] * (0.65 + 0.45 * lit) + vec3(0.35) * pow(lit, 8.0), length(q) - kRadius, aa);
  // The face looks the way it rolls and bobs as it goes.
  const vec2 f = (q - vec2(0.35 * word(at + 5) * kRadius, word(at + 4) * kRadius)) / kRadius;
  const vec3 ink = vec3(0.15, 0.10, 0.12);
  const vec2 e = vec2(abs(f.x) - 0.3, f.y - 0.12);
  c = paint(c, ink, length(e / vec2(1.0, 1.4)) - 0.1, aa / kRadius);
  c = paint(c, vec3(1.0), length(e - vec2(0.03, 0.05)) - 0.035, aa / kRadius);
  c = paint(c, ink, abs(length(f - vec2(0.0, 0.02)) - 0.34) - 0.05 + step(-0.14, f.y), aa / kRadius);
  return paint(c, vec3(1.0, 0.55, 0.6), min(length(f - vec2(-0.5, -0.15)), length(f - vec2(0.5, -0.15))) - 0.1,
               aa / kRadius);
}

vec3 door(vec3 c, vec2 p, float d, float aa) {
  const float x = 0.3 * d - 1.3;
  const float base = topRail(x) - kRadius;
  const vec2 q = p - vec2(x, base);
  const float arch = min(box(q, vec2(0.0, 0.09), vec2(0.12, 0.09), 0.0), length(q - vec2(0.0, 0.18)) - 0.12);
  const vec3 tint = 0.6 + 0.35 * cos(d * 2.0 + vec3(0.0, 2.0, 4.0));
  c = paint(c, tint, arch - 0.03, aa);
  c = paint(c, vec3(0.25, 0.17, 0.12), arch, aa);
  return paint(c, tint * 0.8, box(q, vec2(0.0, 0.33), vec2(0.13, 0.015), 0.01), aa);
}

void main() {
  const float pixel = max(word(2), 1e-5);
  const vec2 size = vec2(max(word(4), 1.0), max(word(5), 1.0));
  const vec2 p = (vec2(pictureCoordinate.x, 1.0 - pictureCoordinate.y) - 0.5) * size * pixel + vec2(0.0, -0.1);
  const float aa = pixel;
  vec3 c = wall(p, aa);
  c = lamps(c, p, aa);
  for (int d = 0; d < 3; ++d) c = door(c, p, float(d), aa);
  c = paint(c, vec3(0.6, 0.6, 0.62), segment(p, vec2(-0.86, 0.33), vec2(-0.86, -0.33), 0.03), aa);
  c = corkscrew(c, p, false, aa);
  c = cup(c, p, -0.56, word(10), word(12), false, aa);
  c = cup(c, p, 1.04, word(11), word(13), false, aa);
  for (int i = 0; i < 4; ++i) {
    if (word(18 + 12 * i) < 1.5) c = marble(c, p, i, aa);
  }
  c = corkscrew(c, p, true, aa);
  const float rail = rails(p);
  c = mix(c, c * 0.6, 0.6 * fill(rails(p + vec2(-0.02, 0.025)), 0.02));
  c = paint(c, vec3(0.50, 0.22, 0.16), rail, aa);
  c = paint(c, vec3(0.70, 0.36, 0.24), rail + 0.012, aa);
  c = seesaw(c, p, aa);
  for (int i = 0; i < 4; ++i) {
    if (word(18 + 12 * i) > 1.5) c = marble(c, p, i, aa);
  }
  c = trap(c, p, aa);
  c = tube(c, p, 0.5, 0.2, -0.5, aa);
  c = tube(c, p, 0.13, -0.25, -0.5, aa);
  c = cup(c, p, -0.56, word(10), word(12), true, aa);
  c = cup(c, p, 1.04, word(11), word(13), true, aa);
  const float hush = 0.75 + 0.25 * word(3);
  const vec2 v = pictureCoordinate - 0.5;
  c *= hush * (1.0 - 0.35 * dot(v, v));
  colour = vec4(pow(c, vec3(2.2)), 1.0);
}
