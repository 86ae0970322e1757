#version 460
// One cut laid into the ice's kept layer: inside the cut's pixel rectangle, each pixel's point on the ice is
// found through the pond's view and marked by how near it lies to the line between the cut's two ends: red the
// scratch's depth, green its frost (loose snow thrown up), kept at the strongest mark a pixel has had. A cut
// with both ends equal is a round mark of frost where spray came down.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) readonly buffer Cut {
  vec2 from;
  vec2 to;
  float width;
  float depth;
  float frost;
  float spare;
  vec4 pixels;
} cut;
layout(set = 0, binding = 32, rgba16f) uniform image2D iceLayer;

const float kTiltSin = 0.055822, kTiltCos = 0.998441;

// The point of the ice seen through the middle of a layer pixel, and how many metres one pixel spans there.
vec3 icePoint(ivec2 pixel) {
  const float u = (float(pixel.x) + 0.5) / 3072.0 * 1.32 - 0.66;
  const float v = 0.045 - (float(pixel.y) + 0.5) / 1536.0 * 0.465;
  const vec3 way = vec3(-u, kTiltCos * v - kTiltSin, kTiltCos + kTiltSin * v);
  if (way.y >= -1e-5) return vec3(0.0, 0.0, -1.0);
  const float t = -1.85 / way.y;
  const float depth = kTiltCos * way.z * t - kTiltSin * (-1.85);
  return vec3(way.x * t, way.z * t, depth * 1.32 / 3072.0);
}

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz))) return;
  const ivec2 pixel = ivec2(cut.pixels.xy) + ivec2(id.xy);
  if (any(greaterThanEqual(pixel, imageSize(iceLayer))) || any(lessThan(pixel, ivec2(0)))) return;
  const vec3 point = icePoint(pixel);
  if (point.z <= 0.0) return;
  const vec2 line = cut.to - cut.from;
  const float along = clamp(dot(point.xy - cut.from, line) / max(dot(line, line), 1e-10), 0.0, 1.0);
  const float distance = length(point.xy - (cut.from + along * line));
  const float half_ = 0.5 * cut.width + 0.5 * point.z;
  const float mark = 1.0 - smoothstep(0.25 * half_, half_, distance);
  if (mark <= 0.0) return;
  // A thin line narrower than its pixel shows fainter, as it would from afar.
  const float share = min(1.0, cut.width / max(point.z, 1e-5));
  vec4 kept = imageLoad(iceLayer, pixel);
  kept.r = max(kept.r, mark * cut.depth * mix(0.35, 1.0, share));
  kept.g = max(kept.g, mark * cut.frost);
  kept.a = max(kept.a, mark);
  imageStore(iceLayer, pixel, kept);
}
