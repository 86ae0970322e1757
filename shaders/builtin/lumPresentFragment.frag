#version 460
// The output pass: fits the picture into its area, converts linear Display P3 to sRGB-encoded values. A picture
// stretched with Catmull-Rom comes here already filtered across (lumStretchAcrossFragment) and is filtered down.
struct PresentBlock {
  vec4 toScreen[3];  // one row per output channel; the fourth float is not read
  uvec4 picture;     // width, height, stretched with Catmull-Rom, the band's first row when stretched
  vec4 area;         // x, y, width, height in screen pixels; width 0 copies texels one to one
};
layout(std430, set = 0, binding = 16) readonly buffer PresentBlocks { PresentBlock block[]; } presentBlock;
layout(set = 0, binding = 96) uniform texture2D presentPicture;
layout(set = 0, binding = 160) uniform sampler presentLinear;

layout(location = 0) out vec4 colour;

vec3 bilinear(vec2 at) { return textureLod(sampler2D(presentPicture, presentLinear), at, 0.0).rgb; }

// The stretch's second pass: the area's band, already filtered across, filtered down with Catmull-Rom; the
// texture in slot 0 is then the band target, the picture's rows `picture.w` rows down in it.
vec3 catmullRomDown(float within, uint height, uint bandTop) {
  const float q = within * float(height);
  const float base = floor(q - 0.5);
  const float f = q - (base + 0.5);
  const float w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
  const float w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
  const float w2 = f * (0.5 + f * (2.0 - 1.5 * f));
  const float w3 = f * f * (-0.5 + 0.5 * f);
  const int x = int(gl_FragCoord.x);
  const int y = int(base);
  const int last = int(height) - 1;
  const int top = int(bandTop);
  vec3 sum = texelFetch(sampler2D(presentPicture, presentLinear), ivec2(x, top + clamp(y - 1, 0, last)), 0).rgb * w0;
  sum += texelFetch(sampler2D(presentPicture, presentLinear), ivec2(x, top + clamp(y, 0, last)), 0).rgb * w1;
  sum += texelFetch(sampler2D(presentPicture, presentLinear), ivec2(x, top + clamp(y + 1, 0, last)), 0).rgb * w2;
  sum += texelFetch(sampler2D(presentPicture, presentLinear), ivec2(x, top + clamp(y + 2, 0, last)), 0).rgb * w3;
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
    picture = b.picture.z != 0u ? catmullRomDown(within.y, b.picture.y, b.picture.w) : bilinear(within);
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
