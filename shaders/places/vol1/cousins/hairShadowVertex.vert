#version 460
#extension GL_GOOGLE_include_directive : require
// A corner of a ribbon of a cousin's hair as the lamp sees it: in the head's tile of the shadow atlas, a little
// wider than the lamp's texel so that no hair falls between them, at its depth along the light.
#define HAIR_BLOCK_BINDING 0
#include "hairShared.glsl"
#include "hairStrand.glsl"
#include "hairLamp.glsl"
layout(location = 0) out float lampDepthHere;

void main() {
  const HairCorner c = hairCorner(uint(gl_VertexIndex));
  const vec3 at = hairLampPoint(c.point, hairHeadIndex());
  const vec3 ahead = hairLampPoint(c.point + 0.05 * c.along, hairHeadIndex());
  // Widths are in the texels of the full 1,024 by 768 atlas, so that an atlas drawn smaller shades alike.
  const vec2 atlas = vec2(1024.0, 768.0);
  vec2 direction = (ahead.xy - at.xy) * atlas;
  direction = length(direction) > 1e-5 ? normalize(direction) : vec2(1.0, 0.0);
  const float widthTexels = max(hairLampWidth() * 20.0, 0.75);
  const vec2 moved = at.xy + vec2(-direction.y, direction.x) * c.side * widthTexels / atlas;
  lampDepthHere = at.z;
  // Picture y runs down the atlas while the clip's y runs up.
  gl_Position = vec4(moved.x * 2.0 - 1.0, 1.0 - moved.y * 2.0, at.z, 1.0);
}
