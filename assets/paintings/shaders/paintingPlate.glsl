// A band of a painting's plate: for each pixel of the picture, what the eye meets there among the framing's
// things, seen through the painting's camera as the traced picture sees them. Plate A keeps the distance along
// the ray (0 where it meets nothing); plate B the surface's facing and the thing met (its index + 1 over 24),
// which the live draws read to stand their things in front of or behind the room's.
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 16, local_size_y = 4, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) readonly buffer GroupBlock { vec4 rows[88]; } scene;
layout(std430, set = 0, binding = 1) readonly buffer Band { vec4 band; } laid;  // width, height, first row, rows
layout(set = 0, binding = 32, r32f) uniform writeonly image2D plateA;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image2D plateB;

// The ray from the eye through the middle of pixel `p` of a picture `size` big.
vec3 plateRay(vec2 p, vec2 size) {
  const vec3 eye = scene.rows[0].xyz, forward = normalize(scene.rows[1].xyz - eye);
  const float level = max(length(forward.xz), 1e-6);
  const vec3 right = vec3(-forward.z / level, 0.0, forward.x / level);
  const vec3 up = vec3(-forward.x * forward.y / level, level, -forward.z * forward.y / level);
  const float c = cos(scene.rows[1].w), s = sin(scene.rows[1].w), halfHeight = scene.rows[0].w;
  const vec2 at = (p + 0.5) / size * 2.0 - 1.0;
  const float aspect = size.x / max(size.y, 1.0);
  return normalize(forward + (c * right + s * up) * at.x * aspect * halfHeight - (c * up - s * right) * at.y * halfHeight);
}

// The nearest thing box met along the ray: its distance in x (1e9 for none), its index in y, its facing in zw.
vec4 plateMeet(vec3 origin, vec3 way) {
  vec4 best = vec4(1e9, -1.0, 0.0, 0.0);
  [[dont_unroll]] for (int i = 0; i < 24; ++i) {
    const vec4 place = scene.rows[15 + i], size = scene.rows[39 + i], turn = scene.rows[63 + i];
    if (place.w <= 0.0) continue;
    const vec3 o = origin - place.xyz;
    // Into the thing's own frame: turned back about the vertical through its place.
    const vec3 lo = vec3(o.x * turn.x + o.z * turn.y, o.y, -o.x * turn.y + o.z * turn.x);
    const vec3 lw = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
    const vec3 low = vec3(-size.x * 0.5, 0.0, -size.z * 0.5), high = vec3(size.x * 0.5, size.y, size.z * 0.5);  // width, height, depth
    const vec3 t0 = (low - lo) / lw, t1 = (high - lo) / lw;
    const vec3 near = min(t0, t1), far = max(t0, t1);
    const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
    if (enter > 1e-4 && enter < leave && enter < best.x) {
      const vec3 local = step(vec3(enter - 1e-5), near);
      best = vec4(enter, float(i), local.x > 0.5 ? 0.0 : (local.y > 0.5 ? 1.0 : 2.0), 0.0);
    }
  }
  return best;
}

void plateBand() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz))) return;
  const vec2 size = max(laid.band.xy, vec2(1.0));
  const ivec2 pixel = ivec2(id.x, uint(laid.band.z) + id.y);
  if (float(pixel.y) >= size.y || float(pixel.x) >= size.x) return;
  const vec3 way = plateRay(vec2(pixel), size);
  const vec4 met = plateMeet(scene.rows[0].xyz, way);
  const bool hit = met.x < 1e8;
  imageStore(plateA, pixel, vec4(hit ? met.x : 0.0));
  imageStore(plateB, pixel, vec4(hit ? met.z / 2.0 : 0.0, 0.0, 0.0, hit ? (met.y + 1.0) / 24.0 : 0.0));
}
