// The still hall's maps traced in software through the hall's tree instead of drawn: a line through each pixel's
// middle from the shown eye, met by the same rules as the drawn maps (departureDrawnMeets.glsl).
#define DEPARTURE_RECORD_BINDING 16
#define DEPARTURE_PLANES_BINDING 20
#include "triangleTree.glsl"
#include "departureDrawnMeets.glsl"
// The number of mirror planes and the maps' size.
layout(std430, set = 0, binding = 21) readonly buffer DepartureKeptPass { uint planes; uint width; uint height; }
keptPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kKeptFar = 1.0e4;

// What the pixel's line from the eye meets: the hit, where it lies, its normal as the mesh gives it, its plane.
struct KeptMet {
  TreeHit hit;
  vec3 way;
  vec3 at;
  vec3 normal;
  int plane;
};

bool departureKeptMeets(out KeptMet met) {
  const vec2 point = (floor(gl_FragCoord.xy) + 0.5) / vec2(max(keptPass.width, 1u), max(keptPass.height, 1u));
  const vec3 eye = departureMapsEye();
  met.way = departureWayThrough(eye, mapsRecord.eyeLook.xyz, mapsRecord.eyeLook.w, max(mapsRecord.aspect, 1e-3),
                                point);
  met.plane = -1;
  if (!treeTrace(eye, met.way, kKeptFar, met.hit)) return false;
  met.at = eye + met.way * met.hit.t;
  met.normal = treeNormal(met.hit);
  met.plane = departurePlaneOf(met.hit.tagA, met.at, met.normal, met.way, keptPass.planes);
  return true;
}
