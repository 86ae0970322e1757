// Small solid things a festive painting's live fragment draws itself because they move (toys, a train, birds):
// the eye's ray met exactly by spheres, ellipsoids, capsules, cylinders, cones and boxes, each shape keeping the
// nearest meeting in a `SolidMet` (its distance, outward normal and a part number the fragment paints by), and the
// light such a surface gives back: the painting's free lamps and its far light, each weighed as the frame weighs
// their lamp groups, the room's light all round, a lamp's highlight on a shiny surface, by the frame's exposure
// and brought into range with the frame's shoulder. Included after paintingLive.glsl.
layout(std430, set = 0, binding = 16) readonly buffer ComposeUniforms {
  vec4 head;  // exposure, 1, named groups, group count
  vec4 weights[4];
  vec4 box, blend, painted, videoRect;
  vec4 farLight;  // direction, strength
} compose;

struct SolidMet {
  float t;
  vec3 normal;
  int part;
};

SolidMet solidNone() { return SolidMet(1e9, vec3(0.0, 1.0, 0.0), -1); }
// Nothing met yet, but nothing farther than `t` counts.
SolidMet solidBefore(float t) { return SolidMet(t, vec3(0.0, 1.0, 0.0), -1); }

void solidTake(float t, vec3 normal, int part, inout SolidMet met) {
  if (t > 1e-5 && t < met.t) met = SolidMet(t, normal, part);
}

void solidSphere(vec3 o, vec3 w, vec3 centre, float radius, int part, inout SolidMet met) {
  const vec3 q = o - centre;
  const float b = dot(q, w), h = b * b - dot(q, q) + radius * radius;
  if (h < 0.0) return;
  const float t = -b - sqrt(h);
  solidTake(t, (q + w * t) / radius, part, met);
}

void solidEllipsoid(vec3 o, vec3 w, vec3 centre, vec3 radii, int part, inout SolidMet met) {
  const vec3 q = (o - centre) / radii, v = w / radii;
  const float a = dot(v, v), b = dot(q, v), h = b * b - a * (dot(q, q) - 1.0);
  if (h < 0.0) return;
  const float t = (-b - sqrt(h)) / a;
  solidTake(t, normalize((q + v * t) / radii), part, met);
}

// Where the ray meets the endless tube of `radius` round the line through a and b: its nearer crossing in x (with
// y the square root of the quadratic's discriminant, negative where it misses) and, in z, how far along b - a that
// crossing lies, times |b - a|².
vec3 solidTube(vec3 o, vec3 w, vec3 a, vec3 b, float radius) {
  const vec3 ba = b - a, oa = o - a;
  const float baba = dot(ba, ba), bard = dot(ba, w), baoa = dot(ba, oa);
  const float k2 = baba - bard * bard, k1 = baba * dot(w, oa) - baoa * bard;
  const float k0 = baba * dot(oa, oa) - baoa * baoa - radius * radius * baba;
  const float h = k1 * k1 - k2 * k0;
  if (h < 0.0) return vec3(0.0, -1.0, 0.0);
  const float t = (-k1 - sqrt(h)) / k2;
  return vec3(t, sqrt(h) / k2, baoa + t * bard);
}

// A rod of `radius` round the segment from a to b, with round ends.
void solidCapsule(vec3 o, vec3 w, vec3 a, vec3 b, float radius, int part, inout SolidMet met) {
  const vec3 ba = b - a, oa = o - a, tube = solidTube(o, w, a, b, radius);
  if (tube.y < 0.0) return;
  const float baba = dot(ba, ba), y = tube.z;
  float t = tube.x;
  if (y <= 0.0 || y >= baba) {
    const vec3 oc = y <= 0.0 ? oa : o - b;
    const float c = dot(w, oc), h = c * c - dot(oc, oc) + radius * radius;
    if (h <= 0.0) return;
    t = -c - sqrt(h);
  }
  if (t <= 1e-5 || t >= met.t) return;
  const vec3 pa = oa + w * t;
  met = SolidMet(t, (pa - ba * clamp(dot(pa, ba) / baba, 0.0, 1.0)) / radius, part);
}

// A cylinder of `radius` from a to b, with flat ends.
void solidCylinder(vec3 o, vec3 w, vec3 a, vec3 b, float radius, int part, inout SolidMet met) {
  const vec3 ba = b - a, oc = o - a, tube = solidTube(o, w, a, b, radius);
  if (tube.y < 0.0) return;
  const float baba = dot(ba, ba), bard = dot(ba, w), y = tube.z;
  if (y > 0.0 && y < baba) {
    solidTake(tube.x, (oc + w * tube.x - ba * y / baba) / radius, part, met);
    return;
  }
  // The end cap on the side the tube was met beyond: met there when it lies inside the tube's crossings.
  const float t = ((y < 0.0 ? 0.0 : baba) - dot(ba, oc)) / bard;
  if (abs(t - tube.x - tube.y) < tube.y) solidTake(t, ba * sign(y) / sqrt(baba), part, met);
}

// A cone from radius ra at a to radius rb at b, with flat ends.
void solidCone(vec3 o, vec3 w, vec3 a, vec3 b, float ra, float rb, int part, inout SolidMet met) {
  const vec3 ba = b - a, oa = o - a, ob = o - b;
  const float m0 = dot(ba, ba), m1 = dot(oa, ba), m2 = dot(w, ba), m3 = dot(w, oa), m5 = dot(oa, oa), m9 = dot(ob, ba);
  if (m1 < 0.0) {
    const vec3 d = oa * m2 - w * m1;
    if (dot(d, d) < ra * ra * m2 * m2) {
      solidTake(-m1 / m2, -ba * inversesqrt(m0), part, met);
      return;
    }
  } else if (m9 > 0.0) {
    const float t = -m9 / m2;
    const vec3 d = ob + w * t;
    if (dot(d, d) < rb * rb) {
      solidTake(t, ba * inversesqrt(m0), part, met);
      return;
    }
  }
  const float rr = ra - rb, hy = m0 + rr * rr;
  const float k2 = m0 * m0 - m2 * m2 * hy;
  const float k1 = m0 * m0 * m3 - m1 * m2 * hy + m0 * ra * rr * m2;
  const float k0 = m0 * m0 * m5 - m1 * m1 * hy + m0 * ra * (rr * m1 * 2.0 - m0 * ra);
  const float h = k1 * k1 - k2 * k0;
  if (h < 0.0) return;
  const float t = (-k1 - sqrt(h)) / k2, y = m1 + t * m2;
  if (y < 0.0 || y > m0) return;
  solidTake(t, normalize(m0 * (m0 * (oa + t * w) + rr * ba * ra) - ba * hy * y), part, met);
}

// A box upright in the frame the ray is given in, about `centre`, `half` its half sizes.
void solidBox(vec3 o, vec3 w, vec3 centre, vec3 half_, int part, inout SolidMet met) {
  const vec3 m = 1.0 / w, n = m * (o - centre), k = abs(m) * half_;
  const vec3 t1 = -n - k, t2 = -n + k;
  const float near = max(max(t1.x, t1.y), t1.z), far = min(min(t2.x, t2.y), t2.z);
  if (near > far || far < 0.0) return;
  solidTake(near, -sign(w) * step(t1.yzx, t1.xyz) * step(t1.zxy, t1.xyz), part, met);
}

// Whether the ray passes within `radius` of `centre`: a whole toy or car is skipped on one test.
bool solidNear(vec3 o, vec3 w, vec3 centre, float radius) {
  const vec3 q = o - centre;
  const float b = dot(q, w);
  return b * b - dot(q, q) + radius * radius > 0.0 && (b < 0.0 || dot(q, q) < radius * radius);
}

// Turns by `angle` about the axes x, y and z (y towards z, z towards x, x towards y): a part turned by one of them
// is met by the ray brought into its frame by the turn the other way, and its normal is brought back by this one.
mat3 solidTurnedX(float angle) { return mat3(1.0, 0.0, 0.0, 0.0, cos(angle), sin(angle), 0.0, -sin(angle), cos(angle)); }
mat3 solidTurnedY(float angle) { return mat3(cos(angle), 0.0, -sin(angle), 0.0, 1.0, 0.0, sin(angle), 0.0, cos(angle)); }
mat3 solidTurnedZ(float angle) { return mat3(cos(angle), sin(angle), 0.0, -sin(angle), cos(angle), 0.0, 0.0, 0.0, 1.0); }

// Takes a part met in a turned frame (its distance is the same) with its normal brought back by `back`.
void solidFromTurned(SolidMet inner, mat3 back, inout SolidMet met) {
  if (inner.part >= 0 && inner.t < met.t) met = SolidMet(inner.t, back * inner.normal, inner.part);
}

float solidGroupWeight(int g) { return compose.weights[g / 4][g % 4]; }

// The light a solid's surface at `at` (world, `normal` outward, seen along `way`) gives back towards the eye, as
// the frame shows it: `albedo` lit by the free lamps (each with its highlight, as sharp as `shine` is high, 0 for
// none) and the far light, and `fill` of each of them all round for what the room bounces back.
vec3 solidLit(vec3 at, vec3 normal, vec3 way, vec3 albedo, float shine, float fill) {
  const int groups = clamp(int(compose.head.w), 1, 16), named = clamp(int(compose.head.z), 0, groups);
  float hours = 0.0;
  for (int g = 0; g < named; ++g) hours += max(solidGroupWeight(g), 0.0);
  hours /= float(max(named, 1));
  const float lamps = groups > named ? max(solidGroupWeight(named), 0.0) : 0.0;
  const vec3 mirrored = reflect(way, normal);
  vec3 light = vec3(0.0), glint = vec3(0.0);
  for (int l = 0; l < 3; ++l) {
    if (frame.rows[9 + l].w <= 0.0) continue;
    const vec3 to = frame.rows[9 + l].xyz - at;
    const float r2 = max(dot(to, to), 0.01);
    const vec3 lamp = frame.rows[12 + l].rgb * lamps / r2, toward = to * inversesqrt(r2);
    light += lamp * (max(dot(normal, toward), 0.0) + fill);
    if (shine > 0.0) glint += lamp * pow(max(dot(mirrored, toward), 0.0), shine) * (0.02 * shine + 1.0);
  }
  const vec3 luminance = vec3(0.2126, 0.7152, 0.0722), hue = max(frame.rows[5].rgb, vec3(0.0));
  const vec3 far = (dot(hue, luminance) > 0.0 ? hue / dot(hue, luminance) : vec3(1.0)) * 1.6 * max(compose.farLight.w, 0.0) * hours;
  light += far * (max(dot(normal, compose.farLight.xyz), 0.0) + fill);
  if (shine > 0.0) glint += far * pow(max(dot(mirrored, compose.farLight.xyz), 0.0), shine) * (0.02 * shine + 1.0);
  const vec3 seen = (albedo * light + glint * mix(vec3(1.0), albedo, 0.5)) * max(compose.head.x, 0.0);
  return filmShoulder(seen);
}
