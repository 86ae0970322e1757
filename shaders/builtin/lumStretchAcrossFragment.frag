#version 460
// The stretch's first pass: a picture drawn smaller than asked, filtered across with Catmull-Rom to the width
// of its area on the screen, one row for each of the picture's rows. Each area draws into a band of its own,
// `picture.w` rows down; the output pass then filters the band down to the area's height.
struct PresentBlock {
  vec4 toScreen[3];  // not read here
  uvec4 picture;     // width, height, 1, the band's first row
  vec4 area;         // x, y, width, height in screen pixels
};
layout(std430, set = 0, binding = 16) readonly buffer PresentBlocks { PresentBlock block[]; } presentBlock;
layout(set = 0, binding = 96) uniform texture2D presentPicture;
layout(set = 0, binding = 160) uniform sampler presentLinear;

layout(location = 0) out vec4 colour;

vec3 texel(int x, int y, int last) {
  return texelFetch(sampler2D(presentPicture, presentLinear), ivec2(clamp(x, 0, last), y), 0).rgb;
}

void main() {
  PresentBlock b = presentBlock.block[0];
  const float size = float(b.picture.x);
  const float q = (gl_FragCoord.x - b.area.x) / b.area.z * size;
  const float base = floor(q - 0.5);
  const float f = q - (base + 0.5);
  const float w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
  const float w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
  const float w2 = f * (0.5 + f * (2.0 - 1.5 * f));
  const float w3 = f * f * (-0.5 + 0.5 * f);
  const int x = int(base);
  const int y = int(gl_FragCoord.y) - int(b.picture.w);
  const int last = int(b.picture.x) - 1;
  const vec3 sum = texel(x - 1, y, last) * w0 + texel(x, y, last) * w1 + texel(x + 1, y, last) * w2 +
                   texel(x + 2, y, last) * w3;
  colour = vec4(sum, 1.0);
}
