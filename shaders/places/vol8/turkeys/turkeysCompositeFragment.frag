#version 460
// Lays the kept field on the screen and brings it to life: ground mist drifting low across the field with the
// music's middle, and the sun's glow swelling with its weight. Until the first field is finished, a plain dawn
// of sky and frost stands in for it. The mist's noise is one sample of a small picture that tiles; the field,
// when it is the screen's size, is read texel for texel.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#define LUM_TURKEYS_BINDING 16
#include "turkeysScene.glsl"

layout(set = 0, binding = 96) uniform texture2D turkeysField;
layout(set = 0, binding = 97) uniform texture2D turkeysMist;
layout(set = 0, binding = 160) uniform sampler turkeysLinear;
layout(set = 0, binding = 165) uniform sampler turkeysRepeat;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// The mist picture repeats every 16 units of its noise, and its texels stand for 0..0.875.
const float kMistPeriod = 16.0;
const float kMistTop = 0.875;

vec3 keptField() {
  const ivec2 size = textureSize(turkeysField, 0);
  if (vec2(size) == pictureSize()) return texelFetch(turkeysField, ivec2(pictureCoordinate * vec2(size)), 0).rgb;
  return texture(sampler2D(turkeysField, turkeysLinear), pictureCoordinate).rgb;
}

void main() {
  const vec3 direction = viewRay(screenOf(pictureCoordinate));
  vec3 picture;
  if (fieldReady() > 0.5) {
    picture = keptField();
  } else {
    picture = direction.y >= 0.0 ? dawnSky(direction) : withHaze(vec3(0.62, 0.62, 0.7), direction,
                                                                  eyePoint().y / max(-direction.y, 1e-4));
  }
  // Mist: a thin sheet lying on the ground, thickest toward the horizon, drifting slowly sideways.
  if (direction.y < 0.02) {
    const float t = eyePoint().y / max(-direction.y, 0.004);
    const vec2 p = eyePoint().xz + direction.xz * min(t, 80.0);
    const vec2 at = vec2(p.x * 0.18 + phaseB() * 0.35, p.y * 0.4) / kMistPeriod;
    const float drift = texture(sampler2D(turkeysMist, turkeysRepeat), at).r * kMistTop;
    const float sheet = smoothstep(3.0, 30.0, t) * (0.35 + 0.65 * drift);
    picture = mix(picture, hazeColour(direction) * 1.08, 0.32 * sheet);
  }
  // The sun's glow breathes with the music's weight.
  // Its powers of 6 and 60 by squaring.
  const float sun = max(dot(direction, sunDirection()), 0.0);
  const float sun2 = sun * sun, sun4 = sun2 * sun2, sun6 = sun4 * sun2, sun12 = sun6 * sun6, sun24 = sun12 * sun12;
  picture += kSunLight * (0.18 * weight() * sun6 + 0.05 * weight() * sun24 * sun24 * sun12);
  colour = vec4(picture, 1.0);
}
