#version 460
// Lays the kept field on the screen and brings it to life: ground mist drifting low across the field with the
// music's middle, and the sun's glow swelling with its weight. Until the first field is finished, a plain dawn
// of sky and frost stands in for it.
#extension GL_GOOGLE_include_directive : require
#define LUM_TURKEYS_BINDING 16
#include "turkeysScene.glsl"

layout(set = 0, binding = 96) uniform texture2D turkeysField;
layout(set = 0, binding = 160) uniform sampler turkeysLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 direction = viewRay(screenOf(pictureCoordinate));
  vec3 picture;
  if (fieldReady() > 0.5) {
    picture = texture(sampler2D(turkeysField, turkeysLinear), pictureCoordinate).rgb;
  } else {
    picture = direction.y >= 0.0 ? dawnSky(direction) : withHaze(vec3(0.62, 0.62, 0.7), direction,
                                                                  eyePoint().y / max(-direction.y, 1e-4));
  }
  // Mist: a thin sheet lying on the ground, thickest toward the horizon, drifting slowly sideways.
  if (direction.y < 0.02) {
    const float t = eyePoint().y / max(-direction.y, 0.004);
    const vec2 p = eyePoint().xz + direction.xz * min(t, 80.0);
    const float drift = fbm(vec2(p.x * 0.18 + phaseB() * 0.35, p.y * 0.4), 3);
    const float sheet = smoothstep(3.0, 30.0, t) * (0.35 + 0.65 * drift);
    picture = mix(picture, hazeColour(direction) * 1.08, 0.32 * sheet);
  }
  // The sun's glow breathes with the music's weight.
  const float sun = max(dot(direction, sunDirection()), 0.0);
  picture += kSunLight * (0.18 * weight() * pow(sun, 6.0) + 0.05 * weight() * pow(sun, 60.0));
  colour = vec4(picture, 1.0);
}
