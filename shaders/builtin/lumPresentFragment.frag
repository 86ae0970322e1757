#version 460
// The output pass: fits the picture into its area, converts linear Display P3 to sRGB-encoded values.
struct PresentBlock {
  vec4 toScreen[3];  // one row per output channel; the fourth float is not read
  uvec4 picture;     // width, height, stretched with Catmull-Rom, 0
  vec4 area;         // x, y, width, height in screen pixels; width 0 copies texels one to one
};
layout(std430, set = 0, binding = 16) readonly buffer PresentBlocks { PresentBlock block[]; } presentBlock;
layout(set = 0, binding = 96) uniform texture2D presentPicture;
layout(set = 0, binding = 160) uniform sampler presentLinear;

layout(location = 0) out vec4 colour;

vec3 bilinear(vec2 at) { return textureLod(sampler2D(presentPicture, presentLinear), at, 0.0).rgb; }

vec3 catmullRom(vec2 within, vec2 size) {
  vec2 q = within * size;
  vec2 base = floor(q - 0.5);
  vec2 f = q - (base + 0.5);
  vec2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
  vec2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
  vec2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
  vec2 w3 = f * f * (-0.5 + 0.5 * f);
  vec2 w12 = w1 + w2;
  vec2 t0 = (base - 0.5) / size;
  vec2 t12 = (base + 0.5 + w2 / w12) / size;
  vec2 t3 = (base + 2.5) / size;
  vec2 xs[3] = vec2[3](vec2(t0.x, w0.x), vec2(t12.x, w12.x), vec2(t3.x, w3.x));
  vec2 ys[3] = vec2[3](vec2(t0.y, w0.y), vec2(t12.y, w12.y), vec2(t3.y, w3.y));
  vec3 sum = vec3(0.0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) sum += bilinear(vec2(xs[x].x, ys[y].x)) * xs[x].y * ys[y].y;
  }
  return max(sum, vec3(0.0));
}

float encode(float c) {
  if (isnan(c)) c = 0.0;
  c = clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? 12.92 * c : 1.055 * pow(c, 0.41666666) - 0.055;
}

void main() {
  PresentBlock b = presentBlock.block[0];
  vec2 p = gl_FragCoord.xy;
  vec3 picture;
  if (b.area.z > 0.0) {
    vec2 within = (p - b.area.xy) / b.area.zw;
    if (any(lessThan(within, vec2(0.0))) || any(greaterThanEqual(within, vec2(1.0)))) {
      colour = vec4(0.0, 0.0, 0.0, 1.0);
      return;
    }
    picture = b.picture.z != 0u ? catmullRom(within, vec2(b.picture.xy)) : bilinear(within);
  } else {
    uvec2 texel = uvec2(floor(p));
    if (texel.x >= b.picture.x || texel.y >= b.picture.y) {
      colour = vec4(0.0, 0.0, 0.0, 1.0);
      return;
    }
    picture = texelFetch(sampler2D(presentPicture, presentLinear), ivec2(texel), 0).rgb;
  }
  vec3 screen = vec3(dot(b.toScreen[0].xyz, picture), dot(b.toScreen[1].xyz, picture), dot(b.toScreen[2].xyz, picture));
  colour = vec4(encode(screen.r), encode(screen.g), encode(screen.b), 1.0);
}
