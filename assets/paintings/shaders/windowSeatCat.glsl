// The window seat's cat, shared by the traced picture (the cat at rest) and the live drawing (the cat breathing,
// turning its head and twitching its ears with the music). Points are in the cat's own frame (its framing thing
// 4), divided by its scale, with the cat's length along x (its head at +x), up along y, the window towards -z.
// It lies as a cat lies on a cushion watching a window: tucked into a loaf, haunches at the back, shoulders and
// chest up at the front, paws folded under, the tail wrapped round its side towards the room, its round head
// with wide cheeks turned to the glass, two pointed ears standing up.
// Its pose: `breath` the swell of its flanks (0 at rest), `turn` the head's turn in radians, `ears` each ear's lift.

float catEllipsoid(vec3 p, vec3 r) {
  const float k0 = length(p / r), k1 = length(p / (r * r));
  return k0 * (k0 - 1.0) / max(k1, 1e-6);
}
float catCapsule(vec3 p, vec3 a, vec3 b, float radius) {
  const vec3 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - radius;
}
float catBlend(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}
// A cone from radius ra at a to radius rb at b.
float catCone(vec3 p, vec3 a, vec3 b, float ra, float rb) {
  const float rba = rb - ra, baba = dot(b - a, b - a), papa = dot(p - a, p - a), paba = dot(p - a, b - a) / baba;
  const float x = sqrt(max(papa - paba * paba * baba, 0.0));
  const float cax = max(0.0, x - (paba < 0.5 ? ra : rb)), cay = abs(paba - 0.5) - 0.5;
  const float f = clamp((rba * (x - ra) + paba * baba) / (rba * rba + baba), 0.0, 1.0);
  const float cbx = x - ra - f * rba, cby = paba - f;
  const float s = cbx < 0.0 && cay < 0.0 ? -1.0 : 1.0;
  return s * sqrt(min(cax * cax + cay * cay * baba, cbx * cbx + cby * cby * baba));
}

vec3 catHeadCentre(float turn) { return vec3(0.15 + 0.015 * sin(turn), 0.19, 0.01 - 0.03 * sin(turn)); }

// A point in the head's own frame, its face towards -z.
vec3 catHeadFrame(vec3 p, float turn) {
  const vec3 q = p - catHeadCentre(turn);
  const float c = cos(turn), s = sin(turn);
  return vec3(c * q.x - s * q.z, q.y, s * q.x + c * q.z);
}

// An ear on side `side`: a pointed cone, thin from front to back, leaning out a little.
float catEar(vec3 r, float side, float lift) {
  const vec3 base = vec3(side * 0.036, 0.036, 0.004), tip = vec3(side * 0.054, 0.094 + 0.012 * lift, 0.012);
  return catCone((r - base) * vec3(1.0, 1.0, 2.2) + base, base, tip, 0.024, 0.002) * 0.45;
}

// The cat's signed distance, and in `part` which part is nearest: 0 body, 1 head, 2 ears, 3 tail, 4 eyes and nose.
float catShape(vec3 at, float breath, float turn, vec2 ears, out int part) {
  const vec3 p = at - vec3(0.015, 0.0, 0.0);  // the whole cat a little forward, inside its live row's box
  const float swell = 1.0 + 0.05 * breath;
  float body = catEllipsoid(p - vec3(-0.02, 0.08, 0.02), vec3(0.16, 0.08 * swell, 0.105 * swell));
  body = catBlend(body, catEllipsoid(p - vec3(-0.1, 0.075, 0.045), vec3(0.08, 0.075, 0.085)), 0.04);  // the haunch
  body = catBlend(body, catEllipsoid(p - vec3(0.09, 0.1, 0.0), vec3(0.075, 0.09, 0.08)), 0.05);      // chest and shoulders
  const float paws = min(catEllipsoid(p - vec3(0.165, 0.02, -0.025), vec3(0.034, 0.02, 0.026)),
                         catEllipsoid(p - vec3(0.16, 0.02, 0.045), vec3(0.034, 0.02, 0.026)));
  body = catBlend(body, paws, 0.015);
  const vec3 r = catHeadFrame(p, turn);
  float head = catEllipsoid(r, vec3(0.066, 0.058, 0.062));
  head = catBlend(head, catEllipsoid(r - vec3(0.0, -0.018, -0.016), vec3(0.07, 0.04, 0.05)), 0.02);   // the cheeks
  head = catBlend(head, catEllipsoid(r - vec3(0.0, -0.02, -0.056), vec3(0.027, 0.02, 0.02)), 0.012);  // the muzzle
  const float ear = min(catEar(r, -1.0, ears.x), catEar(r, 1.0, ears.y));
  const float eyes = min(length(r - vec3(-0.024, 0.006, -0.052)), length(r - vec3(0.024, 0.006, -0.052))) - 0.011;
  const float nose = length(r - vec3(0.0, -0.008, -0.076)) - 0.007;
  const float tail = min(min(catCapsule(p, vec3(-0.165, 0.04, 0.03), vec3(-0.14, 0.022, 0.12), 0.021),
                             catCapsule(p, vec3(-0.14, 0.022, 0.12), vec3(-0.04, 0.018, 0.152), 0.02)),
                         catCapsule(p, vec3(-0.04, 0.018, 0.152), vec3(0.07, 0.018, 0.135), 0.018));
  float d = body;
  part = 0;
  if (head < d) d = head, part = 1;
  if (ear < d) d = ear, part = 2;
  if (tail < d) d = tail, part = 3;
  if (min(eyes, nose) < d) d = min(eyes, nose), part = 4;
  const float joined = catBlend(catBlend(body, head, 0.03), min(ear, tail), 0.012);
  return min(joined, min(eyes, nose));
}

// A ginger tabby's coat at a point of the cat: dark stripes across its back, rings round its tail, an M on its
// brow, a cream chest, muzzle and paws, the ears' backs darker.
vec3 catFur(vec3 p, int part) {
  const vec3 ginger = vec3(0.66, 0.32, 0.1), dark = vec3(0.38, 0.15, 0.04), cream = vec3(0.86, 0.7, 0.5);
  const float stripes = smoothstep(0.25, 0.75, sin(p.x * 70.0 + sin(p.z * 25.0) * 1.5) * 0.5 + 0.5);
  vec3 fur = mix(ginger, dark, stripes * smoothstep(0.06, 0.14, p.y) * 0.85);
  if (part == 0 && (p.y < 0.045 || p.x > 0.13)) fur = mix(fur, cream, 0.7);
  if (part == 1) fur = mix(ginger, dark, 0.5 * step(0.6, fract((p.x - 0.15) * 60.0)) * step(0.2, p.y - 0.17));
  if (part == 1 && p.y < 0.18) fur = mix(fur, cream, 0.6);
  if (part == 2) fur = dark * 1.2;
  if (part == 3) fur = mix(ginger, dark, step(0.5, fract(p.x * 22.0 + p.z * 10.0)));
  if (part == 4) fur = vec3(0.12, 0.16, 0.04);
  return fur;
}
