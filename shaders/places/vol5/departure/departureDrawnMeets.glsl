// What the still hall's map passes share, drawn or traced: the frame record they read (the shown eye, the
// picture's aspect and size), the per-draw record of the drawn passes, the hall's mirror planes, and the rules
// that turn a surface met into the texels of departureMaps.glsl: which mirror plane a point lies on and how much
// of the mirror image its polish shows. Both ways of making the maps follow these rules, so that they agree.
#ifndef DEPARTURE_DRAWN_MEETS_GLSL
#define DEPARTURE_DRAWN_MEETS_GLSL

#include "departureEye.glsl"
#include "departureLooks.glsl"
#include "departureMaps.glsl"

#ifdef DEPARTURE_RECORD_BINDING
// The frame record: the eye's position, the point it looks at with the tangent of half its vertical field of
// view, the aspect and the frame's half size; the rest belongs to the live passes.
layout(std430, set = 0, binding = DEPARTURE_RECORD_BINDING) readonly buffer DepartureMapsRecord {
  vec4 eyeAt;
  vec4 eyeLook;
  float aspect;
  float halfWidth;
  float halfHeight;
  float unused;
} mapsRecord;

vec3 departureMapsEye() { return mapsRecord.eyeAt.xyz; }
#endif

#ifdef DEPARTURE_DRAW_BINDING
// One mesh's draw: the mirror plane it is drawn across (axis -1: none), its material, the number of planes, the
// sub-pixel offset of a clerk's pane pass, and which guide an eye's guide pass draws (0 facing, 1 paint).
layout(std430, set = 0, binding = DEPARTURE_DRAW_BINDING) readonly buffer DepartureMapsDraw {
  int axis;
  float offset;
  uint material;
  uint planes;
  vec2 subPixel;
  float guide;
  uint zero;
} mapsDraw;
#endif

#ifdef DEPARTURE_PLANES_BINDING
// The mirror planes, 16 bytes each: the axis and the offset along it.
layout(std430, set = 0, binding = DEPARTURE_PLANES_BINDING) readonly buffer DepartureMirrorPlanes {
  uvec4 planes[];
} mirrorPlanes;

// The mirror plane a point lies on, -1 for none: only the floor, the stone, the dado and the polished wood make
// planes, and only a face turned toward the eye lies on one (`normal` as the mesh gives it, `way` from the eye).
int departurePlaneOf(uint material, vec3 at, vec3 normal, vec3 way, uint planeCount) {
  if (material != kFloor && material != kStone && material != kDado && material != kPolishedWood) return -1;
  if (dot(normal, way) >= 0.0) return -1;
  for (uint p = 0u; p < planeCount; ++p) {
    const int axis = int(mirrorPlanes.planes[p].x);
    if (abs(normal[axis]) < 0.999 * length(normal)) continue;
    if (abs(at[axis] - uintBitsToFloat(mirrorPlanes.planes[p].y)) < 0.002) return int(p);
  }
  return -1;
}
#endif

// The share of the mirror image a surface shows where it is met along `way`: its shine, growing toward grazing
// views; 0 where the surface turns no light like a mirror.
float departurePolish(uint material, vec3 way, vec3 normal) {
  const float shine = hallLook(material, vec3(0.0)).shine;
  if (shine < 0.01) return 0.0;
  return shine + (1.0 - shine) * pow(1.0 - abs(dot(way, normal)), 5.0);
}

// The normal turned to face where the line came from.
vec3 departureFacing(vec3 normal, vec3 way) {
  const vec3 n = normalize(normal + vec3(0.0, 1e-12, 0.0));
  return dot(n, way) > 0.0 ? -n : n;
}

// Map 0's texel for a surface met `distance` along `way`.
vec4 departureMeetsTexel(float distance, vec3 normal, int plane, uint material, vec3 way) {
  return vec4(distance, departurePackNormal(departureFacing(normal, way)), float(plane + 1), float(material));
}

// The unit normal of a mirror plane on the eye's side.
vec3 departurePlaneNormal(int axis, float offset, vec3 eye) {
  vec3 n = vec3(0.0);
  n[axis] = eye[axis] >= offset ? 1.0 : -1.0;
  return n;
}

// A mirror ray starts this far off its plane, so that it does not meet the plane itself again.
const float kMirrorLift = 2e-3;

#endif
