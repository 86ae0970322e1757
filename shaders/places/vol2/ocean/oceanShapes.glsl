// The volumes of the Sea's five baked shapes, negative inside: 0 a fish, 1 a dolphin, 2 an orca, 3 a cormorant
// with its wings spread, 4 a can buoy with its lamp. Shape space: x from tail to head, y up, z across; each
// shape stays well inside its sampling box.

float sdEllipsoid(vec3 p, vec3 r) {
  const float k0 = length(p / r);
  const float k1 = length(p / (r * r));
  return k0 * (k0 - 1.0) / k1;
}

float sdCapsule(vec3 p, vec3 a, vec3 b, float r) {
  const vec3 pa = p - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - r;
}

float sdCylinder(vec3 p, float halfHeight, float r) {
  const vec2 d = abs(vec2(length(p.xz), p.y)) - vec2(r, halfHeight);
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

float smoothUnion(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}

// A thin fin: a flat outline (its signed distance `outline` in the fin's plane) given a half thickness.
float fin(float outline, float across, float halfThickness) {
  const vec2 d = vec2(outline, abs(across) - halfThickness);
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

// A tail fin in the x-y plane (fish) or the x-z plane (whales): from `root` back to `tip`, as wide at the tip
// as `spread`, with a notch in its trailing edge.
float tailOutline(float x, float side, float root, float tip, float spread) {
  const float t = clamp((root - x) / (root - tip), 0.0, 1.0);
  const float halfWidth = 0.015 + spread * pow(t, 0.8);
  const float notch = tip + 0.35 * (root - tip) * (1.0 - abs(side) / max(spread, 1e-3));
  return max(max(x - root, notch - x), abs(side) - halfWidth);
}

float fishVolume(vec3 p) {
  float d = sdEllipsoid(p - vec3(0.0, 0.0, 0.0), vec3(0.33, 0.105, 0.055));
  d = smoothUnion(d, sdCapsule(p, vec3(-0.2, 0.0, 0.0), vec3(-0.41, 0.0, 0.0), 0.022), 0.05);
  d = smoothUnion(d, fin(tailOutline(p.x, p.y, -0.39, -0.52, 0.13), p.z, 0.009), 0.02);
  const float dorsal = max(max(p.y - (0.17 - 0.5 * abs(p.x + 0.03)), 0.05 - p.y), abs(p.x + 0.03) - 0.11);
  d = smoothUnion(d, fin(dorsal, p.z, 0.008), 0.02);
  const float anal = max(max(-p.y - (0.13 - 0.7 * abs(p.x + 0.2)), p.y + 0.04), abs(p.x + 0.2) - 0.07);
  return smoothUnion(d, fin(anal, p.z, 0.008), 0.02);
}

float whaleVolume(vec3 p, bool orca) {
  const float girth = orca ? 0.145 : 0.1;
  float d = sdEllipsoid(p - vec3(-0.03, 0.0, 0.0), vec3(orca ? 0.44 : 0.42, girth, girth * 0.95));
  d = smoothUnion(d, sdCapsule(p, vec3(-0.25, 0.0, 0.0), vec3(orca ? -0.49 : -0.47, 0.01, 0.0), orca ? 0.045 : 0.032),
                  0.08);
  if (orca) {
    d = smoothUnion(d, sdEllipsoid(p - vec3(0.28, -0.01, 0.0), vec3(0.2, 0.12, 0.12)), 0.06);
  } else {
    d = smoothUnion(d, sdEllipsoid(p - vec3(0.28, 0.015, 0.0), vec3(0.12, 0.075, 0.07)), 0.05);
    d = smoothUnion(d, sdCapsule(p, vec3(0.35, -0.02, 0.0), vec3(0.48, -0.03, 0.0), 0.022), 0.04);
  }
  const float base = orca ? 0.11 : 0.075;
  const float top = orca ? 0.4 : 0.24;
  const float up = clamp((p.y - base) / (top - base), 0.0, 1.0);
  const float front = (orca ? 0.06 : 0.07) - up * (orca ? 0.1 : 0.17);
  const float back = (orca ? -0.14 : -0.12) - up * (orca ? 0.0 : 0.07) + up * up * (orca ? 0.11 : 0.1);
  const float dorsal = max(max(p.y - top, base - 0.03 - p.y), max(p.x - front, back - p.x));
  d = smoothUnion(d, fin(dorsal, p.z, orca ? 0.016 : 0.013), 0.03);
  const float root = orca ? -0.46 : -0.44;
  d = smoothUnion(d, fin(tailOutline(p.x, p.z, root, orca ? -0.6 : -0.565, orca ? 0.24 : 0.19), p.y - 0.01, 0.012),
                  0.03);
  const vec3 flipper = vec3(p.x - (orca ? 0.17 : 0.13), p.y + (orca ? 0.12 : 0.075), abs(p.z) - (orca ? 0.16 : 0.11));
  return smoothUnion(d, sdEllipsoid(flipper, orca ? vec3(0.08, 0.02, 0.08) : vec3(0.07, 0.014, 0.055)), 0.03);
}

float cormorantVolume(vec3 p) {
  float d = sdEllipsoid(p - vec3(-0.05, 0.0, 0.0), vec3(0.22, 0.07, 0.075));
  d = smoothUnion(d, sdCapsule(p, vec3(0.1, 0.015, 0.0), vec3(0.33, 0.08, 0.0), 0.03), 0.05);
  d = smoothUnion(d, sdEllipsoid(p - vec3(0.37, 0.09, 0.0), vec3(0.055, 0.04, 0.035)), 0.02);
  d = smoothUnion(d, sdCapsule(p, vec3(0.4, 0.085, 0.0), vec3(0.52, 0.07, 0.0), 0.012), 0.015);
  const float fan = max(max(-0.45 - p.x, p.x + 0.2), abs(p.z) - (0.03 + (-0.2 - p.x) * 0.22));
  d = smoothUnion(d, fin(fan, p.y + 0.01, 0.008), 0.02);
  const float span = clamp(abs(p.z) / 0.52, 0.0, 1.0);
  const float lead = 0.08 - 0.12 * span * span;
  const float trail = -0.13 + 0.11 * span;
  const float wing = max(max(p.x - lead, trail - p.x), abs(p.z) - 0.52);
  return smoothUnion(d, fin(wing, p.y - 0.02 - 0.03 * span, 0.011 - 0.003 * span), 0.03);
}

float buoyVolume(vec3 p) {
  float d = sdCylinder(p - vec3(0.0, -0.05, 0.0), 0.42, 0.34) - 0.03;
  d = min(d, sdCylinder(p - vec3(0.0, 0.0, 0.0), 0.035, 0.39) - 0.015);
  const float rise = clamp((p.y - 0.38) / 0.5, 0.0, 1.0);
  d = smoothUnion(d, sdCylinder(p - vec3(0.0, 0.63, 0.0), 0.25, 0.2 - 0.13 * rise), 0.04);
  d = min(d, sdCylinder(p - vec3(0.0, 0.95, 0.0), 0.07, 0.075));
  return min(d, length(p - vec3(0.0, 1.06, 0.0)) - 0.07);
}

float volumeField(uint kind, vec3 p) {
  if (kind == 0u) return fishVolume(p);
  if (kind == 1u) return whaleVolume(p, false);
  if (kind == 2u) return whaleVolume(p, true);
  if (kind == 3u) return cormorantVolume(p);
  return buoyVolume(p);
}
