#version 460
// The composed painting laid on the screen at its own shape: the block's second and third floats give the
// picture's width as a share of the screen's and where its left edge falls; the screen beyond its edges is dark.
layout(std430, set = 0, binding = 16) readonly buffer EnlargeBlock {
  vec4 head;  // 1, the picture's width over the screen's, its left edge, 0
} block;
layout(set = 0, binding = 96) uniform texture2D composed;
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float share = max(block.head.y, 1e-4);
  const vec2 at = vec2((pictureCoordinate.x - block.head.z) / share, pictureCoordinate.y);
  const bool inside = at.x >= 0.0 && at.x <= 1.0;
  colour = inside ? vec4(texture(sampler2D(composed, linearSampler), at).rgb, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
