#version 460
// Six vertices a rectangle of the picture, the six areas where the cage's things move (the last follows the
// wheel hamster when it dashes). When the block names a region (an upscale), the first six cover it and the rest
// fall outside the picture.
layout(std430, set = 0, binding = 0) readonly buffer Live { float words[148]; } live;
layout(location = 0) out vec2 pictureCoordinate;
layout(location = 1) flat out int quad;

const vec2 kCorners[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                vec2(0.0, 1.0));

vec4 rectAt(int base) { return vec4(live.words[base], live.words[base + 1], live.words[base + 2], live.words[base + 3]); }

void main() {
  quad = gl_VertexIndex / 6;
  const vec4 region = rectAt(140);
  vec4 rect = rectAt(101 + 4 * quad);
  if (region.z > region.x) rect = quad == 0 ? region : vec4(0.0);
  const vec2 corner = kCorners[gl_VertexIndex % 6];
  pictureCoordinate = mix(rect.xy, rect.zw, corner);
  if (rect.z <= rect.x || rect.w <= rect.y) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    return;
  }
  gl_Position = vec4(pictureCoordinate.x * 2.0 - 1.0, 1.0 - pictureCoordinate.y * 2.0, 0.0, 1.0);
}
