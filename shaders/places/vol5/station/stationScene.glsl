// The Filling Station's still scene: a roadside diner and two old pumps under a canopy at the blue hour after
// rain, a lamp on a pole beside them, the dark wet forecourt mirroring the lights in its puddles and streaks. In
// metres: x to the right, y up, z toward the eye. The sign's letters, the pumps' glasses and figures, the people
// in the window and the flies at the lamp are drawn over the baked picture by the show pass, which finds them with
// the same measures.

#include "rayBoxEntry.glsl"

const float PI = 3.14159265;
const float kNoHit = 1e9;
const vec3 kEye = vec3(2.2, 1.7, 16.0);
const vec3 kLamp = vec3(9.4, 5.0, 1.8);
const vec3 kLampLight = vec3(3.2, 1.7, 0.6);
const vec3 kCanopyLamp = vec3(5.5, 4.05, -0.5);
const vec3 kCanopyLight = vec3(2.2, 2.3, 2.4);
const vec2 kSignLow = vec2(-5.6, 3.75), kSignHigh = vec2(-0.4, 4.75);
const float kSignZ = -0.95;
const vec2 kWindowLow = vec2(-6.4, 1.0), kWindowHigh = vec2(-0.6, 2.5);
const vec3 kWindowGlow = vec3(1.3, 0.85, 0.45);  // the diner's warm light through its window
const float kPumpX[2] = float[2](4.2, 6.8);
const vec3 kPumpSize = vec3(0.36, 1.7, 0.25);  // half width, height, half depth
const float kGlobeRadius = 0.24;
const vec3 kWalkLow = vec3(-7.4, 0.0, -1.0), kWalkHigh = vec3(0.4, 0.14, 0.5);  // the walk before the diner
const float kPlinthTop = 0.42;  // the diner's dark steel base, where it stands on its walk

// kind: 0 sky, 1 the wet forecourt (its colour from stGroundColour where the light is gathered), 2 the diner, 3 its
// lit window, 4 the canopy and the posts, 5 a pump, 6 a glass globe, 7 a lamp.
struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  float kind;
};

void stBox(vec3 origin, vec3 way, vec3 low, vec3 high, inout Hit hit, float kind, vec3 albedo) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > 1e-4 && enter < leave && enter < hit.t) {
    hit = Hit(enter, -sign(way) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz), albedo, kind);
  }
}

float stHash(vec2 cell) {
  uvec2 u = uvec2(ivec2(cell) + 4096);
  uint h = u.x * 0x8da6b343u ^ u.y * 0xd8163841u;
  h ^= h >> 15; h *= 0x2c1b3c6du; h ^= h >> 12;
  return float(h >> 8) / 16777216.0;
}

float stNoise(vec2 p) {
  const vec2 cell = floor(p), f = fract(p), u = f * f * (3.0 - 2.0 * f);
  return mix(mix(stHash(cell), stHash(cell + vec2(1, 0)), u.x), mix(stHash(cell + vec2(0, 1)), stHash(cell + 1.0), u.x),
             u.y);
}

// 1 on the forecourt's asphalt, 0 on the rough field around it, with a narrow verge between.
float stPaved(vec2 ground) {
  const vec2 inside = min(ground - vec2(-11.0, -8.0), vec2(15.0, 40.0) - ground);
  return smoothstep(0.0, 0.4, min(inside.x, inside.y));
}

// How wet the forecourt lies at a point, 0 to 1: standing puddles in its hollows, and streaks of water the
// tyres have drawn toward the road, 1 where it stands deep enough to lie flat as a mirror.
float stWetness(vec2 ground) {
  const float hollows = stNoise(ground * 0.42) * 0.65 + stNoise(ground * 1.3 + 7.1) * 0.35;
  const float puddle = smoothstep(0.54, 0.6, hollows);
  const float streak = smoothstep(0.62, 0.7, stNoise(vec2(ground.x * 2.6, ground.y * 0.22) + 3.3));
  return max(puddle, 0.8 * streak * smoothstep(-1.0, 2.0, ground.y)) * stPaved(ground);
}

// The share of light the ground turns back like a mirror at a point, seen from a line whose height changes by
// wayY a metre: water's glancing sheen, murky in the puddles, weaker where the asphalt's grain breaks it and
// weaker still on the wet grass. Always well below one, so what the ground mirrors is darker than the thing.
float stSheen(vec2 ground, float wetness, float wayY) {
  const float fresnel = 0.02 + 0.98 * pow(1.0 - min(abs(wayY), 1.0), 5.0);
  return min(fresnel, 0.5) * mix(0.2, mix(0.35, 0.65, wetness), stPaved(ground));
}

// The ground's own colour: the asphalt's dark grain of stones, darker still where water stands on it, and the
// field's dark wet grass beyond.
vec3 stGroundColour(vec2 ground, float wetness) {
  const float grain = stNoise(ground * 23.0) * 0.6 + stNoise(ground * 3.1) * 0.4;
  const vec3 asphalt = vec3(0.058, 0.057, 0.06) * (0.7 + 0.6 * grain) * (1.0 - 0.45 * wetness);
  return mix(vec3(0.035, 0.045, 0.03) * (0.7 + 0.6 * grain), asphalt, stPaved(ground));
}

void stSphere(vec3 origin, vec3 way, vec3 centre, float radius, inout Hit hit, float kind, vec3 albedo) {
  const vec3 o = origin - centre;
  const float b = dot(o, way), c = dot(o, o) - radius * radius, disc = b * b - c;
  if (disc <= 0.0) return;
  const float t = -b - sqrt(disc);
  if (t > 1e-4 && t < hit.t) hit = Hit(t, (o + way * t) / radius, albedo, kind);
}

vec3 stGlobeCentre(int pump) { return vec3(kPumpX[pump], kPumpSize.y + 0.3, -0.5); }

// Whether a line may meet anything inside the box from `low` to `high` nearer than `nearest`: the bounds of a group
// of things, which a line that misses them passes by without testing each.
bool stMayMeet(vec3 origin, vec3 way, vec3 low, vec3 high, float nearest) {
  return rayBoxEntry(origin, 1.0 / way, low, high, nearest) < kRayBoxMiss;
}

// The first thing a line meets nearer than `farthest`; none (kind 0, t `farthest`) when it meets nothing there.
Hit stTraceWithin(vec3 origin, vec3 way, float farthest) {
  Hit hit = Hit(farthest, vec3(0.0), vec3(0.0), 0.0);
  if (way.y < -1e-6) {
    const float t = -origin.y / way.y;
    if (t > 1e-4 && t < hit.t) hit = Hit(t, vec3(0.0, 1.0, 0.0), vec3(0.05, 0.05, 0.055), 1.0);
  }
  // The diner with its walk, roof trim and sign.
  if (stMayMeet(origin, way, vec3(-7.4, 0.0, -7.2), vec3(0.4, 4.75, 0.5), hit.t)) {
    stBox(origin, way, vec3(-7.0, 0.0, -7.0), vec3(0.0, 3.6, -1.0), hit, 2.0, vec3(0.55, 0.52, 0.46));  // diner
    stBox(origin, way, kWalkLow, kWalkHigh, hit, 4.0, vec3(0.2, 0.195, 0.185));  // its concrete walk and kerb
    stBox(origin, way, vec3(-7.2, 3.6, -7.2), vec3(0.2, 3.75, -0.8), hit, 2.0, vec3(0.5, 0.08, 0.07));  // roof trim
    stBox(origin, way, vec3(kSignLow, kSignZ - 0.12), vec3(kSignHigh, kSignZ), hit, 2.0, vec3(0.05));  // the sign
  }
  // The canopy with everything under it: its posts, the island, the pumps and their globes.
  if (stMayMeet(origin, way, vec3(2.5, 0.0, -2.6), vec3(8.5, 4.45, 1.6), hit.t)) {
    stBox(origin, way, vec3(2.5, 4.1, -2.6), vec3(8.5, 4.45, 1.6), hit, 4.0, vec3(0.7, 0.68, 0.62));  // canopy
    for (int post = 0; post < 2; ++post) {
      const float x = post == 0 ? 3.0 : 8.0;
      stBox(origin, way, vec3(x - 0.12, 0.0, -0.62), vec3(x + 0.12, 4.1, -0.38), hit, 4.0, vec3(0.6, 0.58, 0.52));
    }
    stBox(origin, way, vec3(2.9, 0.0, -1.1), vec3(8.1, 0.18, 0.1), hit, 4.0, vec3(0.3));  // the island
    for (int pump = 0; pump < 2; ++pump) {
      const vec3 centre = vec3(kPumpX[pump], 0.0, -0.5);
      stBox(origin, way, centre - vec3(kPumpSize.x, 0.0, kPumpSize.z), centre + kPumpSize, hit, 5.0,
            pump == 0 ? vec3(0.55, 0.07, 0.05) : vec3(0.08, 0.22, 0.45));
      stSphere(origin, way, stGlobeCentre(pump), kGlobeRadius, hit, 6.0, vec3(0.8));
    }
  }
  stBox(origin, way, vec3(kLamp.x - 0.07, 0.0, kLamp.z - 0.07), vec3(kLamp.x + 0.07, kLamp.y, kLamp.z + 0.07), hit,
        4.0, vec3(0.2));
  stSphere(origin, way, kLamp, 0.18, hit, 7.0, vec3(1.0));
  if (hit.kind == 2.0 && hit.normal.z > 0.5) {
    const vec3 at = origin + way * hit.t;
    if (all(greaterThan(at.xy, kWindowLow)) && all(lessThan(at.xy, kWindowHigh))) {
      const bool mullion = fract((at.x - kWindowLow.x) / 1.45) < 0.04;
      hit.kind = mullion ? 2.0 : 3.0;
      hit.albedo = mullion ? vec3(0.4, 0.38, 0.34) : vec3(0.02);
    } else if (at.x > 0.4 - 1.0 && at.x < -0.0 && at.y < 2.3) {
      hit.albedo = vec3(0.25, 0.05, 0.04);  // the door
    } else if (at.y < kPlinthTop) {
      hit.albedo = vec3(0.13, 0.13, 0.14);
    }
  }
  return hit;
}

Hit stTrace(vec3 origin, vec3 way) { return stTraceWithin(origin, way, kNoHit); }

// The blue hour: a deep clear blue overhead fading to a pale band of last light along the horizon, over dark
// trees.
vec3 stSky(vec3 way) {
  const float up = max(way.y, 0.0);
  vec3 sky = mix(vec3(0.07, 0.09, 0.16), vec3(0.008, 0.016, 0.05), smoothstep(0.0, 0.4, up));
  sky += vec3(0.16, 0.09, 0.06) * exp(-up * 30.0);
  const float bearing = atan(way.x, -way.z);
  const float trees = 0.025 + 0.02 * sin(bearing * 23.0) * sin(bearing * 7.0 + 1.0) + 0.012 * sin(bearing * 61.0);
  if (way.y < trees) sky = vec3(0.012, 0.016, 0.025);
  return sky;
}

// The light a thing gives off itself: the diner's warm interior through its window, the lamps.
vec3 stGlow(Hit hit) {
  if (hit.kind == 3.0) return kWindowGlow;
  if (hit.kind == 7.0) return kLampLight * 1.5;
  return vec3(0.0);
}

float stLuminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 stEyeWay(vec2 picture, float aspect) {
  const vec2 centred = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  const float lens = 0.4 * max(1.0, 1.5 / max(aspect, 0.2));
  const vec3 forward = normalize(vec3(-0.05, 0.1, -1.0));
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  return normalize(forward + right * centred.x * aspect * lens + up * centred.y * lens);
}

// How wet the forecourt lies where the eye's line through a picture point meets the ground, whatever stands before
// that point; 0 where the line looks level or up.
float stWetnessSeen(vec2 picture, float aspect) {
  const vec3 way = stEyeWay(picture, aspect);
  return way.y < -1e-4 ? stWetness((kEye + way * (kEye.y / -way.y)).xz) : 0.0;
}

// Whether the eye's line through a picture point meets the forecourt where water stands still enough to mirror
// sharply, whatever stands before that point. The guides class each traced pixel by the point its centre's line
// meets, and the screen pass classes the same pixels the same way, so that it can stretch the small picture on
// either side of the water's edge apart and draw that edge at the screen's own pixels.
bool stStillWaterAt(vec2 picture, float aspect) { return stWetnessSeen(picture, aspect) >= 0.5; }
