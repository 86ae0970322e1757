#version 460
// The sky behind the falls, along each pixel's view ray: night blue above a dusky horizon, the low sun glowing
// behind the rock, a few stars that drift with the hearing's long cycle, and the spray over the foot of the falls.
#extension GL_GOOGLE_include_directive : require
#include "cascade.glsl"
#include "cascadeLight.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Block { CascadeBlock block; };
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 ndc = vec2(pictureCoordinate.x * 2.0 - 1.0, 1.0 - 2.0 * pictureCoordinate.y);
  const vec3 direction = normalize(block.forward + ndc.x * block.aspect * block.tanHalfFov * block.right +
                                   ndc.y * block.tanHalfFov * block.up);
  vec3 sky = cascadeSky(direction, block);
  // Stars on a fine grid of directions, each a soft point in its cell so none shows as a square.
  const vec2 starAt = vec2(atan(direction.x, -direction.z) * 560.0 + block.cyclePhase * 6.0, direction.y * 500.0);
  const vec2 starCell = floor(starAt);
  const float point = 1.0 - smoothstep(0.05, 0.35, length(fract(starAt) - 0.5));
  const float star = step(0.9985, cascadeHash(starCell)) * point * smoothstep(0.05, 0.4, direction.y);
  sky += vec3(0.6, 0.65, 0.8) * star;
  // The spray stands against the sky too, where nothing solid lies behind it.
  const vec4 spray = cascadeSpray(block.eye, block.eye + direction * 80.0, block);
  sky = sky * (1.0 - spray.a) + spray.rgb;
  colour = vec4(sky * block.exposure * 1.6, 1.0);
}
