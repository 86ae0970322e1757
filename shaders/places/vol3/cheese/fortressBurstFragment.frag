#version 460
// The burst's spiky balloon in the style's second colour with a dark edge, and the word in its first colour
// with a dark outline.
layout(std430, set = 0, binding = 16) readonly buffer Burst {
  vec4 placement;
  vec4 first;
  vec4 second;
  vec4 picture;
} burst;
layout(set = 0, binding = 96) uniform texture2D word;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 local;
layout(location = 0) out vec4 colour;

void main() {
  const float angle = atan(local.y, local.x * 1.6);
  const float spikes = 0.86 + 0.14 * abs(sin(angle * 7.0)) + 0.04 * sin(angle * 3.0);
  const float edge = length(local) / spikes;
  if (edge > 1.0) discard;
  const float fade = 1.0 - smoothstep(1.8, 2.2, burst.second.w);
  const float inner = 1.0 + 0.35 / max(burst.first.w * 1.35, 0.1);
  const vec2 text = vec2(local.x * inner * 0.5 + 0.5, 0.5 - local.y * 0.5 * 1.05 / 0.5 * 0.5);
  float ink = 0.0, outline = 0.0;
  if (all(greaterThanEqual(text, vec2(0.0))) && all(lessThanEqual(text, vec2(1.0)))) {
    ink = texture(sampler2D(word, linearClamp), text).r;
    const vec2 step = vec2(0.006, 0.02);
    outline = max(max(texture(sampler2D(word, linearClamp), text + vec2(step.x, 0.0)).r,
                      texture(sampler2D(word, linearClamp), text - vec2(step.x, 0.0)).r),
                  max(texture(sampler2D(word, linearClamp), text + vec2(0.0, step.y)).r,
                      texture(sampler2D(word, linearClamp), text - vec2(0.0, step.y)).r));
  }
  vec3 paint = mix(burst.second.rgb, vec3(0.08, 0.05, 0.05), smoothstep(0.9, 0.95, edge));
  paint = mix(paint, vec3(0.08, 0.05, 0.05), outline);
  paint = mix(paint, burst.first.rgb, ink);
  // Blending takes premultiplied colour.
  colour = vec4(paint * fade, fade);
}
