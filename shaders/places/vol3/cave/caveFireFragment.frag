#version 460
// The simulated fire's light on the wall: the fire's cells, taken coarsely from a small level of its fields, each
// shine on this point of the rock by how much light they give, how far they are and how the rock faces them.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(std430, set = 0, binding = 16) readonly buffer FireBlock {
  uint cellsX, cellsY, cellsZ, steps;
  float stepSeconds, cellSize, fireTime, relax;
  vec4 constantsA;
  float heatRelease, lightPassOn, fuelFeed, ignition;
  float intensity, bedRadius, smokeYield, coolRate;
  float placeValue, reserved0, reserved1, reserved2;
} fire;
layout(std430, set = 0, binding = 17) readonly buffer Trace { uint words[20]; } trace;
layout(std430, set = 0, binding = 18) readonly buffer Size { vec2 size; } target;
layout(set = 0, binding = 96) uniform texture3D scalars;
layout(set = 0, binding = 97) uniform texture3D velocity;
layout(set = 0, binding = 98) uniform texture2D wall1;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
#include "cave.glsl"
#include "../../common/fire/campingFireLight.glsl"

vec3 heatColour(float heat) {
  const float h = clamp(heat / 3.0, 0.0, 1.0);
  return mix(mix(vec3(0.9, 0.16, 0.03), vec3(1.0, 0.5, 0.12), smoothstep(0.0, 0.45, h)), vec3(1.0, 0.85, 0.55),
             smoothstep(0.45, 1.0, h));
}

void main() {
  const float aspect = target.size.x / max(target.size.y, 1.0);
  const vec2 wall = pictureWall(pictureCoordinate, aspect);
  const vec4 facing = texture(sampler2D(wall1, linearClamp), pictureCoordinate);
  const vec3 point = vec3(wall, 0.15 * facing.w);
  const vec3 normal = normalize(facing.xyz);
  // The fire's box in the scene: 2.2 scene units a metre, standing on the floor in front of the wall's middle.
  const vec3 box = vec3(fire.cellsX, fire.cellsY, fire.cellsZ) * fire.cellSize * 2.2;
  const vec3 base = vec3(0.0, 0.3, 0.9);
  // Sixteen samples of a small level: the light on the wall is smooth, and this pass runs over half the picture
  // every frame, so it takes the fire in broad blocks.
  const float level = float(trace.words[3]) + 2.0;
  vec3 gathered = vec3(0.0);
  [[dont_unroll]] for (int j = 0; j < 4; ++j) {
    [[dont_unroll]] for (int i = 0; i < 4; ++i) {
      const vec3 uvw = vec3((float(i % 2) + 0.5) / 2.0, (float(j) + 0.5) / 4.0, (float(i / 2) + 0.5) / 2.0);
      const vec4 cell = textureLod(sampler3D(scalars, linearClamp), uvw, level);
      const float shine = fire.intensity * flameLight(cell);
      if (shine <= 0.0) continue;
      const vec3 at = base + (uvw - vec3(0.5, 0.0, 0.5)) * box;
      const vec3 toCell = at - point;
      const float d2 = dot(toCell, toCell);
      const float facingCell = max(dot(normal, toCell * inversesqrt(max(d2, 1e-4))), 0.0);
      gathered += heatColour(cell.x) * shine * facingCell / (0.3 + d2);
    }
  }
  colour = vec4(gathered * (uintBitsToFloat(trace.words[12]) / 16.0), 1.0);
}
