#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_ARB_shader_viewport_layer_array : require
// The curtain's cover: one layer for each hour of the far light the room is traced at, each drawn by one instance
// of the cloth's triangles as that light sees them, so that the fold nearest the light is kept (the cover keeps
// the least depth) and the live draw can tell which folds lie in another's shadow.
#include "dutchLaceCurtain.glsl"

layout(std430, set = 0, binding = 0) readonly buffer ClothPositions { vec4 positions[]; } cloth;
layout(std430, set = 0, binding = 1) readonly buffer FrameBlock { vec4 rows[88]; } frame;
layout(location = 0) out float depth;

void main() {
  const vec4 place = frame.rows[15 + kCurtain], turn = frame.rows[63 + kCurtain];
  const vec3 local = cloth.positions[gl_VertexIndex].xyz;
  const vec3 world =
      place.xyz + vec3(local.x * turn.x - local.z * turn.y, local.y, local.x * turn.y + local.z * turn.x);
  const CoverSquare square = coverSquare(place, turn, frame.rows[39 + kCurtain].xyz, gl_InstanceIndex, frame.rows[3]);
  const vec3 at = inCoverSquare(square, world);
  depth = at.z;
  gl_Layer = gl_InstanceIndex;
  gl_Position = vec4(at.x * 2.0 - 1.0, 1.0 - at.y * 2.0, 0.5, 1.0);
}
