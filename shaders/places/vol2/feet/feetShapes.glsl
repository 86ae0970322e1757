// The eight shoes as volumes in shoe space (metres: x from heel to toe, y up from the floor, z across), negative
// inside: 0 military boot, 1 cowboy boot, 2 character shoe, 3 western dress boot, 4 oxford, 5 clown shoes,
// 6 sneaker, 7 spats. Every shoe is one last (a sole under an upper that rounds over the foot, its opening
// scooped out) with its own proportions, and its kind's extras: a shaft, a heel block, laces, a strap, a bulb
// of a toe, a cover over the instep and ankle. feetShoeParts tells the shading which part a point belongs to.

struct FeetLast {
  float heelX, toeX;          // the back of the heel and the tip of the toe
  float heelHalf, ballHalf;   // half widths at the heel and the ball
  float toeRadius;            // small for a pointed toe
  float sole;                 // the sole's thickness
  float heelRise;             // how high the heel stands on its block
  float collar, instep, toe;  // the upper's height at the heel, over the instep and at the toe
  float shaftTop;             // 0 for a low shoe
};

FeetLast feetLast(uint kind) {
  if (kind == 0u) return FeetLast(-0.086, 0.236, 0.036, 0.050, 0.038, 0.022, 0.010, 0.100, 0.090, 0.052, 0.245);
  if (kind == 1u) return FeetLast(-0.098, 0.276, 0.033, 0.045, 0.010, 0.011, 0.042, 0.100, 0.082, 0.034, 0.350);
  if (kind == 2u) return FeetLast(-0.086, 0.234, 0.029, 0.041, 0.026, 0.008, 0.045, 0.055, 0.050, 0.030, 0.0);
  if (kind == 3u) return FeetLast(-0.098, 0.256, 0.033, 0.045, 0.018, 0.010, 0.030, 0.095, 0.080, 0.034, 0.270);
  if (kind == 4u) return FeetLast(-0.092, 0.248, 0.034, 0.048, 0.034, 0.012, 0.012, 0.068, 0.072, 0.040, 0.0);
  if (kind == 5u) return FeetLast(-0.104, 0.300, 0.042, 0.058, 0.060, 0.014, 0.006, 0.080, 0.085, 0.050, 0.0);
  if (kind == 6u) return FeetLast(-0.088, 0.235, 0.036, 0.050, 0.038, 0.026, 0.0, 0.085, 0.082, 0.048, 0.0);
  return FeetLast(-0.092, 0.248, 0.034, 0.048, 0.034, 0.012, 0.012, 0.068, 0.072, 0.040, 0.0);
}

float feetSmin(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}

float feetSmax(float a, float b, float k) { return -feetSmin(-a, -b, k); }

float feetEllipsoid(vec3 p, vec3 r) {
  const float k0 = length(p / r);
  const float k1 = length(p / (r * r));
  return k0 * (k0 - 1.0) / max(k1, 1e-6);
}

// A 2-D capsule whose two ends have different radii, along +y from the origin to (0, h).
float feetUnevenCapsule(vec2 p, float r1, float r2, float h) {
  p.x = abs(p.x);
  const float b = (r1 - r2) / h;
  const float a = sqrt(1.0 - b * b);
  const float k = dot(p, vec2(-b, a));
  if (k < 0.0) return length(p) - r1;
  if (k > a * h) return length(p - vec2(0.0, h)) - r2;
  return dot(p, vec2(a, b)) - r1;
}

// Where the ball of the foot lies, 70 % of the way from heel to toe.
float feetBallX(FeetLast s) { return mix(s.heelX, s.toeX, 0.70); }

// The shoe's outline seen from above: heel circle to ball circle to toe circle.
float feetPlan(vec2 xz, FeetLast s) {
  const float heelCentre = s.heelX + s.heelHalf;
  const float ball = feetBallX(s);
  const float toeCentre = s.toeX - s.toeRadius;
  const float back = feetUnevenCapsule(vec2(xz.y, xz.x - heelCentre), s.heelHalf, s.ballHalf, ball - heelCentre);
  const float front = feetUnevenCapsule(vec2(xz.y, xz.x - ball), s.ballHalf, s.toeRadius, toeCentre - ball);
  return min(back, front);
}

// How far the sole stands off the floor along the shoe: the heel on its block, the toe sprung up a little.
float feetRise(float x, FeetLast s) {
  const float ball = feetBallX(s);
  const float heel = s.heelRise * (1.0 - smoothstep(s.heelX + 0.06, ball - 0.02, x));
  const float spring = smoothstep(ball, s.toeX, x);
  return heel + 0.010 * spring * spring;
}

// The upper's top line along the shoe, before it rounds off to the sides.
float feetTop(float x, FeetLast s) {
  const float ball = feetBallX(s);
  const float front = mix(s.instep, s.toe, smoothstep(ball - 0.12, s.toeX - 0.005, x));
  return mix(s.collar, front, smoothstep(s.heelX + 0.05, s.heelX + 0.13, x));
}

float feetSoleVolume(vec3 p, FeetLast s, float y) {
  const float plan = feetPlan(p.xz, s) - 0.003;
  return feetSmax(plan, abs(y - 0.5 * s.sole) - 0.5 * s.sole, 0.003);
}

float feetUpperVolume(vec3 p, FeetLast s, float y) {
  const float above = y - s.sole;
  const float side = feetPlan(p.xz, s) + 0.30 * max(above - 0.015, 0.0);
  const float top = y - (s.sole + feetTop(p.x, s) - 0.55 * p.z * p.z / s.ballHalf);
  float upper = feetSmax(side, top, 0.014);
  upper = feetSmax(upper, -above - 0.002, 0.002);
  // The opening for the foot, scooped out of the back of the upper.
  const vec3 hole = vec3(s.heelX + 0.075, s.sole + s.collar + 0.012, 0.0);
  return feetSmax(upper, -feetEllipsoid(vec3(p.x, y, p.z) - hole, vec3(0.070, 0.045, 0.78 * s.heelHalf)), 0.006);
}

// The block the heel stands on, tapering toward the floor.
float feetHeelBlock(vec3 p, FeetLast s) {
  if (s.heelRise < 0.005) return 1.0;
  const float lean = 1.0 - 0.25 * (1.0 - p.y / s.heelRise);
  const vec3 c = vec3(s.heelX + 0.034, 0.5 * (s.heelRise + s.sole), 0.0);
  const vec3 b = vec3(0.030 * lean, 0.5 * (s.heelRise + s.sole), 0.74 * s.heelHalf * lean);
  const vec3 q = abs(p - c) - b + 0.004;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0) - 0.004;
}

// A boot's shaft round the ankle, hollow at its top; the cowboy boot's top dips at front and back.
float feetShaft(vec3 p, FeetLast s, uint kind) {
  const vec2 centre = vec2(s.heelX + 0.062, 0.0);
  const vec2 radius = vec2(0.058, 0.046) * (kind == 0u ? 1.0 : 0.96);
  const vec2 d = p.xz - centre;
  const float round = (length(d / radius) - 1.0) * min(radius.x, radius.y);
  const float dips = kind == 1u ? 0.024 * d.x * d.x / (dot(d, d) + 1e-6) : 0.0;
  const float top = p.y - (s.shaftTop - dips);
  float shaft = feetSmax(round, top, 0.006);
  shaft = feetSmax(shaft, s.sole + 0.03 - p.y, 0.01);
  const float inner = (length(d / (radius - 0.006)) - 1.0) * min(radius.x, radius.y);
  return feetSmax(shaft, -max(inner, s.shaftTop - 0.06 - p.y), 0.003);
}

// The character shoe's ankle strap, a ring round the top of the opening.
float feetStrap(vec3 p, FeetLast s) {
  const vec3 c = p - vec3(s.heelX + 0.070, s.sole + s.heelRise + 0.044, 0.0);
  return length(vec2(length(c.xz / vec2(1.0, 0.72)) - 0.046, c.y)) - 0.005;
}

// A ridge of laces along the instep.
float feetLaces(vec3 p, FeetLast s, float y) {
  const float ball = feetBallX(s);
  const float from = s.heelX + 0.12, to = ball - 0.045;
  const float t = clamp((p.x - from) / (to - from), 0.0, 1.0);
  const float x = mix(from, to, t);
  const float height = s.sole + feetTop(x, s) - 0.004;
  return length(vec3(p.x - x, y - height, p.z)) - 0.011;
}

float volumeField(uint kind, vec3 p) {
  const FeetLast s = feetLast(kind);
  const float y = p.y - feetRise(p.x, s);
  float shoe = feetSmin(feetSoleVolume(p, s, y), feetUpperVolume(p, s, y), 0.003);
  shoe = min(shoe, feetHeelBlock(p, s));
  if (s.shaftTop > 0.0) shoe = feetSmin(shoe, feetShaft(p, s, kind), 0.012);
  if (kind == 0u || kind == 4u || kind == 6u) shoe = feetSmin(shoe, feetLaces(p, s, y), 0.006);
  if (kind == 2u) shoe = min(shoe, feetStrap(p, s));
  if (kind == 5u) {
    // The clown's bulb of a toe.
    shoe = feetSmin(shoe, feetEllipsoid(p - vec3(0.262, 0.066, 0.0), vec3(0.090, 0.064, 0.082)), 0.03);
  }
  if (kind == 7u) {
    // The spat: a cloth cover over the instep and round the ankle.
    const vec3 c = p - vec3(s.heelX + 0.065, 0.0, 0.0);
    const float ankle = feetSmax((length(c.xz / vec2(0.054, 0.045)) - 1.0) * 0.045, p.y - 0.168, 0.006);
    const float cover = feetEllipsoid(p - vec3(0.03, s.sole + 0.036, 0.0), vec3(0.105, 0.050, s.ballHalf + 0.003));
    shoe = feetSmin(shoe, feetSmax(feetSmin(ankle, cover, 0.03), s.sole + 0.012 - y, 0.004), 0.004);
  }
  return shoe;
}

// How a point of a shoe is coloured: x the share of its sole colour, y of its trim (stitching, strap, laces,
// the spat's cloth), z the share of the dark inside.
vec3 feetShoeParts(uint kind, vec3 p) {
  const FeetLast s = feetLast(kind);
  const float y = p.y - feetRise(p.x, s);
  const float sole = 1.0 - smoothstep(s.sole - 0.001, s.sole + 0.002, y);
  const float heel = s.heelRise > 0.005 && p.x < s.heelX + 0.07 && y < 0.002 ? 1.0 : 0.0;
  float trim = 0.0;
  const float ball = feetBallX(s);
  if (kind == 0u || kind == 4u || kind == 6u) trim = 1.0 - step(0.0, feetLaces(p, s, y) - 0.0015);
  if (kind == 1u || kind == 3u) {
    // Stitching curls on the shaft and a seam along the toe.
    const float curl = sin(p.y * 140.0 + 18.0 * sin(p.x * 40.0)) * sin(p.y * 60.0);
    trim = p.y > s.collar ? smoothstep(0.86, 0.95, curl) : 0.0;
    trim = max(trim, (1.0 - smoothstep(0.0006, 0.0016, abs(p.x - (ball - 0.05)))) * step(s.sole + 0.01, y));
  }
  if (kind == 2u) trim = feetStrap(p, s) < 0.0015 || abs(p.z) < 0.008 && p.x < ball - 0.02 ? 1.0 : 0.0;
  if (kind == 5u) trim = smoothstep(0.0, 0.004, y - s.collar + 0.004) * step(p.x, s.heelX + 0.16);
  if (kind == 6u) trim = max(trim, step(ball + 0.01, p.x) * (1.0 - smoothstep(s.sole + 0.014, s.sole + 0.018, y)));
  if (kind == 7u) trim = step(s.sole + 0.014, y) * step(p.x, 0.128 - 0.35 * max(y - 0.04, 0.0));
  const vec3 hole = vec3(s.heelX + 0.075, s.sole + s.collar + 0.012, 0.0);
  const float inside = 1.0 - smoothstep(-0.2, 0.05, length((vec3(p.x, y, p.z) - hole) / vec3(0.070, 0.045, 0.78 * s.heelHalf)) - 1.0);
  const float shaftInside = s.shaftTop > 0.0 ? step(s.shaftTop - 0.06, p.y) *
      (1.0 - smoothstep(0.046, 0.052, length((p.xz - vec2(s.heelX + 0.062, 0.0)) / vec2(1.0, 0.8)))) : 0.0;
  return vec3(max(sole, heel), trim, s.shaftTop > 0.0 || kind == 7u ? shaftInside : inside);
}
