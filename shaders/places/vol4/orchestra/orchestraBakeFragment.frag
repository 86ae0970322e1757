#version 460
// One sample of the hall, folded into the running average both pictures hold: the stage and its players'
// seats, the stalls below, the proscenium and the tiers of boxes across the house, as seen from a box seat.
// The first picture holds the hall under the house lights (its alpha how much a surface faces up); the second
// the light the stage lamps add (the show scales it with the music) and the distance along the pixel's ray.
// Each sample moves the lamps a little across their faces, so the averaged shadows come out soft.
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
#include "orchestraHall.glsl"

layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput houseSoFar;
layout(input_attachment_index = 1, set = 0, binding = 177) uniform subpassInput stageSoFar;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 house;
layout(location = 1) out vec4 stage;

const int kPlanks = 0, kStageFront = 1, kCarpet = 2, kVelvet = 3, kCurtain = 4, kPlaster = 5, kGold = 6,
          kCloth = 7, kSkin = 8, kMeterCase = 9, kChair = 10, kPodium = 11, kLamp = 12, kHair = 13, kCeiling = 14,
          kVarnish = 15, kBrass = 16;
const float kFar = 60.0;

float hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float box(vec3 p, vec3 half_) {
  const vec3 q = abs(p) - half_;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}

float capsule(vec3 p, vec3 a, vec3 b, float r) {
  const vec3 pa = p - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - r;
}

void take(inout vec2 best, float d, int material) {
  if (d < best.x) best = vec2(d, float(material));
}

// The shell of the hall: stage, stalls floor, walls, ceiling, curtain and the proscenium's frame.
void shell(vec3 p, inout vec2 best) {
  take(best, box(p - vec3(0.0, -0.7, 4.0), vec3(7.0, 0.7, 4.0)), p.y > -0.02 ? kPlanks : kStageFront);
  take(best, p.y + 1.4, kCarpet);
  take(best, 10.0 - p.y, kCeiling);
  take(best, (p.z > 0.0 ? 7.0 : 8.6) - abs(p.x), kPlaster);
  take(best, 0.8 * (7.8 + 0.08 * sin(p.x * 7.0 + 1.3 * sin(p.x * 1.7)) - p.z), kCurtain);
  const float slab = box(p - vec3(0.0, 5.0, -0.2), vec3(8.6, 6.0, 0.2));
  const float opening = box(p - vec3(0.0, 2.0, -0.2), vec3(6.0, 4.6, 0.6)) - 0.25;
  take(best, max(slab, -opening), kGold);
}

// The stalls: rows of red seats below the stage, and the tiers of boxes along both side walls.
void auditorium(vec3 p, inout vec2 best) {
  if (p.z < -0.5 && p.y < -0.2) {
    const float row = clamp(round((p.z + 1.5) / 0.95), -9.0, 0.0);
    const float seat = clamp(round(p.x / 0.62), -11.0, 11.0);
    const vec3 q = vec3(p.x - seat * 0.62, p.y + 1.4, p.z + 1.5 - row * 0.95);
    const float cushion = box(q - vec3(0.0, 0.42, 0.0), vec3(0.24, 0.06, 0.2)) - 0.03;
    const float back = box(q - vec3(0.0, 0.72, 0.22), vec3(0.24, 0.28, 0.04)) - 0.03;
    take(best, min(cushion, back), kVelvet);
  }
  if (p.z < -0.3) {
    const vec3 q = vec3(abs(p.x), p.y, p.z);
    const float tier = clamp(round((q.y - 3.3) / 2.5), 0.0, 1.0);
    const float y = q.y - 3.3 - tier * 2.5;
    take(best, box(vec3(q.x - 8.0, y, q.z + 4.8), vec3(0.55, 0.45, 4.4)) - 0.04, kVelvet);
    take(best, capsule(vec3(q.x, y, q.z), vec3(7.42, 0.47, -9.2), vec3(7.42, 0.47, -0.45), 0.07), kGold);
    const float stall = clamp(round((q.z + 1.2) / 2.0), -3.0, 0.0);
    take(best, box(vec3(q.x - 8.2, y - 0.8, q.z + 1.2 - stall * 2.0), vec3(0.4, 1.3, 0.05)), kGold);
  }
  for (int side = -1; side <= 1; side += 2) {
    for (int n = 0; n < 3; ++n) {
      take(best, length(p - vec3(8.45 * float(side), 4.45 + 2.5 * float(n & 1), -1.6 - 2.9 * float(n))) - 0.12,
           kLamp);
    }
  }
}

// The lowest bands play cellos between their knees, the middle ones violins under the chin, then a clarinet
// and, for the highest band, a trumpet.
void instrument(vec3 q, int i, inout vec2 best) {
  if (i <= 1) {
    const float body = min(length((q - vec3(0.0, 0.42, -0.3)) * vec3(1.0, 0.8, 1.6)) - 0.17,
                           length((q - vec3(0.0, 0.68, -0.29)) * vec3(1.0, 0.8, 1.6)) - 0.13);
    take(best, body * 0.6, kVarnish);
    take(best, capsule(q, vec3(0.0, 0.8, -0.28), vec3(0.0, 1.32, -0.22), 0.018), kCloth);
  } else if (i <= 5) {
    take(best, (length((q - vec3(-0.1, 1.08, -0.16)) * vec3(1.6, 2.6, 0.9)) - 0.11) * 0.35, kVarnish);
    take(best, capsule(q, vec3(-0.1, 1.09, -0.27), vec3(-0.13, 1.1, -0.48), 0.013), kCloth);
  } else if (i == 6) {
    take(best, capsule(q, vec3(0.0, 1.13, -0.12), vec3(0.0, 0.72, -0.42), 0.02), kCloth);
    take(best, length(q - vec3(0.0, 0.7, -0.44)) - 0.035, kBrass);
  } else {
    take(best, capsule(q, vec3(0.0, 1.17, -0.12), vec3(0.0, 1.12, -0.42), 0.025), kBrass);
    take(best, max(length(q - vec3(0.0, 1.115, -0.5)) - 0.075, abs(q.z + 0.47) - 0.04), kBrass);
  }
}

// A seated player: chair, legs, body and head, and the case of the meter beside it.
void player(vec3 p, int i, inout vec2 best) {
  const vec2 seat = playerSeat(i);
  const vec3 q = p - vec3(seat.x, 0.0, seat.y);
  if (dot(q, q) > 4.0) {
    take(best, length(q) - 1.2, kChair);
    return;
  }
  take(best, min(box(q - vec3(0.0, 0.46, 0.06), vec3(0.21, 0.025, 0.2)),
                 box(q - vec3(0.0, 0.74, 0.25), vec3(0.2, 0.26, 0.02))) - 0.01, kChair);
  take(best, box(q - vec3(0.0, 0.22, 0.06), vec3(0.025, 0.22, 0.025)), kChair);
  const vec3 legs = vec3(abs(q.x), q.y, q.z);
  float body = capsule(legs, vec3(0.1, 0.56, 0.08), vec3(0.1, 0.54, -0.2), 0.085);
  body = min(body, capsule(legs, vec3(0.1, 0.52, -0.2), vec3(0.1, 0.06, -0.24), 0.07));
  body = min(body, capsule(q, vec3(0.0, 0.62, 0.1), vec3(0.0, 1.02, 0.07), 0.16));
  body = min(body, capsule(legs, vec3(0.17, 1.0, 0.07), vec3(0.22, 0.72, -0.1), 0.055));
  take(best, body, kCloth);
  take(best, length(q - vec3(0.0, 1.25, 0.03)) - 0.105, kSkin);
  take(best, length(q - vec3(0.0, 1.29, 0.07)) - 0.1, kHair);
  take(best, box(q - kMeterOffset - vec3(0.0, kMeterFoot + kMeterHalf.y, 0.0), kMeterHalf) - 0.012, kMeterCase);
  instrument(q, i, best);
}

// The conductor on the podium, the right arm left to the show, which moves it with the baton.
void conductor(vec3 p, inout vec2 best) {
  take(best, box(p - vec3(0.0, 0.11, 0.92), vec3(0.36, 0.11, 0.36)) - 0.02, kPodium);
  float body = capsule(vec3(abs(p.x), p.yz), vec3(0.09, 0.25, 0.92), vec3(0.09, 0.9, 0.92), 0.08);
  body = min(body, capsule(p, vec3(0.0, 0.95, 0.92), vec3(0.0, 1.38, 0.93), 0.17));
  body = min(body, capsule(p, vec3(-kShoulder.x, kShoulder.y, kShoulder.z), kShoulder, 0.075));
  body = min(body, capsule(p, vec3(-kShoulder.x, kShoulder.y, kShoulder.z), vec3(-0.3, 1.2, 1.08), 0.05));
  take(best, body, kCloth);
  take(best, length(p - vec3(0.0, 1.66, 0.93)) - 0.11, kSkin);
  take(best, length(p - vec3(0.0, 1.71, 0.9)) - 0.105, kHair);
}

// Our own box around the eye, in the view's frame (across, up, ahead): its velvet ledge with a gilt moulding low
// across the foot of the view, and its curtain hanging at the left, gathered into a swag over the top-left corner.
void ourBox(vec3 p, inout vec2 best) {
  const vec3 fromEye = p - kEye;
  if (dot(fromEye, fromEye) > 16.0) return;
  const vec3 forward = normalize(kLookAt - kEye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const vec3 c = vec3(dot(fromEye, right), dot(fromEye, up), dot(fromEye, forward));
  take(best, capsule(c, vec3(-3.0, -0.50, 1.0), vec3(3.0, -0.66, 1.9), 0.09), kVelvet);
  take(best, capsule(c, vec3(-3.0, -0.62, 0.98), vec3(3.0, -0.78, 1.88), 0.05), kGold);
  const float gathered = -1.0 - 0.1 * exp(-(c.y + 0.1) * (c.y + 0.1) * 30.0);
  const float folds = abs(c.z - 1.3 - 0.04 * sin(c.x * 45.0)) - 0.02;
  take(best, 0.5 * max(max(folds, c.x - gathered), max(-1.8 - c.x, abs(c.y - 0.2) - 0.8)), kVelvet);
  take(best, capsule(c, vec3(-1.15, -0.1, 1.28), vec3(-0.98, -0.1, 1.28), 0.025), kGold);
  // The swag sags from the curtain's head in an arc and rises out of the view, its gilt fringe along its foot.
  const vec2 fromArc = c.xy - vec2(-0.6, 2.35);
  const float alongArc = abs(length(fromArc) - 1.75);
  const float pleats = 1.0 + 0.15 * sin(atan(fromArc.x, -fromArc.y) * 40.0);
  const float swag = length(vec2(alongArc, c.z - 1.35)) - 0.07 * pleats;
  take(best, 0.7 * max(swag, c.x - 0.9), kVelvet);
  take(best, max(length(vec2(abs(length(fromArc) - 1.84), c.z - 1.35)) - 0.02, c.x - 0.9), kGold);
}

vec2 hall(vec3 p) {
  vec2 best = vec2(kFar, -1.0);
  shell(p, best);
  auditorium(p, best);
  ourBox(p, best);
  // Only the player whose seat is nearest across, and its neighbour on that side, can be closest.
  const float across = clamp((p.x + 2.9) / (5.8 / 7.0), 0.0, 7.0);
  const int nearest = int(round(across));
  player(p, nearest, best);
  player(p, clamp(nearest + (across > float(nearest) ? 1 : -1), 0, kPlayers - 1), best);
  conductor(p, best);
  return best;
}

vec3 normalAt(vec3 p) {
  const vec2 e = vec2(0.0015, 0.0);
  return normalize(vec3(hall(p + e.xyy).x - hall(p - e.xyy).x, hall(p + e.yxy).x - hall(p - e.yxy).x,
                        hall(p + e.yyx).x - hall(p - e.yyx).x));
}

vec2 march(vec3 origin, vec3 ray) {
  float t = 0.05;
  [[dont_unroll]] for (int i = 0; i < 160; ++i) {
    const vec2 hit = hall(origin + ray * t);
    if (hit.x < 0.0007 * t) return vec2(t, hit.y);
    t += hit.x;
    if (t > kFar) break;
  }
  return vec2(kFar, float(kCeiling));
}

float shadow(vec3 from, vec3 to) {
  const vec3 toward = to - from;
  const float span = length(toward);
  const vec3 ray = toward / span;
  float t = 0.03, light = 1.0;
  [[dont_unroll]] for (int i = 0; i < 48; ++i) {
    const float d = hall(from + ray * t).x;
    light = min(light, 10.0 * d / t);
    t += clamp(d, 0.02, 0.6);
    if (light < 0.02 || t > span) break;
  }
  return clamp(light, 0.0, 1.0);
}

float occlusion(vec3 p, vec3 n) {
  float shade = 0.0;
  [[dont_unroll]] for (int i = 1; i <= 4; ++i) {
    const float step_ = 0.09 * float(i);
    shade += (step_ - hall(p + n * step_).x) / float(i);
  }
  return clamp(1.0 - 1.6 * shade, 0.0, 1.0);
}

vec3 albedo(int material, vec3 p) {
  if (material == kPlanks) {
    const float plank = floor(p.x / 0.16);
    const float grain = 0.85 + 0.3 * hash(vec2(plank, floor(p.z / 2.4 + hash(vec2(plank, 3.0)))));
    const float seam = smoothstep(0.46, 0.49, abs(fract(p.x / 0.16) - 0.5));
    return vec3(0.40, 0.22, 0.10) * grain * (1.0 - 0.6 * seam);
  }
  if (material == kStageFront) return vec3(0.05, 0.03, 0.02);
  if (material == kCarpet) return vec3(0.16, 0.025, 0.03);
  if (material == kVelvet) return vec3(0.34, 0.03, 0.04);
  if (material == kCurtain) return vec3(0.30, 0.02, 0.03) * (0.8 + 0.2 * sin(p.y * 0.7 + p.x));
  if (material == kPlaster) return vec3(0.30, 0.21, 0.14);
  if (material == kGold) return vec3(0.62, 0.42, 0.16);
  if (material == kCloth) return vec3(0.018, 0.018, 0.022);
  if (material == kSkin) return vec3(0.62, 0.43, 0.33);
  if (material == kHair) return vec3(0.12, 0.08, 0.06);
  if (material == kMeterCase) return vec3(0.03, 0.03, 0.035);
  if (material == kChair) return vec3(0.09, 0.045, 0.025);
  if (material == kPodium) return vec3(0.28, 0.14, 0.06);
  if (material == kVarnish) return vec3(0.36, 0.13, 0.04);
  if (material == kBrass) return vec3(0.75, 0.55, 0.22);
  return vec3(0.08, 0.06, 0.05);
}

// The stage lamps high over the stalls, each a cone onto the stage, moved over its face by the sample's jitter.
const int kSpots = 3;
const vec3 kSpotAt[kSpots] = vec3[](vec3(-3.4, 8.6, -3.0), vec3(3.4, 8.6, -3.0), vec3(0.0, 9.2, 0.6));
const vec3 kSpotAim[kSpots] = vec3[](vec3(0.4, 0.0, 2.4), vec3(-0.4, 0.0, 2.4), vec3(0.0, 0.0, 3.0));
const vec3 kSpotColour[kSpots] = vec3[](vec3(9.0, 7.2, 5.0), vec3(8.0, 6.8, 5.4), vec3(6.0, 5.2, 4.2));

vec3 stageLight(vec3 p, vec3 n, vec3 view, int material, vec2 jitter) {
  vec3 sum = vec3(0.0);
  [[dont_unroll]] for (int s = 0; s < kSpots; ++s) {
    const vec3 lamp = kSpotAt[s] + vec3(jitter.x, 0.0, jitter.y) * 0.7;
    const vec3 toLamp = lamp - p;
    const float distance_ = length(toLamp);
    const vec3 l = toLamp / distance_;
    const float facing = dot(n, l);
    if (facing <= 0.0) continue;
    const float cone = smoothstep(0.86, 0.95, dot(-l, normalize(kSpotAim[s] - kSpotAt[s])));
    if (cone <= 0.0) continue;
    const float reach = 60.0 / (distance_ * distance_);
    const bool metal = material == kGold || material == kBrass;
    const float gloss = material == kPlanks ? 0.35 : material == kVarnish ? 0.6 : metal ? 0.9 : 0.05;
    const float shine = gloss * pow(max(dot(n, normalize(l - view)), 0.0), metal ? 24.0 : 60.0);
    sum += kSpotColour[s] * cone * reach * (facing + shine) * shadow(p + n * 0.01, lamp);
  }
  return sum;
}

// The lamps' beams in the hall's faint haze, from the eye to the surface: sampled at a few points along the ray,
// each sample starting a little further on, so that the averaged beams come out smooth.
vec3 beams(vec3 ray, float distance_, float start) {
  const int steps = 12;
  const float reach = min(distance_, 24.0);
  const float step_ = reach / float(steps);
  vec3 sum = vec3(0.0);
  [[dont_unroll]] for (int i = 0; i < steps; ++i) {
    const vec3 p = kEye + ray * (step_ * (float(i) + start));
    [[dont_unroll]] for (int s = 0; s < kSpots; ++s) {
      const vec3 fromLamp = p - kSpotAt[s];
      const float d2 = dot(fromLamp, fromLamp);
      const float cone = smoothstep(0.9, 0.97, dot(fromLamp * inversesqrt(d2), normalize(kSpotAim[s] - kSpotAt[s])));
      sum += kSpotColour[s] * cone / d2;
    }
  }
  return sum * step_ * 0.03;
}

// The house lights: a dim warm fill from above and the lamps along the boxes.
vec3 houseLight(vec3 p, vec3 n, float open) {
  vec3 sum = vec3(0.05, 0.035, 0.03) * (0.6 + 0.4 * n.y) * open;
  [[dont_unroll]] for (int n_ = 0; n_ < 6; ++n_) {
    const float side = n_ < 3 ? -1.0 : 1.0;
    const int k = n_ % 3;
    const vec3 lamp = vec3(8.2 * side, 4.45 + 2.5 * float(k & 1), -1.6 - 2.9 * float(k));
    const vec3 toLamp = lamp - p;
    const float d2 = dot(toLamp, toLamp);
    sum += vec3(0.6, 0.36, 0.17) * max(dot(n, toLamp * inversesqrt(d2)), 0.0) / (1.0 + d2);
  }
  return sum;
}

void main() {
  const vec4 jitter = orchestra.rows[1];
  const vec2 pixel = vec2(abs(dFdx(pictureCoordinate.x)), abs(dFdy(pictureCoordinate.y)));
  const vec3 ray = hallRay(pictureCoordinate + jitter.xy * pixel);
  const vec2 hit = march(kEye, ray);
  const vec3 p = kEye + ray * hit.x;
  const int material = int(hit.y + 0.5);
  const vec3 n = normalAt(p);
  vec4 houseSample = vec4(0.0, 0.0, 0.0, n.y);
  vec4 stageSample = vec4(0.0, 0.0, 0.0, hit.x);
  if (material == kLamp) {
    houseSample.rgb = vec3(5.0, 3.2, 1.5);
  } else {
    const vec3 surface = albedo(material, p);
    houseSample.rgb = surface * houseLight(p, n, occlusion(p, n));
    stageSample.rgb = surface * stageLight(p, n, ray, material, jitter.xy);
  }
  stageSample.rgb += beams(ray, hit.x, jitter.x + 0.5);
  // The running average: sample k enters with the share 1 / (k + 1).
  house = mix(subpassLoad(houseSoFar), houseSample, jitter.z);
  stage = mix(subpassLoad(stageSoFar), stageSample, jitter.z);
}
