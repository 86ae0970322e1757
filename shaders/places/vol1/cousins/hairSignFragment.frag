#version 460
#extension GL_GOOGLE_include_directive : require
// A sign on a side wall: the program's name raised from a dark board in brass, its bevelled edges catching the
// lamp's light and the screen's gleam; the sign's axes and centre come in the block.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
layout(set = 0, binding = 96) uniform texture2D signHeights;
layout(set = 0, binding = 160) uniform sampler roomLinear;
layout(location = 0) in vec2 quadPoint;
layout(location = 1) in vec3 worldPoint;
layout(location = 2) flat in vec3 worldNormal;
layout(location = 0) out vec4 colour;

float heightAt(vec2 at) { return textureLod(sampler2D(signHeights, roomLinear), at, 0.0).r; }

void main() {
  const vec2 at = vec2(quadPoint.x + 1.0, 1.0 - quadPoint.y) * 0.5;
  const vec2 texel = 1.0 / vec2(textureSize(sampler2D(signHeights, roomLinear), 0));
  const float h = heightAt(at);
  const float slopeX = heightAt(at + vec2(texel.x, 0.0)) - heightAt(at - vec2(texel.x, 0.0));
  const float slopeY = heightAt(at - vec2(0.0, texel.y)) - heightAt(at + vec2(0.0, texel.y));
  const vec3 axisX = normalize(vec3(hair.words[490], hair.words[491], hair.words[492]) + 1e-6);
  const vec3 axisY = normalize(vec3(hair.words[494], hair.words[495], hair.words[496]) + 1e-6);
  const vec3 centre = vec3(hair.words[498], hair.words[499], hair.words[500]);
  const vec3 out_ = -sign(centre.x) * vec3(1.0, 0.0, 0.0);
  const vec3 normal = normalize(out_ - 6.0 * (slopeX * axisX + slopeY * axisY));
  const vec3 brass = vec3(hair.words[33], hair.words[34], hair.words[35]);
  const vec3 surface = mix(hairColour(), brass, smoothstep(0.15, 0.6, h));
  const vec3 toEye = normalize(vec3(0.0, 3.5, 50.0) - worldPoint);
  const float gleam = pow(max(dot(reflect(-toEye, normal), normalize(vec3(0.0, 14.0, 0.0) - worldPoint)), 0.0), 12.0);
  const float lamp = 0.5 + 0.5 * max(dot(normal, kHairLampLight), 0.0);
  colour = vec4(surface * lamp * kHairLampColour * 0.5 + brass * gleam * 0.3 * step(0.15, h), 1.0);
}
