// The biplanes: each a flat figure in the plane of its wings, seen from below as it passes over: the fuselage,
// the two wings one over the other, the tailplane and the disc of the propeller; the leader red with cream wings,
// the wingman deep blue with yellow wings. Their shadows are the same figure dropped straight onto the land.
struct Plane {
  vec3 at, forward, right, up;
};

Plane planeOf(int k) {
  const int base = 152 + 8 * k;
  const vec3 at = vec3(valley.v[base], valley.v[base + 1], valley.v[base + 2]);
  const vec2 dir = vec2(valley.v[base + 4], valley.v[base + 5]);
  const float bank = valley.v[base + 6], pitch = valley.v[base + 7];
  const vec3 forward = vec3(dir.x * cos(pitch), sin(pitch), dir.y * cos(pitch));
  const vec3 flatRight = normalize(vec3(dir.y, 0.0, -dir.x));
  const vec3 flatUp = cross(flatRight, forward);
  return Plane(at, forward, flatRight * cos(bank) + flatUp * sin(bank), flatUp * cos(bank) - flatRight * sin(bank));
}

const float kSpan = 7.0, kLength = 5.0;

// The figure at (across, along) in units of the half span and half length: 0 none, 1 wing, 2 fuselage or tail.
float planeFigure(vec2 q) {
  if (abs(q.x) < 0.11 && q.y > -0.95 && q.y < 0.9) return 2.0;
  if (abs(q.y - 0.28) < 0.17 && abs(q.x) < 0.98) return 1.0;
  if (q.y < -0.72 && q.y > -0.98 && abs(q.x) < 0.34) return 2.0;
  if (abs(q.y - 0.95) < 0.04 && abs(q.x) < 0.3) return 3.0;
  return 0.0;
}
