#version 460
// The water: white where it falls fast and breaks at the bend, clear green-blue as it slows across the floor,
// streaked along its flow; its surface mirrors the sky, and the user's picture runs along with it, faintly.
#extension GL_GOOGLE_include_directive : require
#include "cascade.glsl"
#include "cascadeLight.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Block { CascadeBlock block; };
layout(set = 0, binding = 97) uniform texture2D picture;
layout(set = 0, binding = 98) uniform texture2D previousPicture;
layout(set = 0, binding = 160) uniform sampler pictureSampler;
layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec3 flow;
layout(location = 0) out vec4 colour;

void main() {
  // The sheet's sides are torn, not cut: near either edge the water breaks into strands that come and go as it
  // falls, so the curtain has no straight hard side.
  const float side = min(flow.z, 1.0 - flow.z) * 2.0 * block.halfWidth;
  const float tear = cascadeNoise(vec2(worldPosition.x * 6.0, worldPosition.y * 1.5 + block.time * 3.0));
  if (side < 0.45 * tear * tear + 0.04) discard;
  vec3 normal = normalize(worldNormal);
  if (!gl_FrontFacing) normal = -normal;
  const float falling = smoothstep(0.4, 2.0, worldPosition.y) * (1.0 - smoothstep(block.bendEndZ, block.bendEndZ +
                        1.5, worldPosition.z));
  // Streaks run down the sheet with the water, finer towards its foot.
  const float streak = cascadeFbm(vec2(flow.z * 70.0, worldPosition.y * 1.2 + block.time * 2.5));
  const float breaking = exp(-abs(worldPosition.z - block.bendEndZ) * 0.9);
  const float foam = clamp(falling * smoothstep(0.25, 0.75, streak) * (0.6 + 0.5 * flow.x) + breaking * 0.75 +
                           flow.x * 0.2 * (1.0 - falling), 0.0, 1.0);
  vec3 water = mix(vec3(0.03, 0.10, 0.12), vec3(0.72, 0.80, 0.86), foam);
  if (block.pictureShown > 0.5) {
    const vec2 along = vec2(flow.z, fract(worldPosition.z / max(block.farRun, 1.0) - block.pictureScroll));
    vec3 shown = texture(sampler2D(picture, pictureSampler), along).rgb;
    shown = mix(shown, texture(sampler2D(previousPicture, pictureSampler), along).rgb, block.pictureFade);
    water = mix(water, water * shown * 1.6, 0.35 * (1.0 - foam));
  }
  if (block.clay > 0.5) water = vec3(0.6);
  vec3 lit = cascadeLit(water, normal, worldPosition, block) + water * foam * 0.25;
  const vec3 view = normalize(worldPosition - block.eye);
  const float fresnel = 0.03 + 0.97 * pow(1.0 - abs(dot(view, normal)), 5.0);
  lit = mix(lit, cascadeSky(reflect(view, normal), block), fresnel * (1.0 - foam));
  // Falling water is thin: the low sun behind the falls shines through it, warm and brightest where the sheet is
  // clear between its streaks.
  const float through = pow(max(dot(view, normalize(block.sun)), 0.0), 2.0);
  lit += vec3(1.0, 0.62, 0.34) * through * falling * 0.35 * (1.0 - foam);
  colour = vec4(cascadeFogged(lit, worldPosition, block) * block.exposure * 1.6, 1.0);
}
