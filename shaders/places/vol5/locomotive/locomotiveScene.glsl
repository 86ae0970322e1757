// The steam train at dusk, seen by the eye of the frame block: a big express engine with its tender and five
// coaches standing on a straight line across a prairie, the landscape sliding past as the train runs. x runs
// along the track (the engine's front at 0, the coaches behind), y is up (the rails' tops at 0), z across.
// The train is found by stepping along the ray inside its bounding box only; the ground, the track, the
// telegraph line, the tree lines and the sky are met in closed form. The haze of steam and smoke is stepped
// through apart, so that it can be drawn into a smaller picture.
layout(std430, set = 0, binding = 16) readonly buffer Locomotive { vec4 rows[12]; } loco;

const float kPi = 3.14159265;
const float kLine = 7200.0;
const float kGround = -0.25;
const float kWheel = 1.016;
const float kCoachStart = -24.5;
const float kCoachPitch = 26.4;
const float kCoachLength = 25.6;
const int kCoaches = 5;
const vec3 kSun = vec3(0.5547, 0.1248, 0.8225);
const vec3 kSunLight = vec3(1.9, 0.95, 0.5);
const vec3 kSkyFill = vec3(0.12, 0.12, 0.24);
const vec3 kGroundFill = vec3(0.10, 0.06, 0.04);
const vec3 kHeadlight = vec3(0.2, 4.15, 0.0);

const int kNothing = 0;
const int kBoiler = 1;
const int kIron = 2;
const int kWheels = 3;
const int kRods = 4;
const int kBody = 5;
const int kCoach = 6;
const int kLamp = 7;
const int kBuffer = 8;
const int kRoof = 9;

float aspectRatio() { return loco.rows[0].x; }
float lens() { return loco.rows[0].y; }
float metresASecond() { return loco.rows[0].z; }
vec3 eyeAt() { return loco.rows[1].xyz; }
vec3 rightward() { return loco.rows[2].xyz; }
vec3 upward() { return loco.rows[3].xyz; }
vec3 forward() { return loco.rows[4].xyz; }
float metresGone() { return loco.rows[5].x; }
float metresThisFrame() { return loco.rows[5].y; }
float wheelAngle() { return loco.rows[5].z; }
float wheelTurn() { return loco.rows[5].w; }
float hem(int k) { return loco.rows[6 + k / 4][k % 4]; }
float work() { return loco.rows[10].x; }
float puff() { return loco.rows[10].y; }
float beatRate() { return loco.rows[10].z; }

vec3 eyeRay(vec2 picture) {
  const vec2 p = vec2((picture.x * 2.0 - 1.0) * aspectRatio(), 1.0 - picture.y * 2.0);
  return normalize(forward() + (p.x * rightward() + p.y * upward()) * lens());
}

float hash1(float n) {
  uint h = uint(int(floor(n * 16.0)) + 1048576) * 0x8da6b343u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return float(h >> 8) * (1.0 / 16777216.0);
}

float noise1(float x) {
  const float i = floor(x), f = fract(x);
  return mix(hash1(i), hash1(i + 1.0), f * f * (3.0 - 2.0 * f));
}

float hash3(vec3 p) {
  uvec3 v = uvec3(ivec3(floor(p)) + 65536);
  uint h = v.x * 0x8da6b343u ^ v.y * 0xd8163841u ^ v.z * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return float(h >> 8) * (1.0 / 16777216.0);
}

float hash2(vec2 p) {
  uvec2 v = uvec2(ivec2(floor(p)) + 65536);
  uint h = v.x * 0x8da6b343u ^ v.y * 0xd8163841u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return float(h >> 8) * (1.0 / 16777216.0);
}

float noise2(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1, 0)), u.x), mix(hash2(i + vec2(0, 1)), hash2(i + 1.0), u.x), u.y);
}

float noise3(vec3 p) {
  const vec3 i = floor(p), f = fract(p);
  const vec3 u = f * f * (3.0 - 2.0 * f);
  const float near = mix(mix(hash3(i), hash3(i + vec3(1, 0, 0)), u.x),
                         mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), u.x), u.y);
  const float far = mix(mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), u.x),
                        mix(hash3(i + vec3(0, 1, 1)), hash3(i + 1.0), u.x), u.y);
  return mix(near, far, u.z);
}

// --- Shapes ---------------------------------------------------------------------------------------------------

float box(vec3 p, vec3 centre, vec3 halfSize, float round) {
  const vec3 q = abs(p - centre) - halfSize + round;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0) - round;
}

// A cylinder along x from x0 to x1 around (y, z).
float cylinderX(vec3 p, float x0, float x1, vec2 axis, float radius) {
  const vec2 d = vec2(length(p.yz - axis) - radius, abs(p.x - 0.5 * (x0 + x1)) - 0.5 * (x1 - x0));
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

// An upright cylinder at (x, z) from y0 to y1.
float cylinderY(vec3 p, vec2 at, float y0, float y1, float radius) {
  const vec2 d = vec2(length(p.xz - at) - radius, abs(p.y - 0.5 * (y0 + y1)) - 0.5 * (y1 - y0));
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

// A wheel on the side plane |z| = zc, turning in the x-y plane.
float wheel(vec3 q, float x, float radius, float zc, float width) {
  const vec2 d = vec2(length(q.xy - vec2(x, radius)) - radius, abs(q.z - zc) - width);
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}

float segment(vec3 p, vec3 a, vec3 b, float radius) {
  const vec3 pa = p - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - radius;
}

void keep(inout vec2 best, float d, int material) {
  if (d < best.x) best = vec2(d, float(material));
}

const float kDriving[3] = float[3](-4.6, -6.85, -9.1);

vec2 crank(float x) {
  const float a = wheelAngle();
  return vec2(x + 0.42 * cos(a), kWheel + 0.42 * sin(a));
}

// The boiler, its chimney and domes, the cab and the lamp: everything from 1.8 metres up.
void upperWorks(vec3 q, inout vec2 best) {
  keep(best, cylinderX(q, -11.2, -1.0, vec2(3.05, 0.0), 0.95), kBoiler);
  keep(best, cylinderX(q, -1.0, -0.7, vec2(3.05, 0.0), 0.88), kIron);
  keep(best, min(cylinderY(q, vec2(-2.4, 0.0), 3.7, 4.7, 0.32), cylinderY(q, vec2(-2.4, 0.0), 4.55, 4.75, 0.4)),
       kIron);
  keep(best, length((q - vec3(-6.2, 3.95, 0.0)) / vec3(0.75, 0.55, 0.5)) * 0.5 - 0.5 + 0.02, kBoiler);
  keep(best, length((q - vec3(-8.4, 3.9, 0.0)) / vec3(0.6, 0.5, 0.45)) * 0.45 - 0.45 + 0.02, kBoiler);
  keep(best, box(q, vec3(-12.6, 3.1, 0.0), vec3(1.5, 1.3, 1.5), 0.05), kBody);
  keep(best, box(q, vec3(-12.6, 4.5, 0.0), vec3(1.75, 0.08, 1.7), 0.04), kRoof);
  keep(best, cylinderX(q, -0.78, -0.55, vec2(4.15, 0.0), 0.22), kLamp);
}

// The running board, the frames, the cylinders, the pilot, the wheels and the rods: nothing above 2.04 metres.
void lowerWorks(vec3 p, vec3 q, inout vec2 best) {
  keep(best, box(q, vec3(-6.0, 1.85, 0.0), vec3(5.2, 0.05, 1.5), 0.0), kIron);
  keep(best, box(q, vec3(-6.0, 1.45, 0.0), vec3(5.2, 0.35, 0.55), 0.0), kIron);
  keep(best, cylinderX(q, -3.6, -1.4, vec2(1.3, 1.2), 0.45), kIron);
  // The pilot: a wedge sloping back from the rails to the buffer beam.
  const float slope = dot(vec2(p.x - 0.3, q.y - 0.15), vec2(0.8196, 0.5729));
  keep(best, max(box(q, vec3(-0.25, 0.72, 0.0), vec3(0.55, 0.57, 1.2), 0.03), slope), kBuffer);
  float wheels = 1e9;
  for (int i = 0; i < 3; ++i) wheels = min(wheels, wheel(q, kDriving[i], kWheel, 0.76, 0.08));
  wheels = min(wheels, min(wheel(q, -1.5, 0.46, 0.76, 0.08), wheel(q, -2.7, 0.46, 0.76, 0.08)));
  wheels = min(wheels, wheel(q, -12.4, 0.58, 0.76, 0.08));
  keep(best, wheels, kWheels);
  // The coupling rod joins the driving wheels' crank pins; the main rod runs from the middle pin forward to the
  // crosshead, which slides in line with the cylinder.
  const vec2 front = crank(kDriving[0]), back = crank(kDriving[2]), middle = crank(kDriving[1]);
  float rods = segment(q, vec3(front, 0.98), vec3(back, 0.98), 0.07);
  const float rise = middle.y - 1.3;
  const vec3 crosshead = vec3(middle.x + sqrt(3.45 * 3.45 - rise * rise), 1.3, 1.1);
  rods = min(rods, segment(q, crosshead, vec3(middle, 1.1), 0.08));
  rods = min(rods, segment(q, crosshead, vec3(-3.4, 1.3, 1.1), 0.05));
  keep(best, rods, kRods);
}

// The engine, looking only at the works near p's height; the other works' distance is bounded by the height
// between them.
vec2 engine(vec3 p) {
  const vec3 q = vec3(p.x, p.y, abs(p.z));
  vec2 best = vec2(1e9, float(kNothing));
  if (q.y > 1.6) {
    upperWorks(q, best);
  } else {
    keep(best, 1.8 - q.y, kNothing);
  }
  if (q.y < 2.25) {
    lowerWorks(p, q, best);
  } else {
    keep(best, q.y - 2.04, kNothing);
  }
  return best;
}

vec2 tender(vec3 p) {
  const vec3 q = vec3(p.x, p.y, abs(p.z));
  vec2 best = vec2(1e9, 0.0);
  keep(best, box(q, vec3(-19.2, 2.75, 0.0), vec3(4.6, 1.45, 1.5), 0.12), kBody);
  keep(best, box(q, vec3(-19.2, 1.2, 0.0), vec3(4.4, 0.12, 1.2), 0.0), kIron);
  float wheels = 1e9;
  for (int i = 0; i < 4; ++i) {
    wheels = min(wheels, wheel(q, -15.9 - float(i) * 1.65 - float(i / 2) * 1.8, 0.46, 0.76, 0.08));
  }
  keep(best, wheels, kWheels);
  return best;
}

// Which coach a point along the train is beside, and its x from that coach's middle.
float coachIndex(float x) { return clamp(floor((kCoachStart - x) / kCoachPitch), 0.0, float(kCoaches - 1)); }
float coachLocalX(float x) { return x - (kCoachStart - (coachIndex(x) + 0.5) * kCoachPitch); }

vec2 coach(vec3 p) {
  const vec3 q = vec3(coachLocalX(p.x), p.y, abs(p.z));
  vec2 best = vec2(1e9, 0.0);
  keep(best, box(q, vec3(0.0, 2.6, 0.0), vec3(0.5 * kCoachLength, 1.45, 1.5), 0.08), kCoach);
  keep(best, box(q, vec3(0.0, 4.12, 0.0), vec3(0.5 * kCoachLength - 0.1, 0.2, 1.35), 0.18), kRoof);
  keep(best, box(q, vec3(0.0, 2.7, 0.0), vec3(0.5 * kCoachPitch, 1.2, 1.0), 0.1), kIron);
  if (q.y > 1.3) {
    keep(best, q.y - 1.05, kNothing);
    return best;
  }
  const float bogie = abs(abs(q.x) - 9.6);
  float wheels = min(wheel(vec3(bogie, q.yz), -1.0, 0.46, 0.76, 0.08), wheel(vec3(bogie, q.yz), 1.0, 0.46, 0.76, 0.08));
  keep(best, wheels, kWheels);
  keep(best, box(vec3(bogie, q.yz), vec3(0.0, 0.75, 0.0), vec3(1.6, 0.3, 0.9), 0.0), kIron);
  return best;
}

// The train's nearest surface and its material. Each stretch of the train (the engine, the tender, a coach) is
// looked at only within its own stretch of x, and the distance to the stretch's ends keeps a step from jumping
// over the next one.
const float kTenderFront = -14.45;

vec2 train(vec3 p) {
  vec2 found;
  float border;
  if (p.x > kTenderFront) {
    found = engine(p);
    border = p.x - kTenderFront;
  } else if (p.x > kCoachStart) {
    found = tender(p);
    border = min(kTenderFront - p.x, p.x - kCoachStart);
  } else {
    found = coach(p);
    border = 0.5 * kCoachPitch - abs(coachLocalX(p.x));
  }
  return found.x < border + 0.05 ? found : vec2(border + 0.05, float(kNothing));
}

// The box the train stands in: entry and exit along the ray, or no hit (entry > exit).
vec2 trainBounds(vec3 origin, vec3 direction) {
  const vec3 low = vec3(kCoachStart - float(kCoaches) * kCoachPitch, 0.0, -1.8);
  const vec3 high = vec3(0.35, 4.8, 1.8);
  const vec3 inverse = 1.0 / direction;
  const vec3 a = (low - origin) * inverse, b = (high - origin) * inverse;
  const vec3 near = min(a, b), far = max(a, b);
  return vec2(max(max(near.x, near.y), max(near.z, 0.0)), min(far.x, min(far.y, far.z)));
}

// --- Finding the train ----------------------------------------------------------------------------------------

// How far along the ray the train is met, and its material; the material is kNothing when the ray misses it.
vec2 traceTrain(vec3 origin, vec3 direction) {
  const vec2 span = trainBounds(origin, direction);
  if (span.x > span.y) return vec2(1e9, float(kNothing));
  float t = span.x;
  for (int i = 0; i < 64; ++i) {
    const vec2 found = train(origin + direction * t);
    if (found.x < 0.002 + 0.0015 * t && found.y != float(kNothing)) return vec2(t, found.y);
    t += max(found.x, 0.002 * t + 0.004);
    if (t > span.y) break;
  }
  return vec2(1e9, float(kNothing));
}

vec3 trainNormal(vec3 p) {
  const vec2 e = vec2(0.004, -0.004);
  return normalize(e.xyy * train(p + e.xyy).x + e.yyx * train(p + e.yyx).x + e.yxy * train(p + e.yxy).x +
                   e.xxx * train(p + e.xxx).x);
}

// --- The sky and the far landscape ----------------------------------------------------------------------------

vec3 skyColour(vec3 direction) {
  const float up = direction.y;
  vec3 light = mix(vec3(0.95, 0.40, 0.16), vec3(0.45, 0.19, 0.28), smoothstep(0.0, 0.12, up));
  light = mix(light, vec3(0.03, 0.04, 0.13), smoothstep(0.06, 0.32, up));
  light = mix(light, vec3(0.30, 0.16, 0.14), smoothstep(0.0, -0.2, up));
  const float toSun = max(dot(direction, kSun), 0.0);
  light += vec3(1.0, 0.5, 0.22) * (pow(toSun, 12.0) * 0.5 + pow(toSun, 64.0) * 0.8);
  light += vec3(3.0, 2.0, 1.2) * smoothstep(0.9995, 0.99975, toSun);
  return light;
}

// Streaks of cloud high over the prairie, lit pink and gold from below by the low sun.
vec3 clouds(vec3 origin, vec3 direction, vec3 behind) {
  if (direction.y < 0.02) return behind;
  const vec2 at = (origin.xz + direction.xz * (900.0 / direction.y) + vec2(metresGone(), 0.0)) * vec2(0.0009, 0.0035);
  const float shape = noise2(at) * 0.65 + noise2(at * 3.1 + 1.5) * 0.35;
  const float cover = smoothstep(0.5, 0.78, shape) * smoothstep(0.02, 0.12, direction.y);
  const float toSun = max(dot(direction, kSun), 0.0);
  const vec3 lit = mix(vec3(0.55, 0.22, 0.28), vec3(1.3, 0.62, 0.3), pow(toSun, 3.0));
  return mix(behind, lit * (0.7 + 0.3 * shape), cover * 0.85);
}

// The height of a line of trees standing in the upright plane |z| = depth, at a place u along the landscape.
float treeLine(float u, float depth, float scale) {
  const float clump = smoothstep(0.3, 0.55, noise1(u / (60.0 * scale) + depth));
  const float width = 5.0 * scale;
  const float cell = floor(u / width);
  const float f = fract(u / width) * 2.0 - 1.0;
  const float crown = (0.55 + 0.45 * hash1(cell + depth)) * sqrt(max(1.0 - f * f, 0.0));
  const float f2 = fract(u / width + 0.5) * 2.0 - 1.0;
  const float between = (0.45 + 0.45 * hash1(cell + 0.5 + depth)) * sqrt(max(1.0 - f2 * f2, 0.0));
  return kGround + (1.0 + 11.0 * scale * max(crown, between)) * clump;
}

// The tree lines on the ray's side met before `before`: their colour, and where (1e9 when none is met).
vec3 treesAlong(vec3 origin, vec3 direction, float before, out float reach) {
  reach = 1e9;
  const float side = direction.z < 0.0 ? -1.0 : 1.0;
  const float depths[2] = float[2](60.0, 260.0);
  for (int i = 0; i < 2; ++i) {
    const float t = (side * depths[i] - origin.z) / direction.z;
    if (t <= 0.0 || t >= before) continue;
    const vec3 w = origin + direction * t;
    const float u = w.x + metresGone() - side * 37.0 * float(i);
    if (w.y < treeLine(u, depths[i], 1.0 + float(i))) {
      reach = t;
      const vec3 dark = mix(vec3(0.025, 0.03, 0.025), vec3(0.07, 0.045, 0.06), float(i));
      return dark + vec3(0.12, 0.05, 0.02) * smoothstep(kGround + 2.0, kGround + 12.0, w.y) * max(side * kSun.z, 0.0);
    }
  }
  return vec3(0.0);
}

// The sky with its clouds, and the far hills along the horizon.
vec3 skyAlong(vec3 origin, vec3 direction) {
  const float azimuth = atan(direction.z, direction.x);
  const float ridge = 0.012 + 0.03 * noise1(azimuth * 6.0) + 0.012 * noise1(azimuth * 23.0);
  if (direction.y < ridge) return mix(vec3(0.10, 0.06, 0.10), vec3(0.35, 0.17, 0.15), 0.4);
  return clouds(origin, direction, skyColour(direction));
}

// --- The ground, the track and the telegraph line -------------------------------------------------------------

// The fraction of a stripe of width `width` repeating every `period` seen through a window `window` wide.
float stripes(float u, float period, float width, float window) {
  const float w = max(window, 1e-4);
  const float a = u - 0.5 * w, b = u + 0.5 * w;
  const float fa = floor(a / period) * width + min(mod(a, period), width);
  const float fb = floor(b / period) * width + min(mod(b, period), width);
  return (fb - fa) / w;
}

// Whether the low sun is hidden from a ground point by the train's body.
float trainShadow(vec3 p) {
  const vec3 low = vec3(kCoachStart - float(kCoaches) * kCoachPitch + 0.4, 0.9, -1.5);
  const vec3 high = vec3(-0.3, 4.4, 1.5);
  const vec3 inverse = 1.0 / kSun;
  const vec3 a = (low - p) * inverse, b = (high - p) * inverse;
  const vec3 near = min(a, b), far = max(a, b);
  const float enter = max(max(near.x, near.y), near.z);
  if (enter >= min(far.x, min(far.y, far.z))) return 1.0;
  // The shadow's edge softens and lightens the farther it falls from the train.
  return mix(1.0, 0.3, exp(-max(enter, 0.0) / 30.0));
}

vec3 headlightOn(vec3 p, vec3 normal) {
  const vec3 toPoint = p - kHeadlight;
  const float distance = length(toPoint);
  const float aligned = dot(toPoint / distance, normalize(vec3(1.0, -0.05, 0.0)));
  return vec3(1.0, 0.9, 0.7) * smoothstep(0.97, 0.995, aligned) * 90.0 / (distance * distance + 20.0) *
         max(dot(normal, -toPoint / distance), 0.0);
}

vec3 groundColour(vec3 p, float t, float pixel) {
  const float u = p.x + metresGone();
  const float footprint = pixel * t;
  const float across = abs(p.z);
  const float grain = noise2(vec2(u, p.z) * 1.7) * 0.5 + noise2(vec2(u, p.z) * 0.13 + 3.0) * 0.5;
  // Fields in long strips beside the line: stubble, grass and dark ploughland.
  const float field = hash1(floor(u / 140.0) * 3.0 + floor((p.z + 6.0) / 45.0));
  vec3 albedo = field < 0.4 ? vec3(0.26, 0.19, 0.08) : (field < 0.75 ? vec3(0.10, 0.13, 0.05) : vec3(0.09, 0.06, 0.04));
  albedo *= 0.6 + 0.7 * grain;
  albedo = mix(albedo, vec3(0.20, 0.18, 0.16) * (0.7 + 0.5 * grain), 1.0 - smoothstep(2.0, 2.6, across));
  // The sleepers seen through the landscape's run this frame, so that they blur rather than flicker at speed.
  const float blur = max(footprint, metresThisFrame());
  const float sleepers = stripes(u, 0.6, 0.24, blur) * (1.0 - smoothstep(1.25, 1.35, across));
  albedo = mix(albedo, vec3(0.07, 0.05, 0.04), sleepers);
  vec3 light = albedo * (kSunLight * kSun.y * trainShadow(p) * 0.8 + kSkyFill * 0.7 + headlightOn(p, vec3(0, 1, 0)));
  const float rail = clamp(0.07 / max(footprint, 0.07), 0.0, 1.0) *
                     (1.0 - smoothstep(0.035, 0.035 + footprint, abs(across - 0.7175)));
  light = mix(light, vec3(0.55, 0.32, 0.24), rail);
  return light;
}

// The telegraph poles and their wires along the far side of the line, or nothing (alpha 0).
vec4 telegraph(vec3 origin, vec3 direction, float before, float pixel) {
  const float t = (-4.8 - origin.z) / direction.z;
  if (t <= 0.0 || t > before) return vec4(0.0);
  const vec3 w = origin + direction * t;
  const float u = w.x + metresGone();
  const float footprint = pixel * t;
  const float along = abs(u - 50.0 * round(u / 50.0));
  float cover = (1.0 - smoothstep(0.12, 0.12 + footprint, along)) * step(w.y, 7.0);
  cover = max(cover, (1.0 - smoothstep(0.05, 0.05 + footprint, abs(w.y - 6.75))) * step(along, 0.9));
  const float f = fract(u / 50.0) * 2.0 - 1.0;
  for (int i = 0; i < 3; ++i) {
    const float wire = 6.65 - 0.2 * float(i) - 0.55 * (1.0 - f * f);
    cover = max(cover, 0.7 * (1.0 - smoothstep(0.0, 0.015 + footprint, abs(w.y - wire))) *
                           clamp(0.03 / max(footprint, 0.03), 0.0, 1.0));
  }
  return vec4(vec3(0.02, 0.015, 0.02), cover * step(kGround, w.y));
}

// --- The train's surfaces -------------------------------------------------------------------------------------

// The spokes of the wheel nearest p, turned by the wheel angle and smeared as the wheels speed up.
float spokes(vec3 p) {
  float nearest = kDriving[0];
  for (int i = 1; i < 3; ++i) {
    if (abs(p.x - kDriving[i]) < abs(p.x - nearest)) nearest = kDriving[i];
  }
  const vec2 local = p.xy - vec2(nearest, kWheel);
  const float radius = length(local);
  if (radius > kWheel - 0.13) return 0.75;
  if (radius < 0.2) return 0.6;
  const float smear = clamp(wheelTurn() * 3.0, 0.0, 0.8);
  const float spoke = smoothstep(0.4, 0.8, abs(sin(8.0 * (atan(local.y, local.x) + wheelAngle()))));
  return mix(0.05, 0.012, mix(spoke, 0.5, smear));
}

vec3 surfaceColour(vec3 p, vec3 direction, int material) {
  const vec3 normal = trainNormal(p);
  const vec3 q = vec3(p.x, p.y, abs(p.z));
  vec3 albedo = vec3(0.04);
  float shine = 0.2;
  vec3 glow = vec3(0.0);
  if (material == kBoiler || material == kBody) {
    albedo = vec3(0.025, 0.06, 0.045);
    shine = material == kBoiler ? 0.5 : 0.25;
    const float band = material == kBoiler ? step(fract((p.x + 1.5) / 2.1), 0.035)
                                           : step(abs(p.y - 1.95), 0.035) + step(abs(p.y - 3.95), 0.035);
    albedo = mix(albedo, vec3(0.55, 0.38, 0.12), clamp(band, 0.0, 1.0));
    if (material == kBody && p.x > -14.3 && abs(normal.z) > 0.5) {
      const float window = step(abs(p.x + 11.9), 0.5) * step(abs(p.y - 3.7), 0.4);
      glow = vec3(1.0, 0.42, 0.1) * window * (0.5 + 2.0 * work());
    }
  } else if (material == kIron) {
    albedo = vec3(0.04, 0.04, 0.045);
  } else if (material == kWheels) {
    albedo = vec3(p.x > -10.0 && p.x < -3.5 && abs(normal.z) > 0.6 ? spokes(p) : 0.05);
    shine = 0.3;
  } else if (material == kRods) {
    albedo = vec3(0.5, 0.5, 0.52);
    shine = 0.9;
  } else if (material == kLamp) {
    albedo = vec3(0.05);
    glow = normal.x > 0.5 ? vec3(4.0, 3.5, 2.6) : vec3(0.0);
  } else if (material == kBuffer) {
    albedo = vec3(0.35, 0.04, 0.03);
  } else if (material == kRoof) {
    albedo = vec3(0.05, 0.05, 0.055);
  } else if (material == kCoach) {
    const float local = coachLocalX(p.x);
    albedo = q.y > 2.3 && q.y < 3.35 ? vec3(0.36, 0.30, 0.20) : vec3(0.16, 0.028, 0.024);
    albedo = mix(albedo, vec3(0.6, 0.42, 0.12), step(abs(q.y - 2.22), 0.03));
    shine = 0.4;
    const float pane = step(abs(fract(local / 2.1) - 0.5), 0.33) * step(abs(q.y - 2.82), 0.34) *
                       step(abs(local), 11.4) * step(0.5, abs(normal.z));
    // Each coach's lamps burn a little differently.
    const float lamp = 0.8 + 0.4 * hash1(coachIndex(p.x) * 7.0 + floor(local / 2.1));
    albedo = mix(albedo, vec3(0.02), pane);
    glow = vec3(1.0, 0.66, 0.30) * pane * lamp * 2.2;
  }
  const float occlusion = mix(0.35, 1.0, smoothstep(0.2, 2.2, p.y));
  vec3 light = albedo * (kSunLight * max(dot(normal, kSun), 0.0) +
                         (kSkyFill * (0.6 + 0.4 * normal.y) + kGroundFill * (0.5 - 0.5 * normal.y)) * occlusion);
  const vec3 mirrored = reflect(direction, normal);
  const float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(normal, -direction), 0.0), 5.0);
  light += shine * (skyColour(mirrored) * mix(0.08, 1.0, fresnel) * occlusion +
                    kSunLight * pow(max(dot(mirrored, kSun), 0.0), 80.0) * 2.0);
  return light + glow;
}

// --- The haze: the plume of smoke and steam, and the headlight's beam -------------------------------------------

// Where the plume's lower edge hangs at a distance s behind the chimney: the hems, thirteen stretches of the
// sound's wave, shape it along its length.
float hemAt(float s) {
  const float k = clamp(s / 5.5, 0.0, 12.0);
  const int i = int(floor(k));
  return mix(hem(i), hem(min(i + 1, 12)), fract(k));
}

// The smoke's density at p, and how much of it is the engine's dark coal smoke rather than white steam.
vec2 plume(vec3 p) {
  const float s = max(-2.4 - p.x, 0.0);
  const float height = 4.75 + 3.0 * (1.0 - exp(-s / 9.0)) + 0.03 * s;
  const float drift = -0.05 * s;
  const float radius = 0.3 + 1.0 * (1.0 - exp(-s / 7.0)) + 0.03 * s;
  const float below = radius * (0.45 + 1.3 * hemAt(s));
  const vec2 offset = vec2((p.y - height) / (p.y < height ? below : radius), (p.z - drift) / radius);
  const float core = 1.0 - smoothstep(0.35, 1.0, length(offset));
  if (core <= 0.0 || p.x > -1.9) return vec2(0.0);
  const vec3 air = vec3(p.x + metresGone(), p.y, p.z) * 0.45;
  const float billow = noise3(air) * 0.65 + noise3(air * 2.3 + 4.0) * 0.35;
  const float spacing = max(metresASecond() / max(2.0 * beatRate(), 1.5), 3.0);
  const float pulse = pow(0.5 + 0.5 * cos(2.0 * kPi * (2.0 * puff() - s / spacing)), 3.0);
  const float puffs = mix(0.45 + 1.1 * pulse, 1.0, smoothstep(10.0, 45.0, s));
  const float density = core * smoothstep(0.25, 0.75, billow + 0.25 * core) * puffs * exp(-s / 55.0);
  return vec2(density * (0.6 + 1.8 * work()), work() * exp(-s / 50.0));
}

// The smoke lit along the ray up to `far`: its light (rgb) and how much of what lies behind still shows (a).
vec4 smokeAlong(vec3 origin, vec3 direction, float far, float jitter) {
  const vec3 low = vec3(-80.0, 3.9, -8.0), high = vec3(-1.9, 14.0, 6.0);
  const vec3 inverse = 1.0 / direction;
  const vec3 a = (low - origin) * inverse, b = (high - origin) * inverse;
  const vec3 near = min(a, b), farSide = max(a, b);
  const float t0 = max(max(near.x, near.y), max(near.z, 0.0));
  const float t1 = min(min(farSide.x, min(farSide.y, farSide.z)), far);
  if (t0 >= t1) return vec4(0.0, 0.0, 0.0, 1.0);
  const int steps = 24;
  const float step = (t1 - t0) / float(steps);
  vec3 light = vec3(0.0);
  float clear = 1.0;
  for (int i = 0; i < steps; ++i) {
    const vec3 p = origin + direction * (t0 + (float(i) + jitter) * step);
    const vec2 smoke = plume(p);
    if (smoke.x <= 0.0) continue;
    const float taken = 1.0 - exp(-smoke.x * step * 0.9);
    const vec3 albedo = mix(vec3(0.8, 0.78, 0.8), vec3(0.09, 0.08, 0.08), smoke.y);
    const float topLit = smoothstep(3.0, 9.0, p.y);
    const vec3 lit = albedo * (kSunLight * (0.25 + 0.35 * topLit) + kSkyFill * 1.2);
    light += clear * taken * lit;
    clear *= 1.0 - taken;
    if (clear < 0.02) break;
  }
  return vec4(light, clear);
}

// The headlight's beam scattered by the evening air ahead of the engine.
vec3 beamAlong(vec3 origin, vec3 direction, float far, float jitter) {
  const vec3 low = vec3(0.0, -0.3, -10.0), high = vec3(140.0, 9.0, 10.0);
  const vec3 inverse = 1.0 / direction;
  const vec3 a = (low - origin) * inverse, b = (high - origin) * inverse;
  const vec3 near = min(a, b), farSide = max(a, b);
  const float t0 = max(max(near.x, near.y), max(near.z, 0.0));
  const float t1 = min(min(farSide.x, min(farSide.y, farSide.z)), far);
  if (t0 >= t1) return vec3(0.0);
  const int steps = 12;
  const float step = (t1 - t0) / float(steps);
  float sum = 0.0;
  for (int i = 0; i < steps; ++i) {
    const vec3 toPoint = origin + direction * (t0 + (float(i) + jitter) * step) - kHeadlight;
    const float distance = length(toPoint);
    const float aligned = dot(toPoint / distance, normalize(vec3(1.0, -0.05, 0.0)));
    sum += smoothstep(0.985, 0.999, aligned) / (1.0 + 0.05 * distance * distance);
  }
  return vec3(1.0, 0.88, 0.65) * sum * step * 0.08;
}

// How far the ray goes before the ground or the train's outline stops it, told cheaply for the smaller haze.
float roughReach(vec3 origin, vec3 direction) {
  float reach = direction.y < 0.0 ? (kGround - origin.y) / direction.y : 1e9;
  const vec3 inverse = 1.0 / direction;
  const vec3 lows[2] = vec3[2](vec3(-23.9, 0.0, -1.55), vec3(kCoachStart - float(kCoaches) * kCoachPitch, 0.0, -1.55));
  const vec3 highs[2] = vec3[2](vec3(0.3, 4.3, 1.55), vec3(kCoachStart, 4.35, 1.55));
  for (int i = 0; i < 2; ++i) {
    const vec3 a = (lows[i] - origin) * inverse, b = (highs[i] - origin) * inverse;
    const vec3 near = min(a, b), far = max(a, b);
    const float t0 = max(max(near.x, near.y), near.z);
    if (t0 > 0.0 && t0 < min(far.x, min(far.y, far.z))) reach = min(reach, t0);
  }
  return reach;
}

// --- The whole picture ----------------------------------------------------------------------------------------

// The scene behind the haze for one ray: its light, and how far the ray went.
vec3 sceneColour(vec3 origin, vec3 direction, float pixel, out float reach) {
  const vec2 hit = traceTrain(origin, direction);
  const float ground = direction.y < 0.0 ? (kGround - origin.y) / direction.y : 1e9;
  vec3 light;
  if (hit.y != float(kNothing) && hit.x < ground) {
    reach = hit.x;
    light = surfaceColour(origin + direction * hit.x, direction, int(hit.y));
  } else {
    light = treesAlong(origin, direction, ground, reach);
    if (reach > 1e8 && ground < 1e8) {
      reach = ground;
      light = groundColour(origin + direction * ground, ground, pixel);
    } else if (reach > 1e8) {
      light = skyAlong(origin, direction);
    }
  }
  const vec4 pole = telegraph(origin, direction, reach, pixel);
  light = mix(light, pole.rgb, pole.a);
  // The evening air: far things fade into the horizon's glow.
  const float air = reach < 1e8 ? 1.0 - exp(-reach / 1400.0) : 0.0;
  const vec3 horizon = mix(vec3(0.42, 0.17, 0.2), vec3(0.8, 0.36, 0.16), max(dot(direction.xz, kSun.xz), 0.0));
  return mix(light, horizon, air);
}

float pixelAngle() { return 2.0 * lens() / max(loco.rows[11].z, 1.0); }

vec3 finish(vec3 light, vec2 picture) {
  const vec2 centred = picture - 0.5;
  light *= 1.0 - 0.45 * dot(centred, centred);
  return light * (1.0 + light / 6.0) / (1.0 + light);
}

// A number in [0, 1) that changes from pixel to pixel of a picture of `pixels`, to start the haze's steps at.
float jitterAt(vec2 picture, vec2 pixels) {
  return fract(52.9829189 * fract(dot(floor(picture * pixels), vec2(0.06711056, 0.00583715))));
}
