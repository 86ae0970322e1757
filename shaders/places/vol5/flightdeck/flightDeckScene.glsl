// The Flight Deck's still scene: the captain's seat of an old airliner at night, looking forward over the
// instrument panel and the glareshield through the windscreen at a sea of cloud under a high moon. In metres: x
// to the right, y up, z back toward the eye. The dials are faces on the panel: black with white ticks and a
// bezel; their needles are drawn over the baked picture from what each pixel meets.

#include "rayBoxEntry.glsl"

const float PI = 3.14159265;
const float kNoHit = 1e9;
const vec3 kEye = vec3(-0.38, 1.3, 0.32);
const vec3 kMoon = vec3(-0.2, 0.17, -1.0) / 1.0339;  // toward the moon, unit length
const vec3 kMoonLight = vec3(0.55, 0.62, 0.78);
const vec3 kFlood = vec3(0.0, 0.975, -0.66);  // the panel's flood lamp under the glareshield's lip
const vec3 kFloodLight = vec3(0.045, 0.022, 0.011);
const float kPanelZ = -0.75;

// kind: 0 outside (sky and cloud), 1 the panel, 2 a dial's face (surface: its number and where on it), 3 the
// glareshield, 4 the frames, walls, roof and floor.
struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  float kind;
  vec3 surface;
};

// The dials: centre x, centre y, radius. 0 to 5 the captain's six (airspeed, horizon, altimeter; turn, heading,
// climb), 6 to 17 the twelve engine gauges of the centre stack, 18 the clock. Every bezel lies whole in the part
// of the panel the eye sees: below the line where the glareshield's lip hides the panel (0.951 m up) and above the
// pedestal's top.
vec3 dial(int i) {
  if (i < 6) return vec3(-0.72 + 0.27 * float(i % 3), i < 3 ? 0.845 : 0.645, 0.088);
  if (i < 18) {
    const int j = i - 6;
    return vec3(0.02 + 0.118 * float(j % 4), 0.88 - 0.113 * float(j / 4), 0.05);
  }
  return vec3(0.74, 0.8, 0.085);
}

uint fdHashU(uint x) {
  x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
  return x;
}
float fdHash(vec2 p) { return float(fdHashU(floatBitsToUint(p.x) ^ fdHashU(floatBitsToUint(p.y)))) / 4294967296.0; }
float fdNoise(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(fdHash(i), fdHash(i + vec2(1, 0)), u.x), mix(fdHash(i + vec2(0, 1)), fdHash(i + vec2(1, 1)), u.x), u.y);
}
float fdClouds(vec2 p) {
  float sum = 0.0, weight = 0.5;
  for (int octave = 0; octave < 5; ++octave) {
    sum += weight * fdNoise(p);
    p = p * 2.03 + vec2(1.7, 9.2);
    weight *= 0.5;
  }
  return sum;
}

// The night outside: a navy sky with stars and the moon, over a sea of cloud 600 m below lit silver by it.
vec3 fdOutside(vec3 way, bool seesMoon) {
  const float toMoon = dot(way, kMoon);
  if (way.y < -0.004) {
    const float t = 600.0 / -way.y;
    const vec2 at = way.xz * t;
    const float cloud = fdClouds(at * 0.0022);
    const float tops = smoothstep(0.35, 0.75, cloud);
    vec3 light = mix(vec3(0.01, 0.014, 0.026), vec3(0.13, 0.15, 0.2), tops);
    light += vec3(0.35, 0.38, 0.45) * pow(max(dot(normalize(way.xz), normalize(kMoon.xz)), 0.0), 6.0) * tops * 0.6;
    const float haze = 1.0 - exp(-t / 30000.0);
    return mix(light, vec3(0.014, 0.019, 0.038), haze);
  }
  const float up = max(way.y, 0.0);
  vec3 sky = mix(vec3(0.014, 0.019, 0.038), vec3(0.002, 0.003, 0.01), smoothstep(0.0, 0.25, up));
  sky += vec3(0.25, 0.28, 0.36) * pow(max(toMoon, 0.0), 60.0) * 0.5;
  const vec2 cell = floor(vec2(atan(way.x, -way.z), up) * 300.0);
  sky += vec3(0.9, 0.9, 1.0) * step(0.997, fdHash(cell)) * smoothstep(0.03, 0.12, up) * 0.6;
  if (seesMoon && toMoon > 0.99985) sky += vec3(18.0, 18.0, 16.0);
  return sky;
}

void fdBox(vec3 origin, vec3 way, vec3 low, vec3 high, inout Hit hit, float kind, vec3 albedo) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > 1e-4 && enter < leave && enter < hit.t) {
    hit.t = enter;
    hit.normal = -sign(way) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
    hit.albedo = albedo;
    hit.kind = kind;
    hit.surface = vec3(0.0);
  }
}

// Whether a line may meet anything inside the box from `low` to `high` nearer than `nearest`: the bounds of a group
// of things, which a line that misses them passes by without testing each.
bool fdMayMeet(vec3 origin, vec3 way, vec3 low, vec3 high, float nearest) {
  return rayBoxEntry(origin, 1.0 / way, low, high, nearest) < kRayBoxMiss;
}

// The one dial whose bezel may hold a point of the panel: the captain's six, the engine gauges' rows and columns
// and the clock each lie farther apart than their bezels are wide, so only the nearest of its group can.
int fdNearestDial(vec2 at) {
  if (at.x < -0.06) return clamp(int(round((at.x + 0.72) / 0.27)), 0, 2) + (at.y < 0.745 ? 3 : 0);
  if (at.x < 0.53) {
    const int column = clamp(int(round((at.x - 0.02) / 0.118)), 0, 3);
    const int row = clamp(int(round((0.88 - at.y) / 0.113)), 0, 2);
    return 6 + 4 * row + column;
  }
  return 18;
}

// The panel's face where a line meets it: a dial's black face with its ticks and bezel, or the panel's paint.
void fdPanelFace(vec3 at, inout Hit hit) {
  const int i = fdNearestDial(at.xy);
  const vec3 d = dial(i);
  const vec2 offset = (at.xy - d.xy) / d.z;
  const float r = length(offset);
  if (r < 1.12) {
    hit.kind = 2.0;
    hit.surface = vec3(float(i), offset);
    if (r > 1.0) {
      hit.albedo = vec3(0.16, 0.16, 0.15);  // the bezel
      return;
    }
    const float angle = atan(offset.x, offset.y);
    const float ticks = i == 4 ? 36.0 : i >= 6 && i < 18 ? 10.0 : 20.0;
    const float tick = abs(fract(angle / (2.0 * PI) * ticks + 0.5) - 0.5);
    const bool marked = r > 0.78 && r < 0.95 && tick < (r > 0.86 ? 0.09 : 0.05);
    hit.albedo = marked ? vec3(0.75, 0.74, 0.68) : vec3(0.018);
    return;
  }
  const float screws = length(fract(at.xy * vec2(6.0, 8.0)) - 0.5);
  hit.albedo = screws < 0.04 ? vec3(0.12) : vec3(0.045, 0.052, 0.048);
}

// The first thing a line meets nearer than `farthest` (none: kind 0, t `farthest`), without the panel's face:
// enough to know whether anything stands in a light's way.
Hit fdMeet(vec3 origin, vec3 way, float farthest) {
  Hit hit = Hit(farthest, vec3(0.0), vec3(0.0), 0.0, vec3(0.0));
  fdBox(origin, way, vec3(-1.3, 0.0, -0.8), vec3(1.3, 1.0, kPanelZ), hit, 1.0, vec3(0.05));  // the panel
  fdBox(origin, way, vec3(-1.25, 1.0, -1.0), vec3(1.25, 1.07, -0.6), hit, 3.0, vec3(0.03));  // the glareshield
  fdBox(origin, way, vec3(-0.25, 0.35, -0.8), vec3(0.62, 0.52, -0.2), hit, 4.0, vec3(0.035));  // the pedestal
  fdBox(origin, way, vec3(-1.3, 1.62, -1.2), vec3(1.3, 1.8, 0.6), hit, 4.0, vec3(0.05));  // the roof
  fdBox(origin, way, vec3(-1.45, 0.0, -1.2), vec3(-1.25, 1.8, 0.6), hit, 4.0, vec3(0.04));  // the side walls
  fdBox(origin, way, vec3(1.25, 0.0, -1.2), vec3(1.45, 1.8, 0.6), hit, 4.0, vec3(0.04));
  // The windscreen's frames: its sill, a post in the middle and one at each side; the lines that stay below the
  // glareshield, as the flood lamp's do, never come near them.
  if (!fdMayMeet(origin, way, vec3(-1.3, 1.07, -1.06), vec3(1.3, 1.66, -0.96), hit.t)) return hit;
  fdBox(origin, way, vec3(-1.3, 1.07, -1.06), vec3(1.3, 1.12, -0.96), hit, 4.0, vec3(0.06));
  for (int post = 0; post < 3; ++post) {
    const float x = post == 0 ? -1.0 : post == 1 ? 0.02 : 1.0;
    fdBox(origin, way, vec3(x - 0.05, 1.07, -1.06), vec3(x + 0.05, 1.66, -0.96), hit, 4.0, vec3(0.06));
  }
  return hit;
}

Hit fdTrace(vec3 origin, vec3 way) {
  Hit hit = fdMeet(origin, way, kNoHit);
  if (hit.kind == 1.0 && hit.normal.z > 0.5) fdPanelFace(origin + way * hit.t, hit);
  return hit;
}

float fdLuminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// The eye's way through a point of the picture (0..1 from the top left), looking a little down at the panel.
vec3 fdEyeWay(vec2 picture, float aspect) {
  const vec2 centred = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  const float lens = 0.62 * max(1.0, 1.5 / max(aspect, 0.2));
  const vec3 forward = normalize(vec3(0.22, -0.13, -1.0));
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  return normalize(forward + right * centred.x * aspect * lens + up * centred.y * lens);
}
