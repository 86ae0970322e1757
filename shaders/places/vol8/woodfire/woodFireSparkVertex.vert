#version 460
// One spark a quad: a short streak from where the spark was a moment ago to where it is, as wide as its glow,
// facing the eye. A dead spark's quad is left outside the picture.
struct SparkViewBlock {
  vec3 eye;
  float lens;
  vec3 target;
  float aspect;
  vec2 size;        // the flames picture's size in pixels
  float glowSize;   // the glow's radius in millimetres at full heat
  float glow;       // the glow's brightness
  float stepSeconds;
  float zero0, zero1, zero2;
};
layout(std430, set = 0, binding = 0) readonly buffer View { SparkViewBlock view; };
struct Spark {
  vec4 place;
  vec4 motion;
};
layout(std430, set = 0, binding = 1) readonly buffer Sparks { Spark sparks[]; };
layout(location = 0) out vec2 across;      // -1..1 across the streak, 0..1 along it
layout(location = 1) flat out vec2 spark;  // heat, distance from the eye

// A point's place in clip space (up is up: this device flips its viewports) and its distance ahead of the eye.
vec4 project(vec3 p, out float ahead) {
  const vec3 forward = normalize(view.target - view.eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const vec3 d = p - view.eye;
  ahead = max(dot(d, forward), 1e-3);
  return vec4(dot(d, right) / (ahead * view.lens * view.aspect), dot(d, up) / (ahead * view.lens), 0.5, 1.0);
}

void main() {
  const Spark s = sparks[gl_InstanceIndex];
  if (!(s.place.w > 0.0) || s.motion.w <= 0.0) {
    gl_Position = vec4(4.0, 4.0, 0.5, 1.0);
    across = vec2(0.0);
    spark = vec2(0.0);
    return;
  }
  float aheadNow, aheadBefore;
  const vec4 now = project(s.place.xyz, aheadNow);
  const vec4 before = project(s.place.xyz - s.motion.xyz * view.stepSeconds * 4.0, aheadBefore);
  const vec2 pixel = 2.0 / view.size;
  const vec2 nowAt = now.xy / pixel, beforeAt = before.xy / pixel;
  const float radius = max(1.2, view.glowSize * 0.001 * (0.35 + 0.65 * s.motion.w) / (aheadNow * view.lens) / pixel.y);
  const vec2 along = length(nowAt - beforeAt) > 0.5 ? normalize(nowAt - beforeAt) : vec2(1.0, 0.0);
  const vec2 side = vec2(-along.y, along.x) * radius;
  const vec2 corners[6] = vec2[6](vec2(-1, 0), vec2(1, 0), vec2(1, 1), vec2(-1, 0), vec2(1, 1), vec2(-1, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  const vec2 end = mix(beforeAt - along * radius, nowAt + along * radius, corner.y);
  gl_Position = vec4((end + side * corner.x) * pixel, 0.5, 1.0);
  across = corner;
  spark = vec2(s.motion.w, length(s.place.xyz - view.eye));
}
