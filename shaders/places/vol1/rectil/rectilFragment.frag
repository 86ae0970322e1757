#version 460
// Flat paint with the faint grain of a brushed canvas: a fine weave and slow streaks that brighten and darken
// each colour by a percent or two, so the fields read as paint rather than as flat light.
layout(location = 0) in vec4 paint;
layout(location = 1) in vec2 scenePoint;
layout(location = 0) out vec4 colour;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

void main() {
  const vec2 weave = floor(scenePoint * 420.0);
  const float grain = hash(weave) - 0.5;
  const float streak = sin(scenePoint.y * 61.0 + 3.0 * sin(scenePoint.x * 7.0)) * sin(scenePoint.x * 23.0);
  const float tone = 1.0 + 0.022 * grain + 0.012 * streak;
  colour = vec4(paint.rgb * tone, paint.a);
}
