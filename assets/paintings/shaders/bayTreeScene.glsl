// The sitting room at night lit only by its tree; beyond the bay's panes the snow lies deep under spruces and a
// night sky.
#include "paintingShapes.glsl"
#include "snowSpruces.glsl"
#include "bayRoom.glsl"

float sceneShape(int group, vec3 p) { return group == kTreeGroup ? treeShape(p) : bayPillows(p); }

DioramaHit sceneShapeSurface(int group, vec3 p, vec3 normal, float t, bool bulbs) {
  return group == kTreeGroup ? treeSurface(p, normal, t, bulbs) : bayPillowSurface(p, normal, t);
}

DioramaHit bayOutdoors(vec3 origin, vec3 way, bool bulbs, bool fromInside) {
  DioramaHit hit = dioramaMiss();
  if (!fromInside && shapeBox(origin, way, vec3(-3.2, -0.2, kBayBack), vec3(3.2, 3.4, 4.8), hit)) shapePaint(hit, vec3(0.5));
  snowGround(origin, way, 0.1, hit);
  const vec4 spruces[7] = vec4[7](vec4(-2.4, -7.0, 4.2, 1.3), vec4(2.6, -8.5, 5.5, 1.6), vec4(-0.6, -12.5, 6.5, 1.9),
                                  vec4(4.8, -12.0, 5.0, 1.5), vec4(-5.2, -10.5, 6.0, 1.8), vec4(1.6, -18.0, 7.5, 2.2),
                                  vec4(-3.2, -19.0, 8.0, 2.3));
  for (int k = 0; k < 7; ++k) snowSpruce(origin, way, vec3(spruces[k].x, 0.1, spruces[k].y), spruces[k].z, spruces[k].w, hit);
  // A fence of split rails half buried in the snow.
  for (int k = 0; k < 6; ++k) {
    if (shapeCylinder(origin, way, vec3(-3.5 + 1.5 * float(k), 0.5, -6.0), 1, 0.05, 0.45, hit)) shapePaint(hit, vec3(0.2, 0.14, 0.1));
  }
  if (shapeCylinder(origin, way, vec3(0.25, 0.75, -6.0), 0, 0.035, 3.75, hit)) shapePaint(hit, vec3(0.22, 0.15, 0.1));
  if (hit.t >= dioramaNoHit) hit = skySeen(way, eveningSky(way, vec3(0.4, 0.5, 0.85), vec3(0.05, 0.08, 0.22), 3.0), bulbs);
  return hit;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) { return bayRoomTrace(origin, way, bulbs); }
