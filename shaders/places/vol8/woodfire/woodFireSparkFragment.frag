#version 460
// A spark's glow added over the flames: white-hot at its core when fresh, orange and then a dull red as it cools,
// hidden where the room's surface stands in front of it.
struct SparkViewBlock {
  vec3 eye;
  float lens;
  vec3 target;
  float aspect;
  vec2 size;
  float glowSize;
  float glow;
  float stepSeconds;
  float zero0, zero1, zero2;
};
layout(std430, set = 0, binding = 16) readonly buffer View { SparkViewBlock view; };
layout(set = 0, binding = 96) uniform texture2D roomSecond;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 across;
layout(location = 1) flat in vec2 spark;
layout(location = 0) out vec4 colour;

void main() {
  const float room = textureLod(sampler2D(roomSecond, linearClamp), gl_FragCoord.xy / view.size, 0.0).w;
  if (room < spark.y - 0.01) discard;
  const float heat = spark.x, edge = 1.0 - abs(across.x);
  const float core = edge * edge * smoothstep(0.0, 0.35, across.y);
  const vec3 hue = mix(vec3(0.9, 0.12, 0.02), vec3(1.0, 0.62, 0.22), heat) + vec3(0.4, 0.35, 0.3) * heat * heat * edge;
  colour = vec4(hue * core * view.glow * (0.3 + 1.7 * heat), 0.0);
}
