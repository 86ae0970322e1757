// The heads' boxes on the picture (16 of 16 bytes, then their count and the blur radius in pixels) and the
// picture softened inside them, where the finest hairs would otherwise shimmer from frame to frame.
layout(std430, set = 0, binding = 17) readonly buffer HairBlur { vec4 boxes[16]; vec4 counts; } blurList;
layout(set = 0, binding = 96) uniform texture2D scene;
layout(set = 0, binding = 160) uniform sampler sceneLinear;

// How much of the softening applies at a picture coordinate: 1 well inside a head's box, fading at its edges.
float hairSoftWeight(vec2 at) {
  float weight = 0.0;
  const int count = int(clamp(blurList.counts.x, 0.0, 16.0));
  for (int i = 0; i < count; ++i) {
    const vec4 box = blurList.boxes[i];
    const float across = 1.0 - smoothstep(0.8, 1.0, abs(at.x - box.x) / max(box.z, 1e-4));
    const float down = smoothstep(box.y - 0.01, box.y + 0.01, at.y) * (1.0 - smoothstep(box.w - 0.01, box.w + 0.01, at.y));
    weight = max(weight, across * down);
  }
  return weight;
}

vec4 hairSoftened(vec2 at) {
  const vec4 sharp = textureLod(sampler2D(scene, sceneLinear), at, 0.0);
  const float weight = hairSoftWeight(at);
  if (weight <= 0.0) return sharp;
  const vec2 step = blurList.counts.y / vec2(textureSize(sampler2D(scene, sceneLinear), 0));
  vec4 soft = sharp * 0.25;
  soft += 0.125 * textureLod(sampler2D(scene, sceneLinear), at + vec2(step.x, 0.0), 0.0);
  soft += 0.125 * textureLod(sampler2D(scene, sceneLinear), at - vec2(step.x, 0.0), 0.0);
  soft += 0.125 * textureLod(sampler2D(scene, sceneLinear), at + vec2(0.0, step.y), 0.0);
  soft += 0.125 * textureLod(sampler2D(scene, sceneLinear), at - vec2(0.0, step.y), 0.0);
  soft += 0.0625 * textureLod(sampler2D(scene, sceneLinear), at + step, 0.0);
  soft += 0.0625 * textureLod(sampler2D(scene, sceneLinear), at - step, 0.0);
  soft += 0.0625 * textureLod(sampler2D(scene, sceneLinear), at + vec2(step.x, -step.y), 0.0);
  soft += 0.0625 * textureLod(sampler2D(scene, sceneLinear), at + vec2(-step.x, step.y), 0.0);
  return mix(sharp, soft, 0.7 * weight);
}
