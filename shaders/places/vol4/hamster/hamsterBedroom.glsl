// The still bedroom and cage, shared by the bake's two layers: an oak desk against a pale wallpapered wall with
// a window low sun comes through, a shelf of toy blocks, and on the desk the cage: a plastic tray of wood
// shavings with the nest, the bowl and the water bottle, under a cage of thin wire.
#ifndef HAMSTER_BEDROOM_GLSL
#define HAMSTER_BEDROOM_GLSL

#include "hamsterView.glsl"
#include "valueNoise.glsl"

const float kDesk = -0.03;
const float kWall = 0.55;
const vec2 kCageHalf = vec2(0.26, 0.17);  // x and z
const float kTrayTop = 0.05;
const float kBedding = 0.012;
const float kCageTop = 0.3;
const float kBarGap = 0.011;
// The low sun through the window, and the window on the wall.
const vec3 kSun = normalize(vec3(-0.75, -0.42, -0.5));
const vec4 kWindow = vec4(0.22, 0.1, 0.62, 0.56);  // left, bottom, right, top on the wall

// 1 where the sun through the window reaches the point.
float sunlit(vec3 p) {
  const float s = (kWall - p.z) / -kSun.z;
  const vec2 q = (p - kSun * s).xy;
  const float soft = 0.01 + 0.02 * s;
  return smoothstep(kWindow.x - soft, kWindow.x + soft, q.x) * smoothstep(kWindow.z + soft, kWindow.z - soft, q.x) *
         smoothstep(kWindow.y - soft, kWindow.y + soft, q.y) * smoothstep(kWindow.w + soft, kWindow.w - soft, q.y);
}

vec3 lightAt(vec3 p, vec3 normal) {
  const vec3 room = vec3(0.1, 0.1, 0.13) + vec3(0.1, 0.08, 0.06) * max(normal.y, 0.0);
  const vec3 sun = vec3(1.9, 1.45, 0.95) * sunlit(p) * max(dot(normal, -kSun), 0.0);
  return room + sun;
}

vec3 wallColour(vec2 at) {
  // Pale green paper with soft stripes and little stars, out of focus this far behind the cage.
  vec3 paper = mix(vec3(0.55, 0.66, 0.58), vec3(0.62, 0.72, 0.64), smoothstep(0.3, 0.7, 0.5 + 0.5 * sin(at.x * 48.0)));
  const vec2 cell = floor(at * 14.0);
  const vec2 inCell = fract(at * 14.0) - 0.5 - (hash22(cell) - 0.5) * 0.4;
  paper = mix(paper, vec3(0.9, 0.78, 0.42), 0.6 * (1.0 - smoothstep(0.04, 0.16, length(inCell))));
  vec3 colour = paper * lightAt(vec3(at, kWall), vec3(0.0, 0.0, -1.0));
  // The window: a bright evening sky in a white frame, a curtain at its side.
  const vec2 inWindow = (at - kWindow.xy) / (kWindow.zw - kWindow.xy);
  if (all(greaterThan(inWindow, vec2(-0.06))) && all(lessThan(inWindow, vec2(1.06)))) {
    const bool glass = all(greaterThan(inWindow, vec2(0.0))) && all(lessThan(inWindow, vec2(1.0))) &&
                       abs(inWindow.x - 0.5) > 0.02 && abs(inWindow.y - 0.55) > 0.02;
    // The evening outside: warm low down, paler blue above, a far roofline along the bottom.
    vec3 sky = mix(vec3(1.5, 1.05, 0.6), vec3(0.75, 0.85, 1.05), smoothstep(0.1, 0.9, inWindow.y));
    const float roofs = 0.12 + 0.06 * valueNoise(vec2(at.x * 30.0, 0.0)) + 0.04 * step(0.7, fract(at.x * 11.0));
    sky = mix(sky, vec3(0.25, 0.2, 0.22), smoothstep(roofs + 0.01, roofs - 0.01, inWindow.y));
    colour = glass ? sky : vec3(0.75, 0.72, 0.66) * lightAt(vec3(at, kWall - 0.01), vec3(0.0, 0.0, -1.0));
  }
  const float curtain = smoothstep(kWindow.x - 0.02, kWindow.x - 0.1, at.x) * smoothstep(kWindow.x - 0.2, kWindow.x - 0.14, at.x);
  colour = mix(colour, vec3(0.75, 0.35, 0.4) * (0.5 + 0.3 * sin(at.x * 140.0)) * lightAt(vec3(at, kWall), vec3(0.0, 0.0, -1.0)),
               curtain * step(0.0, at.y));
  // A shelf of toy blocks on the left.
  if (at.x > -0.75 && at.x < -0.3 && abs(at.y - 0.24) < 0.012) colour = vec3(0.45, 0.3, 0.18) * 0.35;
  const float block = floor((at.x + 0.75) / 0.09);
  if (at.x > -0.72 && at.x < -0.36 && at.y > 0.252 && at.y < 0.252 + 0.05 + 0.02 * hash11(block) &&
      fract((at.x + 0.75) / 0.09) < 0.8) {
    const vec3 toys[4] = vec3[](vec3(0.8, 0.15, 0.1), vec3(0.9, 0.7, 0.1), vec3(0.15, 0.35, 0.8), vec3(0.2, 0.6, 0.25));
    colour = toys[int(block) % 4] * 0.3;
  }
  return colour;
}

vec3 deskColour(vec2 at) {
  const float grain = fbm(vec2(at.x * 9.0, at.y * 90.0), 3);
  const vec3 oak = mix(vec3(0.42, 0.26, 0.13), vec3(0.55, 0.36, 0.19), grain);
  return oak * lightAt(vec3(at.x, kDesk, at.y), vec3(0.0, 1.0, 0.0));
}

vec3 beddingColour(vec2 at) {
  // Wood shavings, and the nest of torn paper, the bowl of seeds and the water bottle's drip tray on them.
  const float chips = valueNoise(at * 260.0) * 0.6 + valueNoise(at * 90.0) * 0.4;
  vec3 colour = mix(vec3(0.62, 0.48, 0.3), vec3(0.86, 0.74, 0.52), chips);
  const float nest = length((at - vec2(0.06, 0.06)) * vec2(1.0, 1.3));
  colour = mix(colour, vec3(0.92, 0.9, 0.86) * (0.75 + 0.25 * valueNoise(at * 400.0)), fill(nest - 0.05, 0.006));
  const float bowl = length(at - vec2(0.153, -0.085));
  colour = mix(colour, vec3(0.8, 0.35, 0.3), fill(bowl - 0.034, 0.002));
  colour = mix(colour, vec3(0.5, 0.38, 0.2) * (0.7 + 0.5 * valueNoise(at * 500.0)), fill(bowl - 0.026, 0.002));
  return colour * lightAt(vec3(at.x, kBedding, at.y), vec3(0.0, 1.0, 0.0));
}

vec3 trayColour(vec3 p, vec3 normal) {
  const float shade = 0.8 + 0.35 * smoothstep(kDesk, kTrayTop, p.y);
  return vec3(0.32, 0.52, 0.74) * shade * lightAt(p, normal) + vec3(0.02, 0.03, 0.04);
}

// The wire's coverage of a point on a face of the cage, bars `kBarGap` apart along `along`, with the rails along
// the tray's rim and the top.
float bars(float along, float height) {
  const float phase = along / kBarGap;
  const float aa = fwidth(phase) + 0.02;
  const float fromBar = abs(fract(phase) - 0.5) * 2.0;  // 1 on a bar's middle
  const float bar = smoothstep(1.0 - 0.12 - aa, 1.0 - 0.12 + aa, fromBar);
  const float railAa = fwidth(height) + 0.0005;
  const float rail = 1.0 - smoothstep(0.0015, 0.0015 + railAa, min(abs(height - kTrayTop - 0.004), abs(height - kCageTop)));
  // Bars thinner than a pixel fade to their share of it rather than flicker.
  return clamp(max(mix(bar, 0.12, smoothstep(0.3, 0.8, aa)), rail), 0.0, 1.0);
}

vec3 wireColour(vec3 p) { return vec3(0.72, 0.74, 0.78) * lightAt(p, normalize(vec3(0.3, 0.6, -0.7))) * 1.1; }

#endif
