// Where a ray (its origin and the inverse of its direction) enters an axis-aligned box: the distance along the
// ray, or 3.0e38 for a box it misses or enters beyond `far`. Shared by the software tracers of the trees.
#ifndef RAY_BOX_ENTRY_GLSL
#define RAY_BOX_ENTRY_GLSL

const float kRayBoxMiss = 3.0e38;

float rayBoxEntry(vec3 origin, vec3 inverse, vec3 least, vec3 most, float far) {
  const vec3 a = (least - origin) * inverse;
  const vec3 b = (most - origin) * inverse;
  const vec3 near3 = min(a, b);
  const vec3 far3 = max(a, b);
  const float enter = max(max(near3.x, near3.y), max(near3.z, 0.0));
  const float leave = min(min(far3.x, far3.y), min(far3.z, far));
  return enter <= leave ? enter : kRayBoxMiss;
}

#endif
