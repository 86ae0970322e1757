#version 460
// The building blocks' nursery: a papered wall, a wooden floor and a padded puzzle-tile playmat, with eleven
// painted wooden blocks (ten cubes with a letter or a picture on every face, and one arch) and a big striped
// ball. Every pixel casts one ray from the camera and meets the room and the items analytically; the screen
// rectangles around all items and all shadows, and then each item's own, keep a pixel from testing what cannot
// cover or darken it. Light falls from the upper left, behind the viewer; the items' soft shadows on the mat
// come ready-made in the uniform block. With music the blocks'
// pictures swell on the beat and light up when kicked, and the wallpaper's stars twinkle with the level.
layout(std430, set = 0, binding = 16) readonly buffer ToyBlocks { float words[568]; } toy;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kItems = 12;
const int kItemWords = 34;
const int kHeaderWords = 16;
// After the items, a word a tile of a 16 by 9 grid over the picture: a bit for each item whose rect reaches it.
const int kTileWords = kHeaderWords + kItemWords * kItems;
const ivec2 kTiles = ivec2(16, 9);
const vec3 kEye = vec3(0.0, 1.9, 4.8);
const float kMatTop = 0.05;
const vec3 kLight = vec3(-0.4187, 0.7914, 0.5120);  // (-0.529, 1, 0.647) made unit: the shadows' slant
const float kPi = 3.14159265;

float word(int i) { return toy.words[i]; }
int itemBase(int i) { return kHeaderWords + kItemWords * i; }
// Whether a point of the screen lies in the rectangle of four words from `at`: min x, min y, max x, max y.
bool inRect(vec2 screen, int at) {
  return screen.x >= word(at) && screen.y >= word(at + 1) && screen.x <= word(at + 2) && screen.y <= word(at + 3);
}
mat3 itemAxes(int i) {
  const int b = itemBase(i);
  return mat3(vec3(word(b), word(b + 1), word(b + 2)), vec3(word(b + 4), word(b + 5), word(b + 6)),
              vec3(word(b + 8), word(b + 9), word(b + 10)));
}
vec3 itemHalf(int i) { const int b = itemBase(i) + 12; return vec3(word(b), word(b + 1), word(b + 2)); }
int itemInt(int i, int at) { return floatBitsToInt(word(itemBase(i) + at)); }

// The paint of the eight styles: the panel's colour, in linear light.
vec3 stylePaint(int style) {
  const vec3 paints[8] = vec3[8](vec3(0.80, 0.10, 0.09), vec3(0.07, 0.30, 0.75), vec3(0.95, 0.62, 0.05),
                                 vec3(0.12, 0.55, 0.18), vec3(0.60, 0.16, 0.55), vec3(0.95, 0.35, 0.08),
                                 vec3(0.05, 0.50, 0.55), vec3(0.92, 0.30, 0.45));
  return paints[clamp(style, 0, 7)];
}

// ---- Two-dimensional shapes for the faces, in a square of half size 0.5 ----------------------------------
float segment(vec2 p, vec2 a, vec2 b) {
  const vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
float ring(vec2 p, float r) { return abs(length(p) - r); }
float arc(vec2 p, float r, float openRight) {
  // A ring with its right-hand part left open when openRight > 0.
  const float d = ring(p, r);
  return (openRight > 0.0 && p.x > 0.12 && abs(p.y) < r * 0.62) ? 1.0 : d;
}
// A heart whose tip is at the bottom: two round lobes over a point, scaled into the square.
float heart(vec2 p) {
  p = (p + vec2(0.0, 0.3)) / 0.52;
  p.x = abs(p.x);
  float d;
  if (p.y + p.x > 1.0) {
    d = length(p - vec2(0.25, 0.75)) - 0.35355339;
  } else {
    const vec2 a = p - vec2(0.0, 1.0);
    const vec2 b = p - 0.5 * max(p.x + p.y, 0.0);
    d = sqrt(min(dot(a, a), dot(b, b))) * sign(p.x - p.y);
  }
  return d * 0.52;
}
// A five-pointed star of outer radius r: the plane folded into one tenth, then the distance to one edge.
float star(vec2 p, float r) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  const vec2 ba = 0.45 * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  const float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float moon(vec2 p) { return max(length(p) - 0.3, -(length(p - vec2(0.13, 0.08)) - 0.25)); }
float sun(vec2 p) {
  float d = length(p) - 0.15;
  const float a = atan(p.y, p.x);
  const float spoke = (floor(a / (2.0 * kPi) * 8.0 + 0.5)) * (2.0 * kPi / 8.0);
  const vec2 dir = vec2(cos(spoke), sin(spoke));
  return min(d, segment(p, dir * 0.22, dir * 0.34) - 0.035);
}
float flower(vec2 p) {
  const float a = atan(p.y, p.x);
  const float r = 0.2 + 0.1 * cos(5.0 * a);
  return min(length(p) - r, 1.0);
}
float house(vec2 p) {
  const float body = max(abs(p.x) - 0.22, abs(p.y + 0.12) - 0.18);
  const float roof = max(abs(p.x) * 0.8 + p.y - 0.3, -(p.y - 0.06));
  const float door = max(abs(p.x) - 0.06, abs(p.y + 0.2) - 0.1);
  return max(min(body, roof), -door);
}

// Letters as strokes; the distance to the nearest stroke.
float letter(vec2 p, int which) {
  const float L = -0.24, R = 0.24, T = 0.32, B = -0.32;
  float d = 1.0;
  if (which == 0) {  // A
    d = min(segment(p, vec2(L, B), vec2(0.0, T)), segment(p, vec2(0.0, T), vec2(R, B)));
    d = min(d, segment(p, vec2(-0.13, -0.06), vec2(0.13, -0.06)));
  } else if (which == 1) {  // B
    d = segment(p, vec2(L, B), vec2(L, T));
    d = min(d, min(segment(p, vec2(L, T), vec2(0.06, T)), segment(p, vec2(L, 0.0), vec2(0.08, 0.0))));
    d = min(d, segment(p, vec2(L, B), vec2(0.08, B)));
    d = min(d, p.x > 0.06 ? abs(length(p - vec2(0.06, 0.16)) - 0.16) : 1.0);
    d = min(d, p.x > 0.08 ? abs(length(p - vec2(0.08, -0.16)) - 0.16) : 1.0);
  } else if (which == 2) {  // C
    d = arc(p, 0.3, 1.0);
  } else if (which == 3) {  // D
    d = segment(p, vec2(L, B), vec2(L, T));
    d = min(d, min(segment(p, vec2(L, T), vec2(-0.04, T)), segment(p, vec2(L, B), vec2(-0.04, B))));
    d = min(d, p.x > -0.04 ? abs(length((p - vec2(-0.04, 0.0)) * vec2(1.15, 1.0)) - 0.32) : 1.0);
  } else if (which == 4) {  // E
    d = segment(p, vec2(L, B), vec2(L, T));
    d = min(d, min(segment(p, vec2(L, T), vec2(R, T)), segment(p, vec2(L, B), vec2(R, B))));
    d = min(d, segment(p, vec2(L, 0.0), vec2(0.14, 0.0)));
  } else if (which == 5) {  // K
    d = segment(p, vec2(L, B), vec2(L, T));
    d = min(d, min(segment(p, vec2(L, -0.02), vec2(R, T)), segment(p, vec2(-0.08, 0.08), vec2(R, B))));
  } else if (which == 6) {  // M
    d = min(segment(p, vec2(L, B), vec2(L, T)), segment(p, vec2(R, B), vec2(R, T)));
    d = min(d, min(segment(p, vec2(L, T), vec2(0.0, 0.0)), segment(p, vec2(0.0, 0.0), vec2(R, T))));
  } else {  // O
    d = ring(p * vec2(1.15, 1.0), 0.3);
  }
  return d - 0.055;
}

// The picture or letter on one face of a block: glyph 0..7 letters, 8..13 pictures.
float glyph(vec2 p, int which) {
  if (which < 8) return letter(p, which);
  if (which == 8) return heart(p);
  if (which == 9) return star(p, 0.36);
  if (which == 10) return moon(p);
  if (which == 11) return sun(p);
  if (which == 12) return flower(p);
  return house(p);
}

// ---- Meeting the items ---------------------------------------------------------------------------------
struct Hit {
  float t;
  vec3 normal;  // in the item's frame
  vec3 local;  // the point in the item's frame
  int item;
};

// Slab test of a box of half size h at c in the item's frame; the entry distance and the face normal.
bool boxHit(vec3 o, vec3 d, vec3 c, vec3 h, inout float tBest, out vec3 normal) {
  const vec3 inv = 1.0 / d;
  const vec3 t0 = (c - h - o) * inv, t1 = (c + h - o) * inv;
  const vec3 tn = min(t0, t1), tf = max(t0, t1);
  const float tin = max(max(tn.x, tn.y), tn.z), tout = min(min(tf.x, tf.y), tf.z);
  if (tin > tout || tin <= 0.0 || tin >= tBest) return false;
  tBest = tin;
  normal = tin == tn.x ? vec3(-sign(d.x), 0, 0) : (tin == tn.y ? vec3(0, -sign(d.y), 0) : vec3(0, 0, -sign(d.z)));
  return true;
}

// The arch: its bounding box with a half-round tunnel of radius 0.3 under the middle, along z.
bool archHit(vec3 o, vec3 d, vec3 h, inout float tBest, out vec3 normal) {
  float t = tBest;
  vec3 n;
  if (!boxHit(o, d, vec3(0.0), h, t, n)) return false;
  const vec3 p = o + d * t;
  const vec2 q = p.xy - vec2(0.0, -h.y);
  if (dot(q, q) >= 0.09 || p.y < -h.y - 1e-4 && abs(p.x) >= 0.3) {
    tBest = t;
    normal = n;
    return true;
  }
  // Entered through the tunnel's mouth: meet its inside wall, where the ray leaves the cylinder.
  const vec2 oq = o.xy - vec2(0.0, -h.y);
  const float a = dot(d.xy, d.xy);
  const float b = dot(oq, d.xy);
  const float c = dot(oq, oq) - 0.09;
  const float disc = b * b - a * c;
  if (disc < 0.0 || a < 1e-8) return false;
  const float tw = (-b + sqrt(disc)) / a;
  const vec3 w = o + d * tw;
  if (tw <= t || tw >= tBest || abs(w.z) > h.z || w.y < -h.y) return false;
  tBest = tw;
  normal = vec3(-(w.xy - vec2(0.0, -h.y)) / 0.3, 0.0);
  return true;
}

bool sphereHit(vec3 o, vec3 d, float r, inout float tBest, out vec3 normal) {
  const float b = dot(o, d);
  const float c = dot(o, o) - r * r;
  const float disc = b * b - c;
  if (disc < 0.0) return false;
  const float t = -b - sqrt(disc);
  if (t <= 0.0 || t >= tBest) return false;
  tBest = t;
  normal = normalize(o + d * t);
  return true;
}

Hit meetItems(vec3 rd, vec2 screen, float tMax) {
  Hit hit;
  hit.t = tMax;
  hit.item = -1;
  if (!inRect(screen, 6)) return hit;
  const ivec2 tile = min(ivec2(pictureCoordinate * vec2(kTiles)), kTiles - 1);
  int near = floatBitsToInt(word(kTileWords + tile.y * kTiles.x + tile.x));
  while (near != 0) {
    const int i = findLSB(near);
    near &= near - 1;
    if (!inRect(screen, itemBase(i) + 20)) continue;
    const int b = itemBase(i);
    const vec3 o = vec3(word(b + 31), word(b + 32), word(b + 33));  // the eye in the item's frame
    const vec3 d = transpose(itemAxes(i)) * rd;
    const int shape = itemInt(i, 15);
    vec3 n;
    bool met = false;
    if (shape == 2) met = sphereHit(o, d, itemHalf(i).x, hit.t, n);
    else if (shape == 1) met = archHit(o, d, itemHalf(i), hit.t, n);
    else met = boxHit(o, d, vec3(0.0), itemHalf(i), hit.t, n);
    if (met) {
      hit.item = i;
      hit.normal = n;
      hit.local = o + d * hit.t;
    }
  }
  return hit;
}

// ---- Soft shadows and light ------------------------------------------------------------------------------
// How much the items' shadows darken a point of the mat or floor: each item's footprint, moved away from the
// light by its height and softened by its shadow size.
float matShadow(vec3 p, vec2 screen) {
  if (!inRect(screen, 10)) return 1.0;
  float lit = 1.0;
  for (int i = 0; i < kItems; ++i) {
    const int b = itemBase(i);
    const float strength = word(b + 26);
    if (strength <= 0.0) continue;
    const vec2 rel = p.xz - vec2(word(b + 24), word(b + 25));
    // Beyond the reach of its footprint and softening the shadow adds nothing.
    const float reach = word(b + 28);
    if (dot(rel, rel) > reach * reach) continue;
    const float size = word(b + 27);
    float dist;
    if (itemInt(i, 15) == 2) {
      dist = length(rel) - 0.5;
    } else {
      const vec2 ax = vec2(word(b + 29), word(b + 30)), az = vec2(-ax.y, ax.x);
      const vec3 h = itemHalf(i);
      const vec2 q = abs(vec2(dot(rel, ax), dot(rel, az))) - vec2(h.x, h.z) * 0.92;
      dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
    }
    lit *= 1.0 - strength * 1.7 * (1.0 - smoothstep(-size, size + 0.08, dist));
  }
  return clamp(lit, 0.25, 1.0);
}

vec3 shade(vec3 albedo, vec3 n, float shadow, float gloss, vec3 rd) {
  const float diffuse = max(dot(n, kLight), 0.0) * shadow;
  const float sky = 0.5 + 0.5 * n.y;
  const vec3 h = normalize(kLight - rd);
  // The highlight's power of 48 by squaring: x^16 · x^32.
  const float x2 = max(dot(n, h), 0.0) * max(dot(n, h), 0.0), x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
  const float specular = x16 * x16 * x16 * gloss * shadow;
  return albedo * (vec3(1.0, 0.93, 0.82) * 1.05 * diffuse + vec3(0.42, 0.46, 0.55) * 0.55 * sky + 0.06) +
         vec3(1.0, 0.95, 0.85) * specular;
}

// ---- The room --------------------------------------------------------------------------------------------
vec3 wallColour(vec3 p, float presence, float level, float beat) {
  // Soft buttercream paper with pale stripes, a scatter of little stars, and a white skirting board.
  vec3 paper = mix(vec3(0.93, 0.80, 0.62), vec3(0.85, 0.76, 0.84), smoothstep(0.3, 3.8, p.y));
  const float stripe = smoothstep(0.02, 0.0, abs(fract(p.x * 1.6) - 0.5) - 0.2);
  paper *= 1.0 - 0.05 * stripe;
  const vec2 cell = floor(p.xy * vec2(1.2, 1.2));
  const vec2 inCell = fract(p.xy * vec2(1.2, 1.2)) - 0.5;
  const float jitter = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
  const vec2 fromStar = inCell - vec2(jitter - 0.5, 0.0) * 0.3;
  const float starSize = 0.16 + 0.05 * jitter;
  // A star lies within the circle of its points: outside it, with the edge's softening, the paper shows.
  if (dot(fromStar, fromStar) < (starSize + 0.02) * (starSize + 0.02)) {
    const float d = star(fromStar, starSize);
    const float twinkle = 1.0 + presence * level * 1.5 * (0.5 + 0.5 * sin(beat * kPi * 2.0 + jitter * 6.28));
    const vec3 starTint = mix(vec3(0.98, 0.72, 0.25), vec3(0.55, 0.72, 0.98), step(0.5, jitter));
    paper = mix(paper, starTint * min(twinkle, 2.0), smoothstep(0.01, -0.01, d) * 0.85);
  }
  if (p.y < 0.14) paper = mix(vec3(0.92, 0.91, 0.88), vec3(0.7), smoothstep(0.12, 0.14, p.y));
  return paper;
}

vec3 floorColour(vec3 p) {
  // Honey-coloured boards along x, staggered, with fine grain.
  const float row = floor(p.z / 0.32);
  const float offset = fract(sin(row * 17.13) * 911.7) * 3.0;
  const float board = floor((p.x + offset) / 1.9);
  const float tone = fract(sin(row * 7.1 + board * 3.7) * 4371.3);
  vec3 wood = mix(vec3(0.55, 0.33, 0.16), vec3(0.68, 0.44, 0.22), tone);
  wood *= 0.92 + 0.08 * sin(p.x * 40.0 + sin(p.z * 9.0 + tone * 6.0) * 3.0);
  const float seam = min(abs(fract(p.z / 0.32) - 0.0), abs(fract(p.z / 0.32) - 1.0));
  const float joint = abs(fract((p.x + offset) / 1.9) - 0.5) - 0.497;
  wood *= 1.0 - 0.45 * smoothstep(0.03, 0.0, seam) - 0.4 * smoothstep(0.0, 0.002, joint);
  return wood;
}

vec3 matColour(vec3 p) {
  // Foam puzzle tiles of 0.6, four pastel colours, with interlocking teeth and a padded border.
  const vec2 q = (p.xz - vec2(-3.4, -1.1)) / 0.6;
  const vec2 tile = floor(q);
  const vec2 f = fract(q) - 0.5;
  const int which = int(mod(tile.x + 2.0 * tile.y, 4.0));
  const vec3 colours[4] = vec3[4](vec3(0.96, 0.55, 0.58), vec3(0.50, 0.78, 0.92), vec3(0.98, 0.86, 0.45),
                                  vec3(0.58, 0.85, 0.62));
  vec3 foam = colours[which];
  // Teeth: a little round tab in the middle of each edge makes the seam wander.
  const float edge = 0.5 - max(abs(f.x), abs(f.y));
  const float tab = length(vec2(abs(f.x) > abs(f.y) ? abs(f.x) - 0.5 : abs(f.y) - 0.5,
                                abs(f.x) > abs(f.y) ? f.y : f.x)) - 0.09;
  const float seam = min(edge, abs(tab));
  foam *= 1.0 - 0.18 * smoothstep(0.02, 0.0, seam);
  const float border = min(min(p.x + 3.4, 3.4 - p.x), p.z + 1.1);
  foam = mix(foam * 0.82, foam, smoothstep(0.0, 0.12, border));
  return foam;
}

// ---- The items' surfaces ---------------------------------------------------------------------------------
vec3 blockSurface(int i, vec3 local, vec3 n) {
  const vec3 h = itemHalf(i);
  const int style = itemInt(i, 16);
  const int face = itemInt(i, 17);
  const float sway = word(itemBase(i) + 18), pop = word(itemBase(i) + 19);
  const vec3 paint = stylePaint(style);
  const vec3 wood = vec3(0.86, 0.66, 0.40) * (0.93 + 0.07 * sin(local.y * 60.0 + sin(local.x * 13.0) * 2.0));
  // Which face, and the point on it in a square of side 1 around its centre.
  vec2 uv;
  vec2 extent;
  int side;
  if (abs(n.x) > 0.5) {
    uv = vec2(-local.z * sign(n.x), local.y);
    extent = h.zy;
    side = n.x > 0.0 ? 0 : 1;
  } else if (abs(n.y) > 0.5) {
    uv = vec2(local.x, -local.z * sign(n.y));
    extent = h.xz;
    side = n.y > 0.0 ? 2 : 3;
  } else {
    uv = vec2(local.x * sign(n.z), local.y);
    extent = h.xy;
    side = n.z > 0.0 ? 4 : 5;
  }
  const float frame = min(extent.x - abs(uv.x), extent.y - abs(uv.y));
  if (itemInt(i, 15) == 1) {
    // The arch: painted all over with a band of small dots along its front and back.
    vec3 c = paint;
    const vec2 dots = fract(uv * 8.0) - 0.5;
    if (side >= 4 && uv.y > 0.05) c = mix(c, vec3(0.98, 0.95, 0.85), smoothstep(0.2, 0.15, length(dots)));
    return mix(wood, c, smoothstep(0.0, 0.02, frame - 0.035)) * (1.0 + pop * 0.5);
  }
  // A cube: a natural-wood frame around a painted panel, a letter or a picture in cream on it.
  const int which = (face * 5 + side * 3) % 14;
  const float bob = 0.05 * sway;
  const vec2 g = (uv - vec2(0.0, bob)) / (0.6 * (0.9 + 0.12 * sway));
  const float d = glyph(g, which);
  const vec3 cream = mix(vec3(0.98, 0.94, 0.82), vec3(1.0, 0.98, 0.7), pop);
  vec3 panel = mix(paint, cream * (1.0 + 1.2 * pop), smoothstep(0.012, -0.004, d));
  return mix(wood, panel, smoothstep(0.0, 0.012, frame - 0.045));
}

vec3 ballSurface(vec3 local) {
  // A beach ball: six gores around its own y axis, white caps at the poles.
  const vec3 gores[6] = vec3[6](vec3(0.85, 0.08, 0.08), vec3(0.98, 0.98, 0.95), vec3(0.08, 0.35, 0.85),
                                vec3(0.98, 0.78, 0.05), vec3(0.98, 0.98, 0.95), vec3(0.10, 0.62, 0.25));
  const vec3 u = normalize(local);
  if (abs(u.y) > 0.93) return vec3(0.97, 0.97, 0.93);
  const float a = atan(u.z, u.x) / (2.0 * kPi) + 0.5;
  return gores[int(clamp(floor(a * 6.0), 0.0, 5.0))];
}

void main() {
  const float xScale = word(0), yScale = word(1);
  const float presence = word(3), beat = word(4), level = word(5);
  const vec2 screen = vec2((pictureCoordinate.x * 2.0 - 1.0) * xScale, (1.0 - pictureCoordinate.y * 2.0) * yScale);
  const vec3 rd = normalize(vec3(screen.x * 0.45, (screen.y - 0.41666663) * 0.45, -1.0));
  const vec3 ro = kEye;

  // The room: the wall at z = -2.6, the floor at y = 0 and the mat's top at 0.05 over its extent.
  float t = (-2.6 - ro.z) / rd.z;
  int surface = 0;  // 0 wall, 1 floor, 2 mat
  if (rd.y < 0.0) {
    const float tFloor = -ro.y / rd.y;
    if (tFloor < t) { t = tFloor; surface = 1; }
    const float tMat = (kMatTop - ro.y) / rd.y;
    const vec3 m = ro + rd * tMat;
    if (tMat < t + 1e-4 && abs(m.x) <= 3.4 && m.z >= -1.1 && m.z <= 3.8) { t = tMat; surface = 2; }
  }
  const Hit hit = meetItems(rd, screen, t);
  vec3 c;
  if (hit.item >= 0) {
    const mat3 axes = itemAxes(hit.item);
    const vec3 n = normalize(axes * hit.normal);
    const vec3 p = ro + rd * hit.t;
    const int shape = itemInt(hit.item, 15);
    const vec3 albedo = shape == 2 ? ballSurface(hit.local) : blockSurface(hit.item, hit.local, hit.normal);
    // Faces near the mat catch less light, and the mat's shadow reaches the foot of every block.
    const float foot = mix(0.55, 1.0, smoothstep(kMatTop, kMatTop + 0.35, p.y));
    const float shadow = (p.y < 0.3 ? mix(matShadow(p, screen), 1.0, smoothstep(0.05, 0.3, p.y)) : 1.0) * foot;
    c = shade(albedo, n, shadow, shape == 2 ? 1.0 : 0.25, rd);
    // Rounded wooden edges: a thin light rim where two faces meet.
    if (shape != 2) {
      const vec3 q = abs(hit.local) / itemHalf(hit.item);
      const vec3 edge = smoothstep(0.9, 0.985, q) * (1.0 - abs(hit.normal));
      c *= 1.0 + 0.25 * max(max(edge.x, edge.y), edge.z) - 0.12 * step(0.995, max(max(edge.x, edge.y), edge.z));
    }
  } else {
    const vec3 p = ro + rd * t;
    if (surface == 0) {
      const float nearFloor = smoothstep(0.0, 0.7, p.y);
      c = shade(wallColour(p, presence, level, beat), vec3(0, 0, 1), 1.0, 0.0, rd) * mix(0.7, 1.0, nearFloor);
    } else if (surface == 1) {
      const float nearWall = smoothstep(-2.6, -1.9, p.z);
      c = shade(floorColour(p), vec3(0, 1, 0), matShadow(p, screen), 0.3, rd) * mix(0.7, 1.0, nearWall);
    } else {
      c = shade(matColour(p), vec3(0, 1, 0), matShadow(p, screen), 0.05, rd);
    }
  }
  // Warm lamplight with the music, and a gentle vignette.
  c *= 1.0 + 0.08 * presence * (0.5 + 0.5 * level);
  const vec2 v = pictureCoordinate - 0.5;
  c *= 1.0 - 0.35 * dot(v, v);
  colour = vec4(c, 1.0);
}
