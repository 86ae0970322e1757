#version 460
// The little xylophone on a playroom rug: a wooden board with two rails, eight rounded bars in soft rainbow
// colours from the longest on the left, each fixed by two silver pins, and two mallets with round wooden heads,
// green on the left and orange on the right. A struck bar shivers and glows; little notes in its colour float
// up and fade; the whole board hops on the beat.
layout(std430, set = 0, binding = 16) readonly buffer Xylophone { float words[168]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

float word(int i) { return block.words[i]; }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
float box(vec2 p, vec2 extent, float r) {
  const vec2 q = abs(p) - extent + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float segment(vec2 p, vec2 a, vec2 b) {
  const vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}

const float kBarWidth = 0.17;

float barTop(int i) { return 0.5 * word(12 + 4 * i) - 0.28; }
float barBottom(int i) { return barTop(i) - 0.8 * word(12 + 4 * i); }
vec3 barPaint(int i) { return vec3(word(44 + 4 * i), word(45 + 4 * i), word(46 + 4 * i)); }

vec3 room(vec2 p, float playing) {
  vec3 wall = mix(vec3(0.93, 0.88, 0.80), vec3(0.80, 0.88, 0.95), smoothstep(-0.2, 0.9, p.y));
  wall *= 0.96 + 0.04 * step(0.5, fract(p.x * 3.0 + 0.25));
  if (p.y < -0.55) {
    // A round rug of rings on the floor.
    const vec2 q = (p - vec2(-0.44, -0.8)) / vec2(1.5, 0.35);
    const float r = length(q);
    vec3 floorColour = vec3(0.70, 0.52, 0.34) * (0.9 + 0.1 * sin(p.x * 40.0));
    const vec3 rug = mod(floor(r * 7.0), 2.0) < 1.0 ? vec3(0.98, 0.82, 0.55) : vec3(0.55, 0.78, 0.80);
    wall = mix(floorColour, rug, fill(r - 1.0, 0.02));
  }
  return wall * (0.85 + 0.15 * playing);
}

// A floating note: a round head and a stem with a flag, turned by `tilt`.
float noteShape(vec2 p, vec2 at, float size, float tilt) {
  const float c = cos(tilt), s = sin(tilt);
  const vec2 q = mat2(c, -s, s, c) * (p - at) / size;
  const float head = length((q - vec2(-0.15, -0.35)) / vec2(0.32, 0.24)) - 1.0;
  const float stem = max(abs(q.x - 0.14) - 0.06, abs(q.y - 0.15) - 0.5);
  const float flag = segment(q, vec2(0.14, 0.62), vec2(0.45, 0.25)) - 0.07;
  return min(min(head * 0.25, stem), flag);
}

void main() {
  const float aspect = word(0);
  const float fit = word(2);
  const float playing = word(3);
  vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * aspect, 1.0 - pictureCoordinate.y * 2.0) * 0.8 / fit;
  p += vec2(-0.44, -0.02);
  const float aa = 1.6 / (word(1) * fit);
  vec3 c = room(p, playing);

  // The board hops on the beat and squashes as it lands.
  const float hop = 0.07 * word(100);
  const float squash = 1.0 + 0.06 * (word(101) - 1.3);
  const vec2 b = vec2(p.x, (p.y + 0.62 - hop) / squash - 0.62);
  c *= 1.0 - 0.35 * fill(length((p - vec2(-0.44, -0.66)) / vec2(1.05 - 0.15 * word(100), 0.09)) - 1.0, 0.1);

  // Two wooden rails under the bars, narrowing to the right as the bars grow shorter.
  const float left = -1.19 - 0.16, right = -1.19 + 7.0 * 0.215 + 0.16;
  const float t = clamp((b.x - left) / (right - left), 0.0, 1.0);
  const float upper = mix(barTop(0) - 0.1, barTop(7) - 0.08, t);
  const float lower = mix(barBottom(0) + 0.1, barBottom(7) + 0.08, t);
  for (int rail = 0; rail < 2; ++rail) {
    const float y = rail == 0 ? upper : lower;
    const float d = max(abs(b.y - y) - 0.035, max(left - b.x, b.x - right));
    const vec3 wood = vec3(0.72, 0.48, 0.26) * (0.8 + 0.2 * smoothstep(-0.035, 0.035, b.y - y));
    c = mix(c, wood, fill(d, aa));
  }

  // The bars: rounded, shivering when struck, with two pins and a glow. Bars stand further apart than a bar's
  // width, so only the two whose slots hold this column can reach it.
  const int first = clamp(int(floor((b.x - word(7)) / word(6))), 0, 7);
  for (int i = first; i <= min(first + 1, 7); ++i) {
    const float x = word(7) + word(6) * float(i);
    if (abs(b.x - x) > kBarWidth) continue;
    const float shiver = word(13 + 4 * i);
    const float glow = word(14 + 4 * i);
    const float top = barTop(i) + shiver, bottom = barBottom(i) + shiver;
    const vec2 centre = vec2(x, 0.5 * (top + bottom));
    const float d = box(b - centre, vec2(0.5 * kBarWidth, 0.5 * (top - bottom)), 0.04);
    if (d > aa) continue;
    vec3 paint = barPaint(i);
    const float across = (b.x - x) / (0.5 * kBarWidth);
    paint *= 0.78 + 0.3 * sqrt(max(0.0, 1.0 - across * across)) - 0.1 * across;
    paint += vec3(0.25) * smoothstep(0.8, 1.0, 1.0 - abs(across + 0.45));
    paint = mix(paint, vec3(1.0, 0.98, 0.9), 0.55 * glow);
    const float pins = min(length(b - vec2(x, upper)), length(b - vec2(x, lower))) - 0.018;
    paint = mix(paint, vec3(0.82, 0.84, 0.88) * (0.8 + 0.4 * smoothstep(0.018, -0.018, pins)), fill(pins, aa));
    c = mix(c, paint, fill(d, aa));
    c += barPaint(i) * glow * 0.5 * exp(-max(d, 0.0) * 30.0);
  }

  // The floating notes, in their bars' colours.
  for (int n = 0; n < 8; ++n) {
    const float alpha = word(107 + 4 * n);
    if (alpha <= 0.0) continue;
    const vec2 at = vec2(word(104 + 4 * n), word(105 + 4 * n));
    const float size = word(106 + 4 * n);
    if (length(p - at) > 1.2 * size) continue;
    const float d = noteShape(p, at, size, word(139 + 4 * n));
    const vec3 paint = vec3(word(136 + 4 * n), word(137 + 4 * n), word(138 + 4 * n));
    c = mix(c, paint * 0.85, alpha * fill(d, 0.02));
  }

  // The mallets: a stick leaning out to its side and a round head, the leader drawn last.
  const int leader = int(word(10) + 0.5);
  for (int order = 0; order < 2; ++order) {
    const int k = order == 0 ? 1 - leader : leader;
    const float side = k == 0 ? -1.0 : 1.0;
    // The head rests on the middle of the bar beneath it and rises with the mallet's swing.
    const float headX = word(76 + 4 * k);
    const int under = clamp(int(floor((headX - word(7)) / word(6) + 0.5)), 0, 7);
    const float rest = 0.5 * (barTop(under) + barBottom(under)) + 0.06;
    const vec2 head = vec2(headX, rest + 1.8 * (word(77 + 4 * k) + 0.16) + hop);
    const float angle = word(78 + 4 * k) + 0.35 * word(84 + 4 * k) * side;
    const vec2 handle = head + vec2(side * sin(angle), cos(angle)) * 0.62;
    const float radius = 0.075 * (1.0 + word(79 + 4 * k));
    if (segment(p, head, handle) > radius + 0.05) continue;
    const float stick = segment(p, head, handle) - 0.018;
    const vec3 stickPaint = vec3(0.86, 0.70, 0.48) * (0.85 + 0.15 * sin(dot(p, vec2(80.0))));
    c = mix(c, stickPaint, fill(stick, aa));
    const float grip = segment(p, handle - (handle - head) * 0.22, handle) - 0.03;
    c = mix(c, vec3(word(92 + 4 * k), word(93 + 4 * k), word(94 + 4 * k)) * 0.8, fill(grip, aa));
    const float d = length(p - head) - radius;
    if (d < aa) {
      const vec2 n = (p - head) / radius;
      const float light = 0.55 + 0.45 * clamp(dot(n, vec2(-0.5, 0.6)) + 0.5, 0.0, 1.0);
      vec3 paint = vec3(word(92 + 4 * k), word(93 + 4 * k), word(94 + 4 * k)) * light;
      paint *= 0.6 + 0.6 * word(87 + 4 * k);
      // A little smiling face that wakes with the music.
      const float awake = word(86 + 4 * k);
      const float eyes = length(vec2(abs(n.x) - 0.32, (n.y - 0.15) / mix(0.15, 1.0, awake))) - 0.13;
      const float smile = n.y < -0.05 ? abs(length(n - vec2(0.0, 0.15)) - 0.45) - 0.06 : 1.0;
      paint = mix(paint, vec3(0.12, 0.06, 0.04), max(fill(eyes, 0.06), fill(smile, 0.06) * awake));
      c = mix(c, paint, fill(d, aa));
    }
  }

  const vec2 v = pictureCoordinate - 0.5;
  c *= 1.0 - 0.35 * dot(v, v);
  colour = vec4(c, 1.0);
}
