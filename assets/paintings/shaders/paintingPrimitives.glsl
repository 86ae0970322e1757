// The signed distances the paintings' shapes are built from: pure functions of a point in the shape's own frame,
// shared by the scenes' tracer and the live draws that move a traced thing.
#ifndef PAINTING_PRIMITIVES_GLSL
#define PAINTING_PRIMITIVES_GLSL
// Signed distances, each measured from the shape's own origin.
float shapeBox(vec3 p, vec3 extent) {
  const vec3 q = abs(p) - extent;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}
float shapeRoundBox(vec3 p, vec3 extent, float r) { return shapeBox(p, extent - r) - r; }
float shapeSphere(vec3 p, float r) { return length(p) - r; }
float shapeCapsule(vec3 p, vec3 a, vec3 b, float r) {
  const vec3 pa = p - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
  return length(pa - ba * h) - r;
}
// An upright cylinder from y = 0 to y = height.
float shapeCylinder(vec3 p, float radius, float height) {
  const vec2 d = vec2(length(p.xz) - radius, abs(p.y - 0.5 * height) - 0.5 * height);
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}
// A ring lying in the xz plane.
float shapeTorus(vec3 p, float big, float small) { return length(vec2(length(p.xz) - big, p.y)) - small; }
float shapeEllipsoid(vec3 p, vec3 r) {
  const float k0 = length(p / r), k1 = length(p / (r * r));
  return k0 * (k0 - 1.0) / max(k1, 1e-8);
}
// A turned shape about the y axis whose radius at each height the caller gives: a bound, not an exact distance.
float shapeLathe(vec3 p, float radius, float low, float high) {
  const vec2 d = vec2(length(p.xz) - radius, max(low - p.y, p.y - high));
  return 0.75 * (min(max(d.x, d.y), 0.0) + length(max(d, 0.0)));
}
float shapeSmoothUnion(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}
// The nearer of two (distance, material) pairs.
vec2 shapeNearer(vec2 a, vec2 b) { return a.x < b.x ? a : b; }
#endif
