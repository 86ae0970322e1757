#version 460
// The banner's linen with the cheese's name set across it in dark red, a hem along each edge.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 16) readonly buffer Cloth {
  vec4 head;
  vec4 points[144];
} cloth;
layout(set = 0, binding = 96) uniform texture2D label;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 cell;
layout(location = 1) in float light;
layout(location = 0) out vec4 colour;

void main() {
  const float bannerAspect = 50.0 / 8.0;
  const float fit = min(0.78, 0.9 * bannerAspect / max(cloth.head.y, 0.1));
  const vec2 text = vec2((cell.x - 0.5) * bannerAspect / (cloth.head.y * fit) + 0.5, (cell.y - 0.5) / fit + 0.5);
  float ink = 0.0;
  if (all(greaterThanEqual(text, vec2(0.0))) && all(lessThanEqual(text, vec2(1.0)))) {
    ink = texture(sampler2D(label, linearClamp), text).r;
  }
  const float hem = smoothstep(0.05, 0.03, min(cell.y, 1.0 - cell.y)) + smoothstep(0.012, 0.006, min(cell.x, 1.0 - cell.x));
  const float weave = 0.95 + 0.05 * sin(cell.x * 900.0) * sin(cell.y * 160.0);
  vec3 linen = mix(vec3(0.95, 0.9, 0.78), vec3(0.7, 0.12, 0.1), clamp(hem, 0.0, 1.0)) * weave;
  colour = vec4(mix(linen, vec3(0.55, 0.06, 0.06), ink) * light * vec3(1.0, 0.93, 0.85), 1.0);
}
