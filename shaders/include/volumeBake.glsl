// The two kernels of a volume-sampled mesh bake around the includer's `float volumeField(uint kind, vec3 p)`
// (negative inside the shape, positive outside, zero on its surface). Define VOLUME_BAKE_SAMPLE for the kernel
// that samples one slab of the grid, VOLUME_BAKE_NORMALS for the one that writes each vertex's outward normal.
layout(std430, set = 0, binding = 0) readonly buffer BakeParams {
  vec3 origin;
  float step;
  uvec3 counts;
  uint kind;
} bake;

#ifdef VOLUME_BAKE_SAMPLE
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
layout(std430, set = 0, binding = 1) writeonly buffer Samples { float samples[]; };

void main() {
  const uvec3 at = gl_GlobalInvocationID;
  if (any(greaterThanEqual(at, bake.counts))) return;
  const vec3 p = bake.origin + bake.step * vec3(at);
  samples[at.x + bake.counts.x * (at.y + bake.counts.y * at.z)] = volumeField(bake.kind, p);
}
#endif

#ifdef VOLUME_BAKE_NORMALS
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 1) readonly buffer VertexCount { uint vertexCount; };
struct BakedVertex {
  vec4 position;
  vec4 normal;
};
layout(std430, set = 0, binding = 2) buffer Vertices { BakedVertex vertices[]; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= vertexCount) return;
  const vec3 p = vertices[i].position.xyz;
  const float h = 0.35 * bake.step;
  const vec3 gradient = vec3(volumeField(bake.kind, p + vec3(h, 0, 0)) - volumeField(bake.kind, p - vec3(h, 0, 0)),
                             volumeField(bake.kind, p + vec3(0, h, 0)) - volumeField(bake.kind, p - vec3(0, h, 0)),
                             volumeField(bake.kind, p + vec3(0, 0, h)) - volumeField(bake.kind, p - vec3(0, 0, h)));
  const float size = length(gradient);
  vertices[i].normal = vec4(size > 1e-12 ? gradient / size : vec3(0.0, 1.0, 0.0), 0.0);
}
#endif
