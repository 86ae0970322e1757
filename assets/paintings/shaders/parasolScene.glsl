// The Parasol: a woman in white with her parasol on the crest of a grassy rise, seen from low in the meadow
// against the summer sky, a child in the grass further down the slope. The clouds and the kites are drawn live
// over the sky; the woman's veil is drawn live from her head.
#include "paintingShapes.glsl"
#include "parasolFigure.glsl"

const int parasolWoman = 1, parasolChild = 2, parasolTuft = 5;

// Meadow grass: blades of light and dark green, flecked with flowers, drier and paler on the crest.
vec3 parasolGrass(vec3 at) {
  const float clump = shapeRipple(vec3(at.xz * 1.3, 0.0)), blade = shapeNoise(vec3(at.xz * 26.0, at.y * 3.0));
  vec3 green = mix(vec3(0.14, 0.28, 0.07), vec3(0.42, 0.52, 0.16), clump);
  green = mix(green, vec3(0.62, 0.62, 0.34), smoothstep(0.55, 0.95, at.y) * 0.6);
  green *= 0.78 + 0.4 * blade;
  const float fleck = shapeNoise(vec3(at.xz * 41.0, 7.0));
  if (fleck > 0.9) green = mix(vec3(0.95, 0.82, 0.3), vec3(0.9, 0.88, 0.84), step(0.96, fleck));
  const vec4 tuft = thingPlace(parasolTuft);
  const vec3 size = thingSizeOf(parasolTuft);
  if (tuft.w > 0.5 && all(lessThan(abs(at.xz - tuft.xz), 0.5 * size.xz))) green *= 0.7 + 0.3 * blade;
  return green;
}

// The rise and the level meadow around it; the ground's normal is the sphere's on the rise.
void parasolGround(vec3 o, vec3 w, inout DioramaHit hit) {
  const float rise = parasolRiseHit(o, w);
  if (rise < hit.t) {
    const vec3 at = o + w * rise;
    hit = dioramaSurface(rise, normalize(at - parasolRiseCentre), parasolGrass(at));
    return;
  }
  const float t = shapeLevelFromAbove(o, w, 0.0);
  if (t < hit.t) hit = dioramaSurface(t, vec3(0.0, 1.0, 0.0), parasolGrass(o + w * t));
}

void parasolPerson(vec3 o, vec3 w, int thing, bool parasol, inout DioramaHit hit) {
  const vec4 place = thingPlace(thing);
  const float scale = thingSizeOf(thing).y / 1.626;
  if (place.w < 0.5 || scale <= 0.0) return;
  vec3 normal;
  int part;
  const float t = parasolFigureHit(o, w, place.xyz, row(63 + thing).xy, scale, parasol, normal, part);
  if (t >= hit.t) return;
  // White lawn for her dress, a smock for the child; the parasol's silk a very pale cream on dark ribs and shaft.
  const vec3 cloth = parasol ? vec3(0.93, 0.92, 0.88) : vec3(0.82, 0.84, 0.9);
  const vec3 colours[6] = vec3[6](cloth, vec3(0.86, 0.66, 0.52), vec3(0.84, 0.72, 0.46), vec3(0.97, 0.96, 0.95),
                                  vec3(0.5, 0.47, 0.42), vec3(0.12, 0.1, 0.08));
  hit = dioramaSurface(t, normal, colours[part]);
  // The sun shines through the parasol's silk, so that its shaded underside glows warm.
  if (part == 3 && tracesFarLight()) hit.emission = farLightColour() * vec3(0.21, 0.2, 0.19);
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  parasolGround(origin, way, hit);
  parasolPerson(origin, way, parasolWoman, true, hit);
  parasolPerson(origin, way, parasolChild, false, hit);
  return hit;
}
