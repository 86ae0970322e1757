// The bay of the bay-window room, shared by its traced scene and its live things: the room's back wall stands at
// z = -3.9 with an opening 2.6 m wide and 2.3 m high, and the bay beyond it has three glazed faces, the middle one
// parallel to the wall 0.6 m behind it and two slanting back from the opening's edges.
const float kBayWall = -3.9, kBayBack = -4.5, kBayOpening = 1.3, kBayBackHalf = 0.8, kBayTop = 2.3;
const float kBaySill = 0.66, kBayHead = 2.14, kBayTransom = 1.78, kBayFrame = 0.05;

// Face f (0 left, 1 middle, 2 right): its start and end on the floor plan (x, z), left to right seen from inside.
void bayFace(int f, out vec2 from, out vec2 to) {
  const vec2 a = vec2(-kBayOpening, kBayWall), b = vec2(-kBayBackHalf, kBayBack);
  from = f == 0 ? a : f == 1 ? b : vec2(kBayBackHalf, kBayBack);
  to = f == 0 ? b : f == 1 ? vec2(kBayBackHalf, kBayBack) : vec2(kBayOpening, kBayWall);
}

// The face's inward normal on the floor plan.
vec2 bayFaceNormal(int f) {
  vec2 from, to;
  bayFace(f, from, to);
  const vec2 along = normalize(to - from);
  return vec2(along.y, -along.x) * -1.0;
}

// How a point of face f (u metres along it, y up) is glazed: 1 glass, 0 the frame, sash bars and wall round it.
float bayGlazed(int f, float u, float y) {
  vec2 from, to;
  bayFace(f, from, to);
  const float length = distance(from, to);
  if (y < kBaySill || y > kBayHead || u < 0.07 || u > length - 0.07) return 0.0;
  if (abs(y - kBayTransom) < 0.035) return 0.0;
  const float columns = f == 1 ? 2.0 : 1.0;
  const float across = (u - 0.07) / (length - 0.14) * columns;
  if (abs(fract(across + 0.5) - 0.5) * (length - 0.14) / columns < 0.025 && across > 0.1 && across < columns - 0.1) return 0.0;
  // The lower sashes carry small panes: two across a column, three up.
  if (y < kBayTransom) {
    const float pane = fract(across * 2.0);
    const float rise = fract((y - kBaySill) / (kBayTransom - kBaySill) * 3.0);
    if (min(min(pane, 1.0 - pane) * (length - 0.14) / columns / 2.0, min(rise, 1.0 - rise) * (kBayTransom - kBaySill) / 3.0) < 0.009)
      return 0.0;
  }
  return 1.0;
}

// Where a ray from inside the room crosses the bay's faces: (t, face, u along it) of the nearest crossing, or a
// negative t for none.
vec3 bayFaceMet(vec3 origin, vec3 way) {
  vec3 best = vec3(-1.0, 0.0, 0.0);
  for (int f = 0; f < 3; ++f) {
    vec2 from, to;
    bayFace(f, from, to);
    const vec2 n = bayFaceNormal(f);
    const float facing = dot(way.xz, n);
    if (facing >= -1e-6) continue;
    const float t = dot(from - origin.xz, n) / facing;
    if (t <= 1e-4 || (best.x > 0.0 && t >= best.x)) continue;
    const vec2 at = origin.xz + way.xz * t;
    const vec2 along = to - from;
    const float s = dot(at - from, along) / dot(along, along);
    if (s < 0.0 || s > 1.0) continue;
    best = vec3(t, float(f), s * length(along));
  }
  return best;
}

// True when the view from the eye along `way` leaves the room through the bay's glass, with the distance.
bool bayThroughGlass(vec3 eye, vec3 way, out float distance) {
  distance = -1.0;
  if (way.z >= 0.0) return false;
  const float toWall = (kBayWall - eye.z) / way.z;
  const vec3 atWall = eye + way * toWall;
  if (abs(atWall.x) > kBayOpening || atWall.y < 0.0 || atWall.y > kBayTop) return false;
  const vec3 met = bayFaceMet(eye, way);
  if (met.x <= 0.0) return false;
  const float y = eye.y + way.y * met.x;
  distance = met.x;
  return bayGlazed(int(met.y), met.z, y) > 0.5;
}

// The eight luminarias lining the dirt track beyond the Arizona bay: the foot of each paper bag.
vec3 bayLuminaria(int g) {
  const float s = float(g);
  return vec3(-2.4 + 0.85 * s, 0.0, -10.2 - 0.7 * s + 0.04 * s * s);
}
