#version 460
// The street and the snow on it: one point for each height of the field, raised by the snow over the road and
// the sidewalk, drawn as two triangles a cell through the place's index list. The last row of cells reaches
// past the house fronts; its far points fold flat onto them and draw nothing.
#extension GL_GOOGLE_include_directive : require
#include "snow.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Field { float heights[]; };
layout(location = 0) out vec3 place;
layout(location = 1) out vec3 normal;
layout(location = 2) out float depth;

float heightAt(uint x, uint z) { return heights[min(z, kSide - 1u) * kSide + min(x, kSide - 1u)]; }

void main() {
  const uvec2 cell = uvec2(uint(gl_VertexIndex) % kSide, uint(gl_VertexIndex) / kSide);
  const float s = fieldStep();
  vec2 xz = fieldOrigin() + vec2(cell) * s;
  float h = heightAt(cell.x, cell.y);
  const float slopeX = heightAt(cell.x + 1u, cell.y) - heightAt(max(cell.x, 1u) - 1u, cell.y);
  const float slopeZ = heightAt(cell.x, cell.y + 1u) - heightAt(cell.x, max(cell.y, 1u) - 1u);
  if (xz.y > kFront) {
    xz.y = kFront;
    h = 0.0;
  }
  place = vec3(xz.x, streetHeight(xz) + h, xz.y);
  normal = normalize(vec3(-slopeX, 2.0 * s, -slopeZ));
  depth = h;
  gl_Position = snowProject(place);
}
