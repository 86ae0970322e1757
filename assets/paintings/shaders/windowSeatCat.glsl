// The window seat's cat, shared by the traced picture (the cat at rest) and the live drawing (the cat breathing,
// turning its head and twitching its ears with the music). Points are in the cat's own frame (its framing thing
// 4), divided by its scale, with the cat's length along x (its head at +x), up along y, the window towards -z.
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

vec3 catHeadCentre(float turn) { return vec3(0.15 + 0.02 * sin(turn), 0.2, 0.02 - 0.03 * sin(turn)); }

// The cat's signed distance, and in `part` which part is nearest: 0 body, 1 head, 2 ears, 3 tail, 4 nose.
float catShape(vec3 p, float breath, float turn, vec2 ears, out int part) {
  const float swell = 1.0 + 0.06 * breath;
  float body = catEllipsoid(p - vec3(-0.01, 0.09, 0.04), vec3(0.17, 0.095 * swell, 0.12 * swell));
  body = catBlend(body, catEllipsoid(p - vec3(0.09, 0.07, 0.1), vec3(0.07, 0.05, 0.06)), 0.04);  // the paws tucked in
  const vec3 h = catHeadCentre(turn);
  const vec3 q = p - h;
  const float c = cos(turn), s = sin(turn);
  const vec3 r = vec3(c * q.x - s * q.z, q.y, s * q.x + c * q.z);  // the head's own frame, its face towards -z
  float head = catEllipsoid(r, vec3(0.075, 0.065, 0.07));
  head = catBlend(head, catEllipsoid(r - vec3(0.0, -0.018, -0.055), vec3(0.035, 0.028, 0.03)), 0.02);
  const float earL = catCapsule(r, vec3(-0.04, 0.04, 0.0), vec3(-0.048, 0.1 + 0.015 * ears.x, -0.005), 0.014);
  const float earR = catCapsule(r, vec3(0.04, 0.04, 0.0), vec3(0.048, 0.1 + 0.015 * ears.y, -0.005), 0.014);
  const float ear = min(earL, earR);
  const float tail = min(catCapsule(p, vec3(-0.15, 0.04, 0.04), vec3(-0.2, 0.025, 0.1), 0.022),
                         catCapsule(p, vec3(-0.2, 0.025, 0.1), vec3(-0.08, 0.02, 0.17), 0.02));
  float d = body;
  part = 0;
  if (head < d) d = head, part = 1;
  if (ear < d) d = ear, part = 2;
  if (tail < d) d = tail, part = 3;
  return catBlend(body, min(min(head, ear), tail), 0.02) * 0.5 + d * 0.5;
}

// A ginger tabby's coat at a point of the cat: stripes across its back and tail, a paler belly and muzzle.
vec3 catFur(vec3 p, int part) {
  const vec3 ginger = vec3(0.62, 0.3, 0.1), pale = vec3(0.8, 0.62, 0.42);
  const float stripes = smoothstep(0.2, 0.6, sin(p.x * 90.0 + sin(p.z * 30.0) * 2.0));
  vec3 fur = mix(ginger, ginger * 0.55, stripes * 0.8);
  if (part == 0 && p.y < 0.05) fur = mix(fur, pale, 0.6);
  if (part == 2) fur = vec3(0.45, 0.2, 0.08);
  return fur;
}
