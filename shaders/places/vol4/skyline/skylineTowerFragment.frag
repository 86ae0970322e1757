#version 460
// A tower's face at nightfall: dark stone and glass against the sky, its windows lit warm or cool. Each tower
// follows one band: the louder the band, the more windows are lit and the higher the lit storeys climb, with a
// brighter storey at the band's held peak. Kicks, new sounds and hats light bursts of windows that spread and
// fade; the crowns of the tall towers are floodlit in the melody's colour. In the river the same face is seen
// again, darker, broken into streaks by the ripples.
#extension GL_GOOGLE_include_directive : require
#include "skylineCity.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec2 onFace;
layout(location = 2) flat in uint towerId;
layout(location = 3) flat in ivec4 kind;
layout(location = 4) flat in vec3 looks;  // share of warm windows, window columns, roof height
layout(location = 0) out vec4 colour;


float bandLevel(int band) { return band == 0 ? levels().x : (band == 1 ? levels().y : levels().z); }
float bandHold(int band) { return band == 0 ? holds().x : (band == 1 ? holds().y : holds().z); }

// How much the recent events light the window at (column, storey) of this tower.
float eventLight(vec2 window, float storeys, float columns) {
  float light = 0.0;
  const int count = min(eventCount(), 12);
  for (int i = 0; i < count; ++i) {
    const vec4 event = cityEvent(i);
    const uint seed = uint(event.y);
    if (int(seed % uint(max(towerCount(), 1))) != kind.w) continue;
    const vec2 centre = vec2(float((seed >> 16) & 255u) / 255.0 * columns, float((seed >> 8) & 255u) / 255.0 * storeys);
    const float reach = event.z * 420.0 * smoothstep(0.0, 0.35, event.x) + 0.8;
    const vec2 apart = (window - centre) * vec2(1.4, 1.0);
    const float inside = 1.0 - smoothstep(reach - 1.0, reach + 0.5, length(apart));
    const float fade = pow(max(1.0 - event.x / 2.0, 0.0), 2.0);
    // Most windows in reach answer, not all, so that a burst reads as lights coming on rather than a panel.
    const float answers = step(towerRandom(towerId, uint(window.y) * 53u + uint(window.x) * 7u + (seed & 1023u)), 0.7);
    light += event.w * inside * fade * answers;
  }
  return light;
}

vec3 windowColour(float pick, float warmth) {
  return pick < warmth ? vec3(1.0, 0.58, 0.26) * 1.15 : vec3(0.62, 0.8, 1.0) * 0.8;
}

vec3 faceColour() {
  const float height = onFace.y - kGround;
  const float storeys = float(kind.z) * 2.0;
  // Dark facade, a little moonlight on the sides and the city's glow warming its foot.
  vec3 wall = kind.x == 1 ? vec3(0.018, 0.02, 0.032) : vec3(0.011, 0.012, 0.02);
  wall += vec3(0.09, 0.05, 0.03) * skyGlow() * exp(-height / 50.0);
  if (kind.x == 2) {
    const vec4 tune = melody();
    const vec3 flood = mix(vec3(1.0, 0.85, 0.6), rgbOfHue(tune.z), tune.w);
    const float reach = smoothstep(0.25, 0.0, towerRandom(towerId, 9u) - tune.x * 0.7);
    return wall + flood * (0.05 + 0.5 * tune.y * reach) * smoothstep(30.0, 0.0, onFace.y - looks.z);
  }
  const vec2 cell = vec2(onFace.x / kColumn, height / kStorey);
  const vec2 window = floor(cell);
  const vec2 inCell = fract(cell);
  const float pixelCell = max(fwidth(cell.x), fwidth(cell.y));
  const float blur = clamp(pixelCell * 1.6 - 0.6, 0.0, 1.0);
  const vec2 edge = vec2(fwidth(cell.x), fwidth(cell.y)) + 0.02;
  const float shape = smoothstep(0.18 - edge.x, 0.18 + edge.x, inCell.x) * smoothstep(0.82 + edge.x, 0.82 - edge.x, inCell.x) *
                      smoothstep(0.22 - edge.y, 0.22 + edge.y, inCell.y) * smoothstep(0.8 + edge.y, 0.8 - edge.y, inCell.y);
  const float columns = looks.y;
  const float level = bandLevel(kind.y);
  // Lit windows climb the tower with its band; the rest are lit at random, more of them as the music swells.
  const float climbing = step(window.y + 0.5, level * storeys * 1.1);
  const float lit = clamp(0.16 + 0.22 * level + 0.45 * climbing, 0.0, 0.95);
  const float r = towerRandom(towerId, uint(window.y) * 977u + uint(window.x + 64.0) * 31u);
  const float on = mix(step(r, lit), lit, blur);
  const float peak = bandHold(kind.y);
  const float held = peak > 0.03 ? 1.0 - smoothstep(0.0, 1.0, abs(window.y + 0.5 - peak * storeys * 1.1)) : 0.0;
  const float pick = towerRandom(towerId, uint(window.y) * 131u + uint(window.x + 64.0) * 7u + 17u);
  const float burst = eventLight(window, storeys, columns);
  const float brightness = (0.55 + 0.5 * pick) * (0.75 + 0.6 * levels().w) + 6.0 * flash();
  vec3 light = windowColour(pick, looks.x) * on * brightness;
  light += vec3(1.0, 0.85, 0.55) * 1.4 * held;
  light += vec3(1.0, 0.8, 0.5) * 1.3 * burst;
  const float glass = mix(shape, 0.36, blur);
  return mix(wall, light + wall, glass);
}

void main() {
  vec3 face = faceColour();
  if (mirrored()) {
    // Ripples break the reflection into short streaks that drift as the water moves.
    const float t = slide() * 0.25;
    const float ripple = valueNoise(vec2(worldPoint.x * 0.05 + t * 0.2, worldPoint.y * 1.6 + t * 1.3));
    const float below = clamp(-worldPoint.y / 300.0, 0.0, 1.0);
    face *= 0.26 * smoothstep(0.15, 0.85, ripple) * (1.0 - 0.5 * below);
    face += vec3(0.004, 0.006, 0.012);
  }
  colour = vec4(face, 1.0);
}
