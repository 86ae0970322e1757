#version 460
// The shape sorter in a sunny playroom: a pastel wall with soft polka dots, a wooden floor with a round rug, and
// on it a wooden box seen from a little above, its top cut with four holes shaped like the four friends — a red
// round one, a blue square one, a yellow triangular one and a green star. A little lamp under each hole lights on
// its beat; the holes wiggle with their quarter of the music. The friends have faces whose eyes follow the
// action; a friend dropping in shows only above its hole's mouth or through the hole. When the box opens, its
// front flap folds down onto the floor and the friends climb out in front of it.
layout(std430, set = 0, binding = 16) readonly buffer ShapeSorter { float words[48]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kMouthY = -0.01175;
const float kBoxHalf = 0.46;     // the front face's halfSize width
const float kBackHalf = 0.41;    // the top face's back edge, narrower for the view from above
const float kTopFront = -0.07;
const float kTopBack = 0.055;
const float kBottom = -0.84;
const float kFloorY = -0.6;

float word(int i) { return block.words[i]; }
vec2 friendPlace(int k) { return vec2(word(12 + 4 * k), word(13 + 4 * k)); }
float friendTurn(int k) { return word(14 + 4 * k); }
float friendSinking(int k) { return word(15 + 4 * k); }
float friendSize(int k) { return word(44 + k); }
float holeWiggle(int k) { return word(28 + 4 * k); }
float holeLight(int k) { return word(29 + 4 * k); }
vec2 friendGaze(int k) { return vec2(word(30 + 4 * k), word(31 + 4 * k)); }
float holeX(int k) { return 0.3 * (float(k) - 1.5) * 0.94 * 0.65; }

vec3 paintOf(int k) {
  const vec3 paints[4] = vec3[4](vec3(0.92, 0.20, 0.16), vec3(0.16, 0.45, 0.90), vec3(0.99, 0.78, 0.10),
                                 vec3(0.20, 0.72, 0.30));
  return paints[k];
}

float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
mat2 rotation(float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)); }

float roundBox(vec2 p, vec2 halfSize, float r) {
  const vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float triangle(vec2 p) {
  const float k = sqrt(3.0);
  p.x = abs(p.x) - 1.0;
  p.y = p.y + 1.0 / k;
  if (p.x + k * p.y > 0.0) p = vec2(p.x - k * p.y, -k * p.x - p.y) / 2.0;
  p.x -= clamp(p.x, -2.0, 0.0);
  return -length(p) * sign(p.y);
}

float star(vec2 p, float r, float inner) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  const vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  const float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

// Friend k's outline in units of its size: negative inside.
float shapeOf(int k, vec2 q) {
  if (k == 0) return length(q) - 1.0;
  if (k == 1) return roundBox(q, vec2(0.86), 0.2);
  if (k == 2) return triangle((q + vec2(0.0, 0.18)) / 1.05) * 1.05 - 0.12;
  return star(q * vec2(1.0, 1.0) + vec2(0.0, 0.06), 1.08, 0.5) - 0.08;
}

// The playroom: a mint wall with soft polka dots and a warm window light, a honey wooden floor and a round rug.
vec3 room(vec2 p, float presence) {
  vec3 wall = mix(vec3(0.80, 0.92, 0.86), vec3(0.95, 0.93, 0.82), smoothstep(1.0, -0.2, p.y));
  const vec2 cell = floor(p * 4.0);
  const vec2 offset = fract(p * 4.0) - 0.5 + (vec2(hash(cell), hash(cell + 3.0)) - 0.5) * 0.3;
  const vec3 dotPaint = mix(vec3(1.0, 0.75, 0.70), vec3(0.75, 0.85, 1.0), step(0.5, hash(cell + 9.0)));
  wall = mix(wall, dotPaint, 0.55 * fill(length(offset) - 0.09, 0.02));
  wall += vec3(0.10, 0.08, 0.02) * presence * exp(-2.0 * dot(p - vec2(0.0, 0.5), p - vec2(0.0, 0.5)));
  if (p.y >= kFloorY) return wall * (1.0 - 0.25 * smoothstep(kFloorY + 0.08, kFloorY, p.y));
  const float depth = (kFloorY - p.y) + 0.25;
  const float across = p.x / depth;
  const float board = floor(across * 1.2);
  vec3 wood = mix(vec3(0.70, 0.50, 0.30), vec3(0.80, 0.60, 0.36), hash(vec2(board, 4.0)));
  wood *= 1.0 - 0.35 * fill(abs(fract(across * 1.2) - 0.5) - 0.485, 0.01);
  const vec2 rug = vec2(p.x / 1.25, (p.y + 0.86) / 0.22);
  const float r = length(rug);
  if (r < 1.0) {
    const float ring = floor(r * 5.0);
    wood = mix(vec3(0.98, 0.70, 0.62), vec3(0.98, 0.92, 0.78), mod(ring, 2.0));
    wood *= 0.92 + 0.08 * presence * sin(r * 30.0);
  }
  return wood;
}

// A friend's face drawn over its paint: two eyes looking along `look`, a smile, rosy cheeks.
vec3 face(vec3 c, vec2 q, vec2 look, float presence, float aa) {
  for (int side = -1; side <= 1; side += 2) {
    const vec2 eye = q - vec2(0.34 * float(side), 0.18);
    const float white = fill(length(eye / vec2(0.22, 0.26)) - 1.0, aa * 4.0);
    c = mix(c, vec3(1.0), white);
    const vec2 pupil = eye - look * vec2(0.09, 0.11);
    c = mix(c, vec3(0.08, 0.06, 0.10), fill(length(pupil) - 0.11, aa));
    c = mix(c, vec3(1.0), fill(length(pupil - vec2(0.04, 0.05)) - 0.035, aa));
    const vec2 cheek = q - vec2(0.55 * float(side), -0.16);
    c = mix(c, vec3(1.0, 0.45, 0.50), (0.35 + 0.35 * presence) * fill(length(cheek / vec2(0.15, 0.09)) - 1.0, 0.2));
  }
  const vec2 m = q - vec2(0.0, -0.05);
  const float smile = m.y < -0.12 ? abs(length(m) - 0.3) - 0.045 : 1.0;
  return mix(c, vec3(0.35, 0.08, 0.10), fill(smile, aa));
}

// Friend k over the colour c; `visible` masks where the box hides it.
vec3 withFriend(vec3 c, vec2 p, int k, vec2 look, float presence, float lift) {
  const float size = friendSize(k);
  const vec2 at = friendPlace(k) + vec2(0.0, lift);
  if (any(greaterThan(abs(p - at), vec2(1.6 * size)))) return c;
  const float sinking = friendSinking(k);
  if (sinking > 0.0) {
    // Dropping in: only above the hole's mouth or through the hole itself.
    const vec2 h = (p - vec2(holeX(k), kMouthY + lift)) / vec2(0.075, 0.03);
    if (p.y < kMouthY + lift && length(h) > 1.0) return c;
  }
  const vec2 q = rotation(friendTurn(k)) * ((p - at) / size);
  const float aa = 1.5 * word(2) / size;
  // A soft shadow on the wall behind.
  const float shadow = shapeOf(k, rotation(friendTurn(k)) * ((p - at - vec2(0.025, -0.03)) / size));
  c *= 1.0 - 0.22 * fill(shadow, 0.15) * step(0.0, -sinking + 0.5);
  const float d = shapeOf(k, q);
  if (d > aa) return c;
  vec3 paint = paintOf(k) * (0.82 + 0.3 * clamp(0.5 + 0.5 * (q.y - 0.4 * q.x), 0.0, 1.0));
  paint = mix(paint, vec3(1.0), 0.35 * fill(length(q - vec2(-0.4, 0.5)) - 0.18, 0.25));
  paint = mix(paint, paintOf(k) * 0.45, smoothstep(-0.12, 0.0, d));
  const vec2 eyes = clamp(0.7 * look + 0.3 * friendGaze(k), -1.0, 1.0);
  paint = face(paint, q, eyes, presence, aa);
  return mix(c, paint, fill(d, aa));
}

// The box's top with its four holes; answers colour and cover.
vec4 boxTop(vec2 p, float lift, float flash) {
  const float y = p.y - lift;
  if (y < kTopFront || y > kTopBack) return vec4(0.0);
  const float t = (y - kTopFront) / (kTopBack - kTopFront);
  const float halfSize = mix(kBoxHalf, kBackHalf, t);
  if (abs(p.x) > halfSize) return vec4(0.0);
  vec3 c = mix(vec3(0.93, 0.78, 0.55), vec3(0.86, 0.70, 0.48), t);
  c *= 0.95 + 0.05 * sin(p.x * 90.0 + sin(y * 40.0) * 2.0);
  c = mix(c, vec3(0.95, 0.35, 0.30), fill(halfSize - abs(p.x) - 0.02, 0.004));
  for (int k = 0; k < 4; ++k) {
    const float wiggle = holeWiggle(k);
    const vec2 local = (vec2(p.x - holeX(k), y - kMouthY) / vec2(1.0, 0.42)) / (0.07 * (1.0 + 0.12 * wiggle));
    const vec2 q = rotation(0.25 * wiggle * sin(float(k) * 2.0 + 1.0)) * local;
    const float d = shapeOf(k, q);
    const float glow = holeLight(k) * flash;
    const vec3 rim = mix(paintOf(k) * 0.8, paintOf(k) * 1.4 + 0.2, glow);
    c = mix(c, rim, fill(d - 0.28, 0.06));
    c = mix(c, mix(vec3(0.12, 0.07, 0.04), paintOf(k) * 0.6, 0.5 * glow), fill(d, 0.06));
  }
  return vec4(c, 1.0);
}

// The front of the box: painted wood with a lamp under each hole; when open, the flap lies folded on the floor
// and the box's dark inside shows.
vec3 boxFront(vec3 c, vec2 p, float lift, float open, float flash, float presence) {
  const float y = p.y - lift;
  const float flapDepth = 0.16 * open;
  if (abs(p.x) < kBoxHalf && y < kBottom && y > kBottom - flapDepth) {
    const float t = (kBottom - y) / max(flapDepth, 1e-4);
    return mix(vec3(0.88, 0.66, 0.42), vec3(0.80, 0.58, 0.36), t);
  }
  if (abs(p.x) > kBoxHalf || y > kTopFront || y < kBottom) return c;
  const float frontTop = mix(kTopFront, kBottom, open);
  if (y > frontTop) {
    const float deep = (kTopFront - y) / (kTopFront - kBottom);
    return vec3(0.22, 0.13, 0.08) * (0.6 + 0.6 * deep) * (1.0 - 0.5 * smoothstep(0.3, 0.46, abs(p.x)));
  }
  vec3 wood = mix(vec3(0.86, 0.64, 0.40), vec3(0.78, 0.56, 0.34), clamp((kTopFront - y) * 1.3, 0.0, 1.0));
  wood *= 0.94 + 0.06 * sin(p.x * 60.0 + sin(y * 9.0) * 3.0);
  const float inset = roundBox(vec2(p.x, y - (frontTop + kBottom) * 0.5),
                               vec2(kBoxHalf - 0.05, (frontTop - kBottom) * 0.5 - 0.05), 0.04);
  wood = mix(wood, vec3(0.98, 0.87, 0.62), 0.6 * fill(abs(inset) - 0.012, 0.006));
  if (open < 0.5) {
    for (int k = 0; k < 4; ++k) {
      const vec2 lamp = vec2(p.x - holeX(k), y - mix(-0.2, kBottom, open));
      const float glow = holeLight(k) * flash;
      const vec3 lit = mix(paintOf(k) * 0.55, paintOf(k) * 1.5 + 0.25, glow);
      wood += paintOf(k) * 0.4 * glow * exp(-dot(lamp, lamp) * 120.0);
      wood = mix(wood, lit, fill(length(lamp) - 0.035, 0.006));
    }
  }
  return wood * (0.9 + 0.1 * presence);
}

void main() {
  const vec2 view = vec2(word(0), word(1));
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * view.x, (1.0 - pictureCoordinate.y * 2.0) * view.y);
  const float bounce = word(4);
  const float open = word(6);
  const vec2 look = vec2(word(8), word(9));
  const float presence = word(10);
  const float flash = word(11);
  const float lift = 0.06 * bounce;

  vec3 c = room(p, presence);
  // The box's shadow on the floor.
  c *= 1.0 - 0.35 * fill(length((p - vec2(0.05, kBottom - 0.02)) / vec2(0.62, 0.08)) - 1.0, 0.4);

  // Friends inside or dropping are drawn with the box's top; the others in front of the box.
  c = boxFront(c, p, lift, open, flash, presence);
  const vec4 top = boxTop(p, lift, flash);
  c = mix(c, top.rgb, top.a);
  for (int k = 0; k < 4; ++k) {
    if (friendSinking(k) > 0.0) c = withFriend(c, p, k, look, presence, lift);
  }
  for (int k = 0; k < 4; ++k) {
    if (friendSinking(k) <= 0.0) c = withFriend(c, p, k, look, presence, 0.0);
  }
  colour = vec4(c, 1.0);
}
