#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// What a polished pixel's mirror ray meets, drawn: the hall mirrored across the pixel's plane (the stencil keeps
// each plane's draw on its own pixels), with what lies on the plane or behind it left out, since the mirror ray
// starts on the plane and runs toward the eye's side.
#define DEPARTURE_RECORD_BINDING 16
#define DEPARTURE_DRAW_BINDING 18
#include "departureDrawnMeets.glsl"
layout(set = 0, binding = 96) uniform texture2D drawnMeets;

layout(location = 0) in vec3 hallPoint;
layout(location = 1) in vec3 hallNormal;
layout(location = 0) out vec4 mirrorMeets;

void main() {
  const vec4 met = texelFetch(drawnMeets, ivec2(gl_FragCoord.xy), 0);
  if (!departureMapMet(met)) discard;
  const vec3 eye = departureMapsEye();
  const int axis = mapsDraw.axis;
  const float side = eye[axis] >= mapsDraw.offset ? 1.0 : -1.0;
  if (side * (hallPoint[axis] - mapsDraw.offset) <= kMirrorLift) discard;
  vec3 seen = hallPoint;
  seen[axis] = 2.0 * mapsDraw.offset - seen[axis];
  const vec3 way = normalize(seen - eye);
  const float polish = departurePolish(uint(departureMapMaterial(met)), way, departureMapNormal(met));
  if (polish <= 0.0) discard;
  const vec3 mirrorPoint = eye + way * departureMapDistance(met);
  const vec3 onward = hallPoint - mirrorPoint;
  const float distance = length(onward);
  mirrorMeets = vec4(distance, float(mapsDraw.material), departurePackNormal(departureFacing(hallNormal, onward)),
                     polish);
}
