#version 460
// A lamp's glow, added to the picture: a bright core and a soft halo; its reflection is a narrow streak broken
// by the ripples.
#extension GL_GOOGLE_include_directive : require
#include "skylineCity.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec2 inLamp;
layout(location = 1) flat in vec4 light;
layout(location = 0) out vec4 colour;

void main() {
  float glow;
  if (light.w > 0.5) {
    const float across = inLamp.x * 3.0;
    const float ripple = valueNoise(vec2(gl_FragCoord.y * 0.35 + slide() * 0.8, inLamp.x * 2.0));
    glow = exp(-across * across) * (1.0 - abs(inLamp.y)) * smoothstep(0.35, 0.8, ripple) * 0.45;
  } else {
    const float r = length(inLamp);
    glow = exp(-r * r * 60.0) * 2.5 + exp(-r * r * 9.0) * 0.18;
  }
  colour = vec4(light.rgb * glow, 1.0);
}
