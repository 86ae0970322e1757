// The face pass of the still hall's maps, shared by its two fragment functions: what the pixel's ray meets, its
// mirror plane, and the plane's pixel box widened to hold the pixel. The box counts every fragment on the plane,
// hidden ones too, so it may be larger than the pixels the plane shows, never smaller.
#define DEPARTURE_RECORD_BINDING 16
#define DEPARTURE_DRAW_BINDING 18
#define DEPARTURE_PLANES_BINDING 19
#include "departureDrawnMeets.glsl"
layout(std430, set = 0, binding = 20) buffer DeparturePlaneBoxes { uint words[]; } planeBoxes;

layout(location = 0) in vec3 hallPoint;
layout(location = 1) in vec3 hallNormal;
layout(location = 0) out vec4 meets;
layout(location = 1) out vec4 mirrorMeets;

int departureFaceMet() {
  const vec3 eye = departureMapsEye();
  const vec3 way = normalize(hallPoint - eye);
  const int plane = departurePlaneOf(mapsDraw.material, hallPoint, hallNormal, way, mapsDraw.planes);
  meets = departureMeetsTexel(length(hallPoint - eye), hallNormal, plane, mapsDraw.material, way);
  mirrorMeets = vec4(-1.0, -1.0, -1.0, 0.0);
  if (plane >= 0) {
    const uvec2 pixel = uvec2(gl_FragCoord.xy);
    const uint box = 4u * uint(plane);
    atomicMin(planeBoxes.words[box], pixel.x);
    atomicMin(planeBoxes.words[box + 1u], pixel.y);
    atomicMax(planeBoxes.words[box + 2u], pixel.x + 1u);
    atomicMax(planeBoxes.words[box + 3u], pixel.y + 1u);
  }
  return plane;
}
