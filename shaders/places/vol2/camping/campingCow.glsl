// One cow's shape in its own space (metres; x towards the head, y up, z to its left, the hooves on y = 0) as a
// signed distance, negative inside: a long body over four legs, a neck, a broad head with a muzzle, two wide
// horns and a tail. Each part also says which bone moves it, how much of its coat grows locks and its colour.
float smoothUnion(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}
float ellipsoidDistance(vec3 p, vec3 r) {
  const float k0 = length(p / r), k1 = length(p / (r * r));
  return k0 * (k0 - 1.0) / max(k1, 1e-6);
}
float capsuleDistance(vec3 p, vec3 a, vec3 b, float ra, float rb) {
  const vec3 pa = p - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - mix(ra, rb, h);
}

const vec3 kLegTop[4] = vec3[4](vec3(0.38, 0.64, 0.15), vec3(0.38, 0.64, -0.15), vec3(-0.38, 0.64, 0.15),
                                vec3(-0.38, 0.64, -0.15));

// Parts: 0 body, 1 neck, 2 head, 3 muzzle, 4 horns, 5 to 8 legs, 9 tail.
float cowPart(vec3 p, out int part) {
  float d = ellipsoidDistance(p - vec3(0.05, 0.80, 0.0), vec3(0.60, 0.30, 0.27));
  d = smoothUnion(d, ellipsoidDistance(p - vec3(-0.36, 0.80, 0.0), vec3(0.30, 0.29, 0.26)), 0.08);
  d = smoothUnion(d, ellipsoidDistance(p - vec3(0.36, 0.82, 0.0), vec3(0.28, 0.32, 0.26)), 0.08);
  part = 0;
  float best = d;
  const float neck = capsuleDistance(p, vec3(0.45, 0.86, 0.0), vec3(0.74, 0.84, 0.0), 0.17, 0.13);
  d = smoothUnion(d, neck, 0.08);
  if (neck < best) { best = neck; part = 1; }
  const float head = ellipsoidDistance(p - vec3(0.82, 0.76, 0.0), vec3(0.16, 0.15, 0.13));
  d = smoothUnion(d, head, 0.05);
  if (head < best) { best = head; part = 2; }
  const float muzzle = ellipsoidDistance(p - vec3(0.96, 0.66, 0.0), vec3(0.09, 0.085, 0.095));
  d = smoothUnion(d, muzzle, 0.04);
  if (muzzle < best) { best = muzzle; part = 3; }
  for (int side = -1; side <= 1; side += 2) {
    const vec3 root = vec3(0.84, 0.86, 0.07 * float(side));
    const vec3 bend = vec3(0.84, 0.88, 0.26 * float(side)), tip = vec3(0.90, 1.02, 0.36 * float(side));
    const float horn = min(capsuleDistance(p, root, bend, 0.035, 0.025), capsuleDistance(p, bend, tip, 0.025, 0.008));
    d = smoothUnion(d, horn, 0.015);
    if (horn < best) { best = horn; part = 4; }
  }
  for (int leg = 0; leg < 4; ++leg) {
    const vec3 top = kLegTop[leg];
    const float limb = capsuleDistance(p, top, vec3(top.x, 0.05, top.z), 0.085, 0.055);
    d = smoothUnion(d, limb, 0.05);
    if (limb < best) { best = limb; part = 5 + leg; }
  }
  const float tail = capsuleDistance(p, vec3(-0.62, 0.92, 0.0), vec3(-0.72, 0.42, 0.0), 0.03, 0.02);
  d = smoothUnion(d, tail, 0.03);
  if (tail < best) part = 9;
  return max(d, -p.y);
}

float cowDistance(vec3 p) {
  int part;
  return cowPart(p, part);
}
