// The Coach's still scene: an old two-tone scenic coach standing side-on on a country highway at dusk, seen from
// the near verge. The sun has just gone down toward the left; the sky glows orange along the horizon over a line
// of hazy hills and deepens to blue overhead. Everything is in metres: x along the road (the coach faces +x),
// y up, z toward the eye.
//
// The coach stands still here; what the music moves (the road and verge sliding by, the wheels turning, the
// windows lit) is drawn over the baked picture from what each pixel's line meets first.

const float PI = 3.14159265;
const float kNoHit = 1e9;
const vec3 kEye = vec3(0.0, 1.45, 13.5);
const vec3 kSun = vec3(-0.80, 0.085, 0.36) / 0.8814;  // toward the sun, unit length
const vec3 kSunLight = vec3(1.7, 0.78, 0.34);

// What a line meets. kind: 0 nothing (sky and hills), 1 road, 2 verge and fields, 3 the coach's paint,
// 4 a wheel's face, 5 a window, 6 the chrome and the roof, 7 a lamp.
struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  float kind;
  vec2 surface;  // road and ground: world x and z; wheel: offset from its hub; window: its number + across, up
};

const float kBodyFront = 6.0;
const float kBodyTop = 3.25;
const float kSide = 1.25;
const float kWheelRadius = 0.52;
const float kWheelX[2] = float[2](-3.95, 4.15);
const float kWindowLow = 2.36, kWindowHigh = 3.04;

// The window a point of the coach's side lies in (0..7 rear to front), with how far across and up it lies in
// it; -1 outside every window.
float coachWindow(vec3 at, out vec2 within) {
  within = vec2(0.0);
  if (at.y < kWindowLow || at.y > kWindowHigh || abs(at.x) > 5.0) return -1.0;
  const float pitch = 1.25;
  const float slot = floor((at.x + 5.0) / pitch);
  const float across = (at.x + 5.0) / pitch - slot;
  if (across < 0.08 || across > 0.92 || slot > 7.0) return -1.0;
  within = vec2((across - 0.08) / 0.84, (at.y - kWindowLow) / (kWindowHigh - kWindowLow));
  return slot;
}

void coachBox(vec3 origin, vec3 way, vec3 low, vec3 high, inout Hit hit, float kind, vec3 albedo) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > 1e-4 && enter < leave && enter < hit.t) {
    hit.t = enter;
    hit.normal = -sign(way) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
    hit.albedo = albedo;
    hit.kind = kind;
    hit.surface = vec2(0.0);
  }
}

// The paint of the coach's body where a line met it: maroon below the waist, cream above, a chrome band at the
// waist, dark glass in the windows and the windscreen, black wheel arches, amber marker lamps.
void coachPaint(inout Hit hit, vec3 at) {
  if (hit.kind != 3.0) return;
  vec2 within;
  const bool sideFace = abs(hit.normal.z) > 0.5;
  if (sideFace) {
    const float window = coachWindow(at, within);
    if (window >= 0.0) {
      hit.kind = 5.0;
      hit.albedo = vec3(0.03, 0.035, 0.04);
      hit.surface = vec2(window + min(within.x, 0.999), within.y);
      return;
    }
    for (int w = 0; w < 2; ++w) {
      if (length(at.xy - vec2(kWheelX[w], kWheelRadius)) < 0.68) {
        hit.albedo = vec3(0.012);
        return;
      }
    }
    if (at.x > 5.2 && at.y > 2.2 && at.y < 3.1) {  // the driver's window
      hit.kind = 5.0;
      hit.albedo = vec3(0.03, 0.035, 0.04);
      hit.surface = vec2(8.0 + clamp((at.x - 5.2) / 0.7, 0.0, 0.999), (at.y - 2.2) / 0.9);
      return;
    }
    if (abs(at.y - 0.95) < 0.07 && abs(abs(at.x) - 5.7) < 0.1) {
      hit.kind = 7.0;
      hit.albedo = vec3(1.0, 0.55, 0.12);
      return;
    }
  }
  if (abs(hit.normal.x) > 0.5 && at.y > 2.2 && at.y < 3.1 && abs(at.z) < 1.05) {  // windscreen and rear window
    hit.kind = 5.0;
    hit.albedo = vec3(0.03, 0.035, 0.04);
    hit.surface = vec2(9.0, (at.y - 2.2) / 0.9);
    return;
  }
  if (abs(at.y - 2.2) < 0.045) {
    hit.kind = 6.0;
    hit.albedo = vec3(0.8);
    return;
  }
  const float belt = smoothstep(2.16, 2.24, at.y);
  hit.albedo = mix(vec3(0.2, 0.028, 0.026), vec3(0.66, 0.58, 0.43), belt);
  if (at.y < 1.45 && at.y > 0.66 && fract(at.y * 9.0) < 0.22) hit.albedo *= 0.55;  // the fluted lower panels
  if (abs(fract((at.x + 6.0) / 1.25) - 0.5) > 0.49 && at.y < 2.1) hit.albedo *= 0.5;  // panel seams
  if (at.y < 0.62) hit.albedo = vec3(0.05);  // the skirt
}

void coachWheel(vec3 origin, vec3 way, float centreX, float faceZ, inout Hit hit) {
  // The wheel's outer face, a disc standing proud of the body, and its tread, a cylinder along z.
  if (abs(way.z) > 1e-5) {
    const float t = (faceZ - origin.z) / way.z;
    const vec3 at = origin + way * t;
    const vec2 offset = at.xy - vec2(centreX, kWheelRadius);
    if (t > 1e-4 && t < hit.t && length(offset) < kWheelRadius) {
      const float r = length(offset) / kWheelRadius;
      hit.t = t;
      hit.normal = vec3(0.0, 0.0, sign(-way.z));
      hit.albedo = r < 0.5 ? vec3(0.3, 0.3, 0.31) : r < 0.58 ? vec3(0.08) : vec3(0.022);
      hit.kind = 4.0;
      hit.surface = offset;
    }
  }
  const vec2 o = origin.xy - vec2(centreX, kWheelRadius), d = way.xy;
  const float a = dot(d, d), b = dot(o, d), c = dot(o, o) - kWheelRadius * kWheelRadius;
  const float disc = b * b - a * c;
  if (a > 1e-8 && disc > 0.0) {
    const float t = (-b - sqrt(disc)) / a;
    const vec3 at = origin + way * t;
    if (t > 1e-4 && t < hit.t && abs(at.z) < faceZ && abs(at.z) > faceZ - 0.3) {
      hit.t = t;
      hit.normal = vec3((at.xy - vec2(centreX, kWheelRadius)) / kWheelRadius, 0.0);
      hit.albedo = vec3(0.025);
      hit.kind = 4.0;
      hit.surface = at.xy - vec2(centreX, kWheelRadius);
    }
  }
}

void coachGround(vec3 origin, vec3 way, inout Hit hit) {
  if (way.y >= -1e-6) return;
  const float t = -origin.y / way.y;
  if (t <= 1e-4 || t >= hit.t) return;
  const vec3 at = origin + way * t;
  const float side = abs(at.z);
  hit.t = t;
  hit.normal = vec3(0.0, 1.0, 0.0);
  hit.surface = at.xz;
  if (side < 3.6) {
    hit.kind = 1.0;
    hit.albedo = abs(side - 3.35) < 0.07 ? vec3(0.55, 0.53, 0.48) : vec3(0.075, 0.072, 0.07);
  } else {
    hit.kind = 2.0;
    hit.albedo = side < 4.3 ? vec3(0.16, 0.14, 0.11) : vec3(0.11, 0.15, 0.055);
  }
}

Hit coachTrace(vec3 origin, vec3 way) {
  Hit hit = Hit(kNoHit, vec3(0.0), vec3(0.0), 0.0, vec2(0.0));
  coachGround(origin, way, hit);
  // The coach's bounds first: most lines pass beside it.
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (vec3(-6.1, 0.0, -1.35) - origin) * inverse, t1 = (vec3(6.1, 3.5, 1.35) - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  if (max(max(near.x, near.y), near.z) > min(min(far.x, far.y), far.z) || min(min(far.x, far.y), far.z) < 0.0) {
    return hit;
  }
  coachBox(origin, way, vec3(-kBodyFront, 0.45, -kSide), vec3(kBodyFront, kBodyTop, kSide), hit, 3.0, vec3(0.5));
  coachBox(origin, way, vec3(-5.85, kBodyTop - 0.01, -1.12), vec3(5.85, 3.43, 1.12), hit, 6.0, vec3(0.62));
  coachBox(origin, way, vec3(5.98, 0.5, -1.0), vec3(6.08, 0.72, 1.0), hit, 6.0, vec3(0.7));  // bumpers
  coachBox(origin, way, vec3(-6.08, 0.5, -1.0), vec3(-5.98, 0.72, 1.0), hit, 6.0, vec3(0.7));
  for (int w = 0; w < 2; ++w) {
    coachWheel(origin, way, kWheelX[w], 1.29, hit);
  }
  coachPaint(hit, origin + way * hit.t);
  return hit;
}

// The far country along a way: hills whose ridge rises and falls with the bearing, hazed toward the sky's
// colour at the horizon.
float coachRidge(vec3 way) {
  const float bearing = atan(way.x, -way.z);
  return 0.035 + 0.022 * sin(bearing * 7.0 + 1.3) + 0.012 * sin(bearing * 17.0 + 0.4) +
         0.006 * sin(bearing * 41.0);
}

float coachHash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float coachNoise(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(coachHash(i), coachHash(i + vec2(1, 0)), u.x),
             mix(coachHash(i + vec2(0, 1)), coachHash(i + vec2(1, 1)), u.x), u.y);
}

// The afterglow: a warm band along the horizon, hottest toward the sun, a violet belt above it and deep blue
// overhead; long thin clouds low in the sky, lit from below; the hills dark against it.
vec3 coachSky(vec3 way, bool seesSun) {
  const float up = max(way.y, 0.0);
  const vec2 level = normalize(vec2(way.x, way.z) + vec2(1e-6));
  const float towardSun = max(dot(level, normalize(kSun.xz)), 0.0);
  const float towardGlow = max(dot(level, normalize(vec2(-0.9, -0.45))), 0.0);  // the west, beyond the road
  const vec3 warm = mix(vec3(1.0, 0.46, 0.30), vec3(2.2, 1.0, 0.34), max(towardGlow, towardSun * towardSun));
  const vec3 belt = vec3(0.30, 0.22, 0.42);
  const vec3 zenith = vec3(0.035, 0.065, 0.19);
  vec3 sky = mix(warm, belt, smoothstep(0.0, 0.09, up));
  sky = mix(sky, zenith, smoothstep(0.05, 0.38, up));
  sky += vec3(1.6, 0.7, 0.25) * pow(max(dot(way, kSun), 0.0), 24.0) * 0.8;
  if (seesSun && dot(way, kSun) > 0.99985) sky += vec3(40.0, 22.0, 9.0);
  const float bearing = atan(way.x, -way.z);
  const float streaks = coachNoise(vec2(bearing * 4.0, up * 38.0)) * coachNoise(vec2(bearing * 11.0, up * 90.0));
  const float cloud = smoothstep(0.18, 0.42, streaks) * smoothstep(0.03, 0.07, up) * (1.0 - smoothstep(0.16, 0.3, up));
  sky = mix(sky, mix(vec3(0.9, 0.36, 0.30), vec3(1.5, 0.62, 0.30), towardGlow) * (0.5 + up * 2.0), cloud * 0.8);
  const float ridge = coachRidge(way);
  if (way.y < ridge) {
    const float haze = smoothstep(-0.02, ridge, way.y);
    sky = mix(vec3(0.07, 0.055, 0.09), warm * 0.45, 0.25 + 0.4 * haze);
  }
  return sky;
}

// The haze of distance over ground far away.
vec3 coachHaze(vec3 light, vec3 way, float t) {
  const float thick = 1.0 - exp(-max(t - 30.0, 0.0) / 420.0);
  return mix(light, coachSky(normalize(vec3(way.x, 0.02, way.z)), false) * 0.8, thick);
}

float coachLuminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 coachLampLight(float kind, vec3 albedo) { return kind == 7.0 ? albedo * 6.0 : vec3(0.0); }

// The eye's way through a point of the picture (0..1 from the top left) for the picture's aspect.
vec3 coachEyeWay(vec2 picture, float aspect) {
  const vec2 centred = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  const float lens = 0.40 * max(1.0, 1.45 / max(aspect, 0.2));  // narrow screens see more, not less, height
  const vec3 forward = normalize(vec3(0.0, 0.07, -1.0));
  const vec3 right = vec3(1.0, 0.0, 0.0);
  const vec3 up = cross(right, forward);
  return normalize(forward + right * centred.x * aspect * lens + up * centred.y * lens);
}
