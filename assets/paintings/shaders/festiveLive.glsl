// What the festive paintings' live fragments share beyond the live things' own: where the view through this
// pixel meets the front of a framing thing, a hash, and the snow that drifts over several of them.
#include "paintingLive.glsl"

#ifdef FESTIVE_PLATE
layout(set = 0, binding = 146) uniform texture2D festivePlate;  // the distance the eye meets at each pixel

// Something of the traced scene stands more than `margin` nearer the eye than `distance` at this pixel.
bool hidden(float distance, float margin) {
  const ivec2 size = textureSize(festivePlate, 0);
  if (size.x < 1 || size.y < 1) return false;
  const float met = texelFetch(festivePlate, clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1), 0).r;
  return met > 0.0 && met < distance - margin;
}
#endif

float festiveHash(vec2 p) {
  uvec2 q = uvec2(ivec2(floor(p))) * uvec2(1597334677u, 3812015801u);
  uint n = (q.x ^ q.y) * 1597334677u;
  return float(n >> 8) / 16777216.0;
}

// The point (across from the middle, up from the foot) where the view meets the plane of thing `thing`'s front
// (its face towards +z in its own frame, `forward` metres out from its middle); z is the distance, 0 for none.
vec3 frontMet(int thing, float forward) {
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const vec3 origin = thingWorld(thing, vec3(0.0, 0.0, forward));
  const vec3 across = thingWorld(thing, vec3(1.0, 0.0, forward)) - origin;
  const vec3 normal = thingWorld(thing, vec3(0.0, 0.0, forward + 1.0)) - origin;
  const float facing = dot(way, normal);
  if (abs(facing) < 1e-5) return vec3(0.0);
  const float t = dot(origin - eye, normal) / facing;
  if (t <= 0.0) return vec3(0.0);
  const vec3 at = eye + way * t - origin;
  return vec3(dot(at, across), at.y, t);
}

// Snowflakes falling over the picture in three depths, as far down as `fall` has carried them, `density` of
// the cells holding one; true with the flake's brightness where this pixel is inside one.
bool festiveFlake(float fall, float density, float wind, out float bright) {
  const vec2 size = liveSize();
  for (int layer = 0; layer < 3; ++layer) {
    const float scale = 34.0 - 9.0 * float(layer);
    const vec2 p = pictureCoordinate * size / size.y * scale + vec2(wind * (1.0 + float(layer)), -fall * (0.6 + 0.4 * float(layer)) * scale / 8.0);
    const vec2 cell = floor(p);
    if (festiveHash(cell + float(layer) * 31.0) > density) continue;
    const vec2 centre = cell + 0.2 + 0.6 * vec2(festiveHash(cell + 7.0), festiveHash(cell + 13.0));
    const float radius = (0.7 + 0.5 * float(layer)) * scale / size.y;
    if (length(p - centre) < max(radius, 0.55 * scale / size.y)) {
      bright = 0.55 + 0.15 * float(layer);
      return true;
    }
  }
  bright = 0.0;
  return false;
}
