// The crossing on a rainy night seen from mostly overhead: the frame block's view, the wet street (asphalt, a
// road running across the picture with three zebra crossings, kerbs and paving, puddles holding the lamps'
// light) and the walkers under their umbrellas, with their feet stepping below and their shadows thrown away
// toward the high point the block names.
#include "lowbias32.glsl"

layout(std430, set = 0, binding = 16) readonly buffer CrossingBlock {
  vec4 view;  // aspect, zoom, clock, walkers written
  vec4 eye;
  vec4 horizontal;
  vec4 vertical;
  vec4 forward;
  vec4 walkers[100 * 8];
  uint cells[988];
} crossing;

layout(set = 0, binding = 96) uniform texture2D crossingDice;
layout(set = 0, binding = 160) uniform sampler crossingLinear;

const vec3 kLight = vec3(0.0, 46.95, -19.93);
const float kRoadNear = -2.6;
const float kRoadFar = 6.8;
const vec3 kLaneColours[9] = vec3[9](vec3(0.95, 0.12, 0.10), vec3(0.0), vec3(0.98, 0.80, 0.12),
    vec3(0.25, 0.85, 0.22), vec3(0.10, 0.72, 0.58), vec3(0.18, 0.38, 0.98), vec3(0.0), vec3(0.95, 0.35, 0.62),
    vec3(0.5));

vec3 viewRay(vec2 at) {
  const float k = crossing.view.y;
  return normalize(crossing.forward.xyz + crossing.horizontal.xyz * (2.0 * at.x - 1.0) * k * crossing.view.x +
                   crossing.vertical.xyz * (1.0 - 2.0 * at.y) * k);
}

// Where the ray from the eye meets the level plane at `height` (x, z), and how far along it.
vec3 onLevel(vec3 ray, float height) {
  const float t = (height - crossing.eye.y) / min(ray.y, -1e-4);
  return vec3(crossing.eye.x + t * ray.x, crossing.eye.z + t * ray.z, t);
}

float dice(vec2 at) { return textureLod(sampler2D(crossingDice, crossingLinear), at / 256.0, 0.0).r; }

float dicePatch(vec2 at) {
  return 0.55 * dice(at * 9.0) + 0.3 * dice(at * 23.0 + 17.0) + 0.15 * dice(at * 61.0 + 5.0);
}

float crossingMiddle(int c) { return -3.7 + 3.4 * float(c); }

// The street's light: warm lamps on both pavements and the walk signals' glow.
vec3 lampLight(vec2 at) {
  // A cold wash from the high light over the junction, then the lamps' warm pools.
  vec3 light = vec3(0.05, 0.062, 0.09);
  for (int i = 0; i < 6; ++i) {
    const vec2 lamp = vec2(i < 3 ? kRoadNear - 1.6 : kRoadFar + 1.6, -7.0 + 6.8 * float(i % 3) + (i < 3 ? 0.0 : 3.4));
    const float d = length(at - lamp);
    light += vec3(1.0, 0.62, 0.3) * 0.7 / (1.0 + d * d * 0.35);
  }
  for (int c = 0; c < 3; ++c) {
    const vec2 signal = vec2(kRoadFar + 1.0, crossingMiddle(c) + 1.4);
    const float d = length(at - signal);
    light += vec3(0.25, 1.0, 0.55) * 0.12 / (1.0 + d * d * 0.8);
  }
  return light;
}

struct Street {
  vec3 colour;     // lit ground
  float puddle;    // 0 dry .. 1 standing water
  vec3 reflected;  // what the water mirrors
  float paint;
  vec3 light;      // the light falling here, for the figures
  float grain;
};

Street street(vec2 at) {
  Street s;
  const float grain = dicePatch(at);
  const bool road = at.x > kRoadNear && at.x < kRoadFar;
  vec3 albedo;
  float paint = 0.0;
  if (road) {
    albedo = vec3(0.045, 0.047, 0.055) * (0.75 + 0.5 * grain);
    for (int c = 0; c < 3; ++c) {
      const float across = abs(at.y - crossingMiddle(c));
      if (across < 1.3 && at.x > kRoadNear + 0.5 && at.x < kRoadFar - 0.5) {
        const float bar = smoothstep(0.04, 0.0, abs(fract(at.x / 0.9) - 0.5) - 0.22);
        paint = max(paint, bar * smoothstep(1.3, 1.25, across) * (0.75 + 0.25 * grain));
      }
    }
    const float centre = smoothstep(0.07, 0.04, abs(at.x - 0.5 * (kRoadNear + kRoadFar)));
    const float dashes = step(0.5, fract(at.y / 1.6));
    const bool onCrossing = abs(at.y - 3.4 * round((at.y + 3.7) / 3.4) + 3.7) < 1.5 && abs(at.y) < 5.0;
    paint = max(paint, onCrossing ? 0.0 : centre * dashes * 0.8);
    albedo = mix(albedo, vec3(0.55, 0.56, 0.58), paint);
  } else {
    const float kerb = min(abs(at.x - kRoadNear), abs(at.x - kRoadFar));
    const vec2 slab = fract(at * vec2(1.0 / 0.6, 1.0 / 0.6));
    const float joint = smoothstep(0.04, 0.0, min(min(slab.x, 1.0 - slab.x), min(slab.y, 1.0 - slab.y)));
    const float tone = dice(floor(at / 0.6) + 40.0);
    albedo = vec3(0.085, 0.085, 0.09) * (0.8 + 0.35 * tone) * (1.0 - 0.35 * joint);
    albedo = mix(vec3(0.2, 0.19, 0.18), albedo, smoothstep(0.08, 0.22, kerb));
  }
  const float low = dicePatch(at * 0.09 + 3.0);
  s.puddle = smoothstep(0.50, 0.60, low + (road ? 0.06 : -0.02)) * (1.0 - 0.6 * paint);
  s.light = lampLight(at);
  s.colour = albedo * s.light * mix(1.0, 0.3, s.puddle);
  // The water mirrors the lamps as streaks stretched toward the eye and the faint sky glow of the city.
  vec3 mirrored = vec3(0.008, 0.011, 0.02);
  for (int i = 0; i < 6; ++i) {
    const vec2 lamp = vec2(i < 3 ? kRoadNear - 1.6 : kRoadFar + 1.6, -7.0 + 6.8 * float(i % 3) + (i < 3 ? 0.0 : 3.4));
    const vec2 d = (at - lamp) * vec2(1.0, 2.4);
    mirrored += vec3(1.0, 0.7, 0.38) * 0.6 / (1.0 + dot(d, d) * 1.4);
  }
  s.reflected = mirrored;
  s.paint = paint;
  s.grain = grain;
  return s;
}

// A walker's record read from the block.
struct Walker {
  vec2 body;
  vec2 heading;
  float identity;
  float laneCode;
  float hip;
  float size;
  vec4 foot[2];
  vec4 bends;
  vec4 looks;
  vec4 kinds;
  vec4 reach;
};

Walker walkerAt(int i) {
  Walker w;
  const vec4 a = crossing.walkers[i * 8];
  const vec4 b = crossing.walkers[i * 8 + 1];
  w.body = a.xy;
  w.heading = a.zw;
  w.identity = b.x;
  w.laneCode = b.y;
  w.hip = b.z;
  w.size = b.w;
  w.foot[0] = crossing.walkers[i * 8 + 2];
  w.foot[1] = crossing.walkers[i * 8 + 3];
  w.bends = crossing.walkers[i * 8 + 4];
  w.looks = crossing.walkers[i * 8 + 5];
  w.kinds = crossing.walkers[i * 8 + 6];
  w.reach = crossing.walkers[i * 8 + 7];
  return w;
}

vec2 toWorld(Walker w, vec2 local) {
  return w.body + w.heading * local.x + vec2(-w.heading.y, w.heading.x) * local.y;
}

vec2 toLocal(Walker w, vec2 at) {
  const vec2 d = at - w.body;
  return vec2(dot(d, w.heading), dot(d, vec2(-w.heading.y, w.heading.x)));
}

float canopyHeight(Walker w) { return min(w.hip + 0.9 * w.size, 3.6); }

// The canopy's centre on the ground plane and its radius.
vec3 canopy(Walker w) {
  const float side = unit24(uint(w.identity) + 1534179274u) < 0.5 ? -1.0 : 1.0;
  const vec2 offset = vec2(0.06 * w.size + 0.87 * w.size * w.looks.y, side * 0.09 * w.size + 0.87 * w.size * w.looks.z);
  return vec3(toWorld(w, offset), 0.52 * w.looks.x * w.size);
}

struct Figure {
  vec4 colour;  // premultiplied over the ground, alpha coverage
  float depth;
};

// What a view ray meets of one walker: its umbrella from above, or the legs and shoes beneath and beside it.
void meetWalker(int i, vec3 ray, vec3 light, inout Figure seen) {
  const Walker w = walkerAt(i);
  const float height = canopyHeight(w);
  const vec3 top = onLevel(ray, height);
  const vec3 c = canopy(w);
  const vec2 rel = top.xy - c.xy;
  const float r = length(rel) / max(c.z, 1e-3);
  if (r < 1.0 && top.z < seen.depth) {
    const int code = int(w.laneCode + 0.5);
    vec3 colour = kLaneColours[clamp(code, 0, 8)];
    const float turn = atan(rel.y, rel.x) + w.looks.w;
    const float ribs = 8.0;
    const float panel = fract(turn * ribs / 6.2831853);
    const float seam = smoothstep(0.06, 0.0, min(panel, 1.0 - panel)) * r;
    const int look = int(w.kinds.x + 0.5);
    if (look == 1) colour = mix(colour, vec3(0.9), 0.55 * step(0.5, fract(turn * ribs / 12.566371)));
    if (look == 2) colour = mix(colour, vec3(0.92, 0.9, 0.85), smoothstep(0.72, 0.76, r) * smoothstep(0.9, 0.86, r));
    if (look == 3) {
      const vec2 spot = fract(top.xy * (3.0 + 0.3 * w.kinds.y)) - 0.5;
      colour = mix(colour, vec3(0.95), smoothstep(0.2, 0.16, length(spot)) * 0.7);
    }
    const float dome = sqrt(max(0.0, 1.0 - r * r));
    const float shade = 0.55 + 0.45 * dome;
    const float sheen = pow(max(0.0, 1.0 - length(rel / c.z - vec2(-0.25, 0.3))), 6.0) * 0.6;
    const float drops = step(0.985, unit24(uint(floor(top.x * 22.0)) * 2654435761u + uint(floor(top.y * 22.0))));
    vec3 lit = colour * (light * 1.4 + 0.1) * shade * (1.0 - 0.5 * seam) + light * (sheen + 0.4 * drops);
    lit *= 1.0 - 0.6 * smoothstep(0.93, 1.0, r);
    seen.colour = vec4(lit, 1.0);
    seen.depth = top.z;
    return;
  }
  // Beneath: legs down to the shoes, at about knee height, and the shoes on the ground.
  for (int f = 0; f < 2; ++f) {
    const vec4 foot = w.foot[f];
    const vec2 ankle = toWorld(w, foot.xz);
    const float footHeight = max(foot.y - 0.08 * w.size, 0.0);
    const vec3 atFoot = onLevel(ray, footHeight);
    if (atFoot.z >= seen.depth) continue;
    const float yaw = (f == 0 ? w.bends.y : w.bends.w);
    const vec2 way = vec2(cos(yaw), sin(yaw));
    const vec2 dir = w.heading * way.x + vec2(-w.heading.y, w.heading.x) * way.y;
    const vec2 d = atFoot.xy - ankle - dir * 0.04 * w.size;
    const vec2 q = vec2(dot(d, dir), dot(d, vec2(-dir.y, dir.x))) / (w.size * vec2(0.15, 0.055));
    if (dot(q, q) < 1.0) {
      seen.colour = vec4(vec3(0.03, 0.025, 0.022) * (1.0 + 6.0 * light) + 0.15 * light * (1.0 - q.x), 1.0);
      seen.depth = atFoot.z;
      continue;
    }
    const vec3 atKnee = onLevel(ray, 0.45 * w.hip);
    const vec2 hip = toWorld(w, vec2(0.0, (f == 0 ? -0.085 : 0.085) * w.size));
    const vec2 knee = mix(hip, ankle, 0.55);
    const vec2 pa = atKnee.xy - knee;
    const vec2 ba = ankle - knee;
    const float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
    if (length(pa - ba * h) < 0.07 * w.size && atKnee.z < seen.depth) {
      const vec3 trousers = mix(vec3(0.05, 0.05, 0.07), vec3(0.16, 0.13, 0.1), fract(w.kinds.z * 0.37));
      seen.colour = vec4(trousers * (0.5 + 8.0 * light), 1.0);
      seen.depth = atKnee.z;
    }
  }
}

// How much of the high light a walker's umbrella keeps off a ground point.
float shadowOf(int i, vec2 ground) {
  const Walker w = walkerAt(i);
  const float height = canopyHeight(w);
  // The shadows fall toward the point kLight names, so the umbrella that shades a ground point stands on the
  // far side of it, higher the farther.
  const vec2 atCanopy = ground + (ground - kLight.xz) * (height / kLight.y);
  const vec3 c = canopy(w);
  const float canopyShade = smoothstep(1.15, 0.8, length(atCanopy - c.xy) / max(c.z, 1e-3));
  const vec2 under = ground - w.body;
  const float feet = smoothstep(0.35 * w.size, 0.1 * w.size, length(under));
  return max(canopyShade * 0.7, feet * 0.35);
}

// Rain: fine streaks falling across the picture and rings spreading where drops land in the water.
vec3 rainOver(vec2 at, vec3 light, float clock) {
  vec3 rain = vec3(0.0);
  for (int layer = 0; layer < 2; ++layer) {
    const float scale = layer == 0 ? 1.0 : 1.7;
    const vec2 cell = vec2(at.x * 220.0 * scale, at.y * 9.0 * scale - clock * 7.0 / scale + at.x * 2.0);
    const vec2 id = floor(cell);
    const float lucky = unit24(uint(id.x + 4096.0) * 747796405u + uint(id.y + 65536.0) + uint(layer) * 77u);
    const vec2 f = fract(cell);
    const float streak = step(0.965, lucky) * smoothstep(0.35, 0.0, abs(f.x - 0.5)) * smoothstep(0.0, 0.7, f.y) *
                         smoothstep(1.0, 0.8, f.y);
    rain += vec3(0.45, 0.5, 0.6) * streak * (0.02 + 0.5 * length(light)) / scale;
  }
  return rain;
}

float ripples(vec2 ground, float clock) {
  float ring = 0.0;
  for (int j = 0; j < 4; ++j) {
    const vec2 cell = floor(ground * 1.3 + float(j) * 0.37);
    const uint key = uint(cell.x + 1000.0) * 2654435761u ^ uint(cell.y + 1000.0) * 40503u ^ uint(j) * 97u;
    const float born = unit24(key);
    const float age = fract(clock * 0.9 + born);
    const vec2 centre = (cell + vec2(unit24(key + 1u), unit24(key + 2u)) - float(j) * 0.37) / 1.3;
    const float d = length(ground - centre) - age * 0.35;
    ring += smoothstep(0.02, 0.0, abs(d)) * (1.0 - age) * step(0.5, born);
  }
  return ring;
}
