// The line from one of the hall's eyes through a point of its picture (0..1 across, 0..1 down): the eye's
// position, the point it looks at, the tangent of half its vertical field of view and the picture's aspect.
vec3 departureWayThrough(vec3 eye, vec3 lookAt, float tangent, float aspect, vec2 point) {
  const vec3 forward = normalize(lookAt - eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const vec2 ndc = point * 2.0 - 1.0;
  return normalize(forward + right * ndc.x * tangent * aspect - up * ndc.y * tangent);
}
