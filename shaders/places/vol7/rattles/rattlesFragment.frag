#version 460
#extension GL_GOOGLE_include_directive : require
// Six cartoon rattles standing on a pastel patchwork quilt, the user's picture (or an appliqué sun when none is
// chosen) in a quilted frame above them. Back to front: the ball rolling on its stand, the ring rattle with
// three little rings sliding on its bar, the see-through barrel with eight beads on its cradle, the clapping
// paddles, the singing roly-poly and the flower. Each hops (a soft shadow stays on the quilt), tilts as it
// lands and wears its marks as little stars at its foot; soap bubbles rise with a rainbow rim; silence dims
// the quilt to a night blue and closes every eye. Stage units: x across, y up, 0 in the middle.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Rattles { float words[108]; } block;
layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D incomingPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 stagePoint;
layout(location = 0) out vec4 colour;

const float kPi = 3.14159265;
// The rattles are drawn this much larger than their spot's size.
const float kGrow = 1.45;
// The stage is framed wider than the picture and lifted, so that a band of quilt above the back row (whose
// tallest rattle reaches about 0.8) holds the picture's frame clear of every rattle.
const float kFrameScale = 1.15;
const float kFrameLift = 0.2;

float word(int i) { return block.words[i]; }
float frameTop() { return word(93) * kFrameScale + kFrameLift; }
vec4 placement(int k) { return vec4(word(8 + 4 * k), word(9 + 4 * k), word(10 + 4 * k), word(11 + 4 * k)); }
vec4 motion(int k) { return vec4(word(32 + 4 * k), word(33 + 4 * k), word(34 + 4 * k), word(35 + 4 * k)); }

mat2 rotation(float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)); }
float hash(vec2 n) { return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453); }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
vec3 paint(vec3 c, vec3 p, float d, float aa) { return mix(c, p, fill(d, aa)); }
float circle(vec2 q, vec2 c, float r) { return length(q - c) - r; }
float box(vec2 q, vec2 c, vec2 h, float r) {
  const vec2 d = abs(q - c) - h + r;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
}
float segment(vec2 q, vec2 a, vec2 b, float r) {
  const vec2 pa = q - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}
float ellipse(vec2 q, vec2 c, vec2 r) { return (length((q - c) / r) - 1.0) * min(r.x, r.y); }
// A soft shine from the upper left on a round shape of radius r around c.
vec3 shaded(vec3 base, vec2 q, vec2 c, float r) {
  const float lit = clamp(1.0 - length(q - c - vec2(-0.35, 0.4) * r) / (1.6 * r), 0.0, 1.0);
  const float shine = lit * lit * lit;
  return base * (0.72 + 0.4 * lit) + vec3(0.18) * shine * shine;
}

// ---- the quilt and the picture ----

vec3 patchColour(vec2 cell) {
  const vec3 palette[6] = vec3[](vec3(0.98, 0.80, 0.84), vec3(0.80, 0.90, 0.98), vec3(0.99, 0.93, 0.74),
                                 vec3(0.80, 0.94, 0.84), vec3(0.90, 0.84, 0.97), vec3(0.99, 0.86, 0.76));
  return palette[int(hash(cell + word(6) * 17.0) * 6.0) % 6];
}

vec3 quilt(vec2 p, float aa) {
  const float side = 0.34;
  const vec2 cell = floor(p / side);
  const vec2 f = p / side - cell;
  vec3 c = patchColour(cell);
  const float kind = hash(cell + 3.1);
  if (kind < 0.33) {
    const vec2 dots = fract(f * 4.0) - 0.5;
    c = mix(c, vec3(1.0), 0.35 * fill(length(dots) - 0.14, 0.06));
  } else if (kind < 0.66) {
    c *= 0.93 + 0.07 * step(0.5, fract((f.x + f.y) * 4.0));
  } else {
    const vec2 g = step(0.5, fract(f * 3.0));
    c *= 0.92 + 0.08 * abs(g.x - g.y);
  }
  // Puffed patches: darker toward the seams, dashed stitches just inside them.
  const vec2 edge = min(f, 1.0 - f);
  const float seam = min(edge.x, edge.y);
  c *= 0.88 + 0.12 * smoothstep(0.0, 0.25, seam);
  const float dash = step(0.5, fract((edge.x < edge.y ? f.y : f.x) * 10.0));
  c = mix(c, vec3(1.0, 0.98, 0.94), 0.5 * dash * fill(abs(seam - 0.06) - 0.008, aa / side));
  return c;
}

vec2 covering(vec2 uv, float pictureAspect, float frameAspect) {
  const vec2 scale = frameAspect > pictureAspect ? vec2(1.0, pictureAspect / frameAspect)
                                                 : vec2(frameAspect / pictureAspect, 1.0);
  return (uv - 0.5) * scale + 0.5;
}

vec3 appliqueSun(vec2 uv) {
  vec3 c = mix(vec3(0.72, 0.88, 0.99), vec3(0.88, 0.95, 1.0), uv.y);
  const vec2 q = uv - vec2(0.5, 0.58);
  const float a = atan(q.y, q.x);
  const float rays = length(q) - 0.2 - 0.04 * step(0.0, sin(a * 12.0));
  c = paint(c, vec3(1.0, 0.78, 0.30), rays, 0.01);
  c = paint(c, vec3(1.0, 0.88, 0.35), length(q) - 0.17, 0.01);
  c = paint(c, vec3(0.35, 0.22, 0.15), abs(length(q + vec2(0.0, 0.03)) - 0.08) - 0.012 + step(0.0, q.y + 0.03), 0.01);
  c = paint(c, vec3(0.35, 0.22, 0.15), min(length(q - vec2(-0.06, 0.05)), length(q - vec2(0.06, 0.05))) - 0.02, 0.01);
  const float cloud = min(ellipse(uv, vec2(0.2, 0.2), vec2(0.16, 0.07)), ellipse(uv, vec2(0.27, 0.25), vec2(0.08, 0.07)));
  return paint(c, vec3(1.0), cloud, 0.01);
}

vec3 framedPicture(vec3 c, vec2 p, float aa) {
  const vec2 extent = vec2(0.32, 0.2);
  const vec2 centre = vec2(0.0, frameTop() - 0.28);
  if (any(greaterThan(abs(p - centre), extent + 0.12))) return c;
  const float frame = box(p, centre, extent + 0.05, 0.06);
  c = mix(c, c * 0.7, 0.5 * fill(frame + 0.02, 0.04) * (1.0 - fill(frame, aa)));
  c = paint(c, vec3(0.97, 0.62, 0.70), frame, aa);
  const vec2 border = abs(p - centre) - extent - 0.025;
  const float dash = step(0.5, fract((border.x > border.y ? p.y : p.x) * 22.0));
  c = mix(c, vec3(1.0, 0.95, 0.97), dash * fill(abs(max(border.x, border.y)), aa + 0.004));
  const vec2 uv = (p - centre) / (2.0 * extent) + 0.5;
  vec3 inside;
  if (word(2) > 0.5) {
    const float frameAspect = extent.x / extent.y;
    const vec2 spot = chosenPictureSpot(vec2(uv.x, 1.0 - uv.y));
    const vec3 now = texture(sampler2D(currentPicture, pictureLinear), covering(spot, word(4), frameAspect)).rgb;
    const vec3 next = texture(sampler2D(incomingPicture, pictureLinear), covering(spot, word(5), frameAspect)).rgb;
    // The pictures arrive as light; the quilt is painted in screen tones and turned into light at the end.
    inside = pow(mix(now, next, clamp(word(3), 0.0, 1.0)), vec3(1.0 / 2.2));
  } else {
    inside = appliqueSun(uv);
  }
  return paint(c, inside, box(p, centre, extent, 0.03), aa);
}

// ---- faces, marks and shadows ----

// Eyes at ±spread, a smile below; shut eyes when asleep, `open` opens the mouth into an O.
vec3 face(vec3 c, vec2 q, vec2 at, float scale, float open, float aa) {
  const vec2 f = (q - at) / scale;
  if (dot(f, f) > 0.64) return c;
  const float a = aa / scale;
  const float asleep = word(7);
  const vec3 ink = vec3(0.22, 0.14, 0.16);
  c = paint(c, vec3(1.0, 0.6, 0.65), min(length(f - vec2(-0.55, -0.18)), length(f - vec2(0.55, -0.18))) - 0.16, a);
  const vec2 e = vec2(abs(f.x) - 0.32, f.y - 0.12);
  if (asleep > 0.5) {
    c = paint(c, ink, abs(length(e + vec2(0.0, 0.08)) - 0.1) - 0.03 + step(0.0, e.y + 0.04) * 0.2, a);
  } else {
    c = paint(c, ink, ellipse(e, vec2(0.0), vec2(0.09, 0.13)), a);
    c = paint(c, vec3(1.0), length(e - vec2(0.03, 0.05)) - 0.035, a);
  }
  if (open > 0.05) {
    c = paint(c, vec3(0.55, 0.12, 0.18), ellipse(f, vec2(0.0, -0.28), vec2(0.14, 0.05 + 0.2 * open)), a);
  } else {
    c = paint(c, ink, abs(length(f - vec2(0.0, -0.02)) - 0.3) - 0.035 + step(-0.12, f.y) * 1.0, a);
  }
  return c;
}

vec3 star(vec3 c, vec2 q, vec2 at, float r, vec3 tint, float aa) {
  const vec2 d = q - at;
  const float a = atan(d.y, d.x) + kPi / 2.0;
  const float edge = length(d) - r * (0.62 + 0.38 * cos(5.0 * a) * 0.9);
  return paint(c, tint, edge, aa);
}

vec3 marksAndShadow(vec3 c, vec2 p, int k, float aa) {
  const vec4 place = placement(k);
  const float lift = max(motion(k).x, 0.0);
  const float spread = 1.0 / (1.0 + 0.8 * lift);
  const vec2 q = (p - place.xy) / (kGrow * place.z);
  if (length(q) > 2.2) return c;
  c = mix(c, c * 0.72, 0.55 * spread * fill(ellipse(q, vec2(0.0, 0.0), vec2(0.95, 0.2) * (0.6 + 0.4 * spread)),
                                                0.15));
  const float shown = word(84 + k);
  if (abs(q.y + 0.38) > 0.16 || abs(q.x) > 1.0) return c;
  for (int i = 0; i < 6; ++i) {
    const float alpha = clamp(shown - float(i), 0.0, 1.0);
    if (alpha <= 0.0) break;
    const vec2 at = vec2((float(i) - 2.5) * 0.32, -0.38);
    c = mix(c, star(c, q, at, 0.14, vec3(1.0, 0.74, 0.12), aa / (kGrow * place.z)), alpha);
  }
  return c;
}

// ---- the six rattles, in their own units: base at the origin, up the y axis, about 2.6 tall ----

vec3 handle(vec3 c, vec2 q, vec3 tint, float aa) {
  c = paint(c, tint * 0.8, segment(q, vec2(0.0, 0.25), vec2(0.0, 1.05), 0.13), aa);
  c = paint(c, shaded(tint, q, vec2(0.0, 0.25), 0.24), circle(q, vec2(0.0, 0.24), 0.24), aa);
  return paint(c, vec3(1.0, 0.95, 0.85), box(q, vec2(0.0, 0.62), vec2(0.16, 0.05), 0.04), aa);
}

vec3 ballRattle(vec3 c, vec2 q, vec4 m, float aa) {
  // A round cradle on the quilt and the ball rolling in it.
  c = paint(c, vec3(0.55, 0.80, 0.95), box(q, vec2(0.0, 0.16), vec2(1.0, 0.16), 0.12), aa);
  const float r = 0.86;
  const vec2 centre = vec2(r * m.w, 1.12);
  const vec2 d = rotation(-m.z) * (q - centre);
  const float a = atan(d.y, d.x);
  const vec3 stripes[4] = vec3[](vec3(0.98, 0.32, 0.36), vec3(1.0, 0.86, 0.30), vec3(0.35, 0.62, 0.98),
                                 vec3(0.98, 0.98, 0.96));
  const vec3 stripe = stripes[int(floor((a + kPi) / (kPi / 3.0))) % 4];
  c = paint(c, shaded(stripe, q, centre, r), circle(q, centre, r), aa);
  c = paint(c, vec3(0.98, 0.98, 0.96), circle(q, centre, 0.17), aa);
  return face(c, q, centre + vec2(0.0, -0.05), 0.5, 0.0, aa);
}

vec3 ringRattle(vec3 c, vec2 q, vec4 m, float aa) {
  c = handle(c, q, vec3(0.40, 0.80, 0.75), aa);
  const vec2 centre = vec2(0.0, 1.85);
  const float glow = m.z;
  const float ring = abs(length(q - centre) - 0.72) - 0.15;
  c = mix(c, c + vec3(0.3, 0.5, 0.45) * glow, 0.6 * fill(ring - 0.12, 0.12));
  c = paint(c, shaded(vec3(0.30, 0.76, 0.72), q, centre, 0.9), ring, aa);
  c = paint(c, vec3(0.92, 0.86, 0.70), segment(q, centre - vec2(0.62, 0.0), centre + vec2(0.62, 0.0), 0.05), aa);
  const vec3 tints[3] = vec3[](vec3(0.98, 0.45, 0.55), vec3(1.0, 0.80, 0.28), vec3(0.55, 0.55, 0.98));
  for (int i = 0; i < 3; ++i) {
    const vec2 at = centre + vec2(word(56 + i), 0.0);
    c = paint(c, shaded(tints[i], q, at, 0.2), abs(ellipse(q, at, vec2(0.09, 0.19))) - 0.045, aa);
  }
  return face(c, q, vec2(0.0, 0.68), 0.22, 0.0, aa);
}

vec3 barrelRattle(vec3 c, vec2 q, vec4 m, float turn, float aa) {
  const vec2 centre = vec2(0.0, 1.05);
  const float unit = 0.62;  // rattle units per bead unit
  // The cradle stays; the barrel turns in it.
  c = paint(c, vec3(0.95, 0.62, 0.35), box(q, vec2(0.0, 0.12), vec2(1.05, 0.12), 0.08), aa);
  c = paint(c, vec3(0.90, 0.55, 0.30), min(segment(q, vec2(-0.8, 0.15), vec2(-0.45, 0.65), 0.09),
                                           segment(q, vec2(0.8, 0.15), vec2(0.45, 0.65), 0.09)), aa);
  const vec2 b = rotation(-turn) * (q - centre) / unit;
  const float a = aa / unit;
  const float shell = segment(b, vec2(-1.1, 0.0), vec2(1.1, 0.0), 0.59 + 0.07);
  if (shell > 0.1) return c;
  vec3 inside = mix(c, vec3(0.80, 0.92, 1.0), 0.45 + 0.2 * m.z);
  const vec3 beads[4] = vec3[](vec3(0.98, 0.35, 0.40), vec3(1.0, 0.82, 0.25), vec3(0.40, 0.78, 0.45),
                               vec3(0.45, 0.55, 0.98));
  for (int i = 0; i < 8; ++i) {
    const vec2 at = vec2(word(60 + 2 * i), word(61 + 2 * i));
    inside = paint(inside, shaded(beads[i % 4], b, at, 0.27), circle(b, at, 0.25), a);
  }
  c = paint(c, inside, shell + 0.07, a);
  c = paint(c, vec3(0.45, 0.68, 0.92), abs(shell + 0.035) - 0.035, a);
  c = mix(c, vec3(1.0), 0.5 * fill(segment(b, vec2(-0.9, 0.38), vec2(0.7, 0.38), 0.06), a));
  const float caps = max(abs(b.x) - 1.55, shell);
  return paint(c, vec3(0.98, 0.50, 0.60), max(caps, -abs(b.x) + 1.3), a);
}

vec3 paddleRattle(vec3 c, vec2 q, vec4 m, float aa) {
  c = handle(c, q, vec3(0.98, 0.62, 0.42), aa);
  const vec2 hinge = vec2(0.0, 1.05);
  const float open = m.z;
  const vec3 tints[2] = vec3[](vec3(0.98, 0.55, 0.72), vec3(1.0, 0.84, 0.35));
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0 : 1.0;
    const vec2 r = rotation(s * open * 1.1) * (q - hinge);
    const vec2 at = vec2(s * 0.05, 0.85);
    c = paint(c, tints[side] * 0.75, segment(r, vec2(s * 0.05, 0.0), at, 0.07), aa);
    c = paint(c, shaded(tints[side], r, at, 0.55), ellipse(r, at, vec2(0.42, 0.52)), aa);
    c = paint(c, tints[side] * 1.08, ellipse(r, at + vec2(0.0, 0.02), vec2(0.3, 0.38)), aa);
  }
  const vec2 front = rotation(open * 1.1) * (q - hinge);
  return face(c, front, vec2(0.05, 0.85), 0.3, 0.0, aa);
}

vec3 rolyPoly(vec3 c, vec2 q, vec4 m, float lean, float aa) {
  // It rolls on its round bottom: the body turns about the bottom's centre, which moves with the lean.
  const float r = 0.82;
  const vec2 bottom = vec2(-r * lean, r);
  const vec2 b = rotation(-lean) * (q - bottom);
  c = paint(c, shaded(vec3(0.70, 0.55, 0.95), b, vec2(0.0), r), circle(b, vec2(0.0), r), aa);
  c = paint(c, vec3(0.98, 0.96, 0.90), ellipse(b, vec2(0.0, -0.12), vec2(0.5, 0.46)), aa);
  const vec2 head = vec2(0.0, 1.1);
  c = paint(c, shaded(vec3(1.0, 0.86, 0.78), b, head, 0.55), circle(b, head, 0.55), aa);
  c = paint(c, vec3(0.55, 0.40, 0.85), ellipse(b, head + vec2(0.0, 0.42), vec2(0.5, 0.2)), aa);
  c = paint(c, vec3(1.0, 0.85, 0.3), circle(b, head + vec2(0.0, 0.65), 0.09), aa);
  // It looks up as the melody climbs and sings as loud as its band.
  const vec2 look = head + vec2(0.0, 0.08 * m.z - 0.05);
  c = face(c, b, look, 0.36, clamp(m.w * 1.6, 0.0, 1.0), aa);
  if (m.w > 0.08) {
    const vec2 note = b - head - vec2(0.75, 0.45 + 0.25 * m.z);
    const float ink = min(circle(note, vec2(0.0), 0.09), box(note, vec2(0.08, 0.2), vec2(0.02, 0.2), 0.0));
    c = paint(c, vec3(0.35, 0.25, 0.6), ink, aa);
  }
  return c;
}

vec3 flowerRattle(vec3 c, vec2 q, vec4 m, float aa) {
  c = handle(c, q, vec3(0.50, 0.80, 0.45), aa);
  const vec2 centre = vec2(0.0, 1.78);
  const vec2 d = q - centre;
  const float a = atan(d.y, d.x) + 2.0 * m.w;
  const float petals = length(d) - (0.55 + 0.2 * cos(6.0 * a)) - 0.06 * m.z;
  c = paint(c, vec3(0.95, 0.45, 0.60) * 0.85, petals - 0.03, aa);
  c = paint(c, shaded(vec3(1.0, 0.55, 0.70), q, centre, 0.8), petals, aa);
  c = paint(c, shaded(vec3(1.0, 0.86, 0.30), q, centre, 0.4), circle(q, centre, 0.38), aa);
  return face(c, q, centre, 0.26, 0.0, aa);
}

vec3 rattle(vec3 c, vec2 p, int k, float aa) {
  const vec4 place = placement(k);
  const vec4 m = motion(k);
  const float lift = 0.6 * m.x;
  vec2 q = (p - place.xy) / (kGrow * place.z) - vec2(0.0, lift);
  // The ring and the flower turn whole; the barrel turns in its cradle and the roly-poly rolls.
  const float pose = k == 1 || k == 5 ? place.w : 0.0;
  q = rotation(-(m.y + pose)) * q;
  if (abs(q.x) > 1.4 || q.y < -0.3 || q.y > 2.85) return c;
  const float a = aa / (kGrow * place.z);
  if (k == 0) return ballRattle(c, q, m, a);
  if (k == 1) return ringRattle(c, q, m, a);
  if (k == 2) return barrelRattle(c, q, m, place.w, a);
  if (k == 3) return paddleRattle(c, q, m, a);
  if (k == 4) return rolyPoly(c, q, m, place.w, a);
  return flowerRattle(c, q, m, a);
}

vec3 bubbles(vec3 c, vec2 p, float aa) {
  for (int j = 0; j < 3; ++j) {
    const vec4 b = vec4(word(96 + 4 * j), word(97 + 4 * j), word(98 + 4 * j), word(99 + 4 * j));
    if (b.z <= 0.0) continue;
    const float d = length(p - b.xy);
    if (d > b.z + aa * 2.0) continue;
    const vec3 rainbow = 0.5 + 0.5 * cos(b.w + 6.0 * d / b.z + vec3(0.0, 2.1, 4.2));
    c = mix(c, c * 0.9 + 0.15, 0.25 * fill(d - b.z, aa));
    c = mix(c, mix(rainbow, vec3(1.0), 0.35), 0.75 * fill(abs(d - b.z + 0.006) - 0.005, aa));
    c = mix(c, vec3(1.0), 0.8 * fill(length(p - b.xy - vec2(-0.35, 0.4) * b.z) - 0.22 * b.z, aa));
  }
  return c;
}

void main() {
  const vec2 p = stagePoint * kFrameScale + vec2(0.0, kFrameLift);
  const float aa = max(word(1) * kFrameScale, 1e-4);
  vec3 c = quilt(p, aa);
  c = framedPicture(c, p, aa);
  for (int k = 0; k < 6; ++k) c = marksAndShadow(c, p, k, aa);
  for (int i = 0; i < 6; ++i) c = rattle(c, p, int(word(76 + i)), aa);
  c = bubbles(c, p, aa);
  const vec2 fromMiddle = stagePoint / vec2(word(92), word(93));
  c *= 1.0 - 0.22 * dot(fromMiddle, fromMiddle) * 0.5;
  const float asleep = clamp(word(7), 0.0, 1.0);
  c = mix(c, c * vec3(0.42, 0.46, 0.72), 0.6 * asleep);
  colour = vec4(pow(c, vec3(2.2)), 1.0);
}
