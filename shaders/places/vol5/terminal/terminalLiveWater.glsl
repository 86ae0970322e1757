// The fountain's water: two rings of 16 jets leaping from the pool, which in the upside-down hall fall from the
// ceiling. Each jet reads its column of the valves' record back in time: water released a moment ago at an
// opening rises as high as that opening sent it, so a valve that opens sends a stream up and one that closes
// leaves its last water still flying, spreading into spray as it ages. The water glows with the fountain's
// colour from the lamps below, brightest near the pool, and mirrors the hall through the probe. The including
// fragment says how many moments of the record a stream is followed through, TERMINAL_WATER_SAMPLES, spread over
// the same 504 rows.
#include "terminalLive.glsl"

const float kGravity = 9.8;
const int kSamples = TERMINAL_WATER_SAMPLES;
const float kRowsAStep = 504.0 / float(kSamples);

float opening(int jet, float age) {
  const int row = (int(live.v[1]) - 1 - int(age) + 1024) % 512;
  return texelFetch(valvesRecord, ivec2(jet, row), 0).r;
}

float heightOf(int jet, float age) {
  const int row = (int(live.v[1]) - 1 - int(age) + 1024) % 512;
  const vec4 moment = texelFetch(valvesRecord, ivec2(jet, row), 0);
  if (moment.r < 0.02) return -1.0;
  const float top = (0.5 + (moment.b > 0.5 ? 4.6 : 3.4) * moment.r) * moment.g;
  const float seconds = age / 240.0;
  return sqrt(2.0 * kGravity * top) * seconds - 0.5 * kGravity * seconds * seconds;
}

// How much of jet `jet`'s water the line crosses at height y, `across` from the jet's axis: its stream, and the
// glow of the spray around it.
vec2 waterAt(int jet, float y, float across) {
  if (y < kWaterLevel - 0.05) return vec2(0.0);
  const float above = y - kWaterLevel;
  vec2 water = vec2(0.0);
  float before = heightOf(jet, 0.0);
  for (int k = 1; k <= kSamples; ++k) {
    const float age = float(k) * kRowsAStep;
    const float now = heightOf(jet, age);
    if (before >= 0.0 && now >= 0.0 && (above - before) * (above - now) <= 0.0) {
      const float seconds = age / 240.0;
      const float width = 0.045 + 0.11 * seconds;
      const float strength = 0.55 + 0.45 / (1.0 + seconds * 3.0);
      water = max(water, vec2(exp(-(across * across) / (width * width)), exp(-(across * across) / (9.0 * width * width)) * 0.35) * strength);
    }
    before = now;
  }
  return water;
}

void main() {
  const vec4 below = subpassLoad(lightAndDistance), facing = subpassLoad(facingAndKind);
  if (partLeftOut(3)) {
    passThrough(below, facing, 0.0);
    return;
  }
  const vec3 way = terminalEye();
  const vec2 onFloor = way.xz;
  const float onFloorLength = dot(onFloor, onFloor);
  vec3 light = below.rgb;
  float cover = 0.0;
  const vec3 colour = fountainColour();
  // Lines that pass wide of both rings, spray and all, meet no water.
  const float nearest = onFloorLength > 1e-6 ? dot(kPool.xz - kEye.xz, onFloor) / onFloorLength : 0.0;
  const bool wide = length(kEye.xz + onFloor * nearest - kPool.xz) > 4.0;
  for (int jet = 0; jet < 32 && onFloorLength > 1e-6 && !wide; ++jet) {
    const int ring = jet / 16;
    const float turn = 2.0 * PI * (float(jet % 16) + 0.5 * float(ring)) / 16.0;
    const vec2 base = kPool.xz + vec2(cos(turn), sin(turn)) * (ring == 0 ? 1.5 : 3.1);
    const float t = dot(base - kEye.xz, onFloor) / onFloorLength;
    if (t <= 0.0 || t >= below.w) continue;
    const float across = length(kEye.xz + onFloor * t - base);
    if (across > 0.8) continue;
    const float y = kEye.y + way.y * t;
    const vec2 water = waterAt(jet, y, across);
    if (water.x + water.y <= 0.0) continue;
    const float height = clamp((y - kWaterLevel) / 5.0, 0.0, 1.0);
    const vec3 mirrored = probeLight(reflect(way, normalize(vec3(base.x - kEye.x, 0.0, base.y - kEye.z))));
    const vec3 lit = colour * (2.8 - 1.8 * height) + mirrored * 0.5 + vec3(0.2, 0.24, 0.28);
    light = mix(light, lit, water.x * 0.9) + lit * water.y * 0.4;
    cover = max(cover, water.x);
  }
  passThrough(vec4(light, below.w), facing, cover);
}
