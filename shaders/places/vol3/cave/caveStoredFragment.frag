#version 460
// The wall from its stored pictures: the albedo's colour, the fire picture's red as how open the rock is to the
// fire's light, and the facing worked out from the distance map. The pictures are cut to the wall's shape about
// their middle and averaged over `taps` by `taps` samples a pixel, so a large picture shrinks without shimmer.
#extension GL_EXT_control_flow_attributes : require
layout(std430, set = 0, binding = 16) readonly buffer Stored { vec4 crop; } stored;  // offset, share, taps, 0
layout(set = 0, binding = 96) uniform texture2D albedo;
layout(set = 0, binding = 97) uniform texture2D fireLit;
layout(set = 0, binding = 98) uniform texture2D distance;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 wall0;
layout(location = 1) out vec4 wall1;

void main() {
  const vec2 at = vec2(stored.crop.x + pictureCoordinate.x * stored.crop.y, pictureCoordinate.y);
  const int taps = int(clamp(stored.crop.z, 2.0, 8.0));
  const vec2 pixel = fwidth(at);
  vec3 colour = vec3(0.0);
  float open = 0.0;
  [[dont_unroll]] for (int j = 0; j < taps; ++j) {
    [[dont_unroll]] for (int i = 0; i < taps; ++i) {
      const vec2 tap = at + pixel * ((vec2(i, j) + 0.5) / float(taps) - 0.5);
      colour += texture(sampler2D(albedo, linearClamp), tap).rgb;
      open += texture(sampler2D(fireLit, linearClamp), tap).r;
    }
  }
  const float share = 1.0 / float(taps * taps);
  const vec2 texel = 1.0 / vec2(textureSize(sampler2D(distance, linearClamp), 0));
  const float d = texture(sampler2D(distance, linearClamp), at).r;
  const float dx = texture(sampler2D(distance, linearClamp), at + vec2(texel.x, 0.0)).r - d;
  const float dy = texture(sampler2D(distance, linearClamp), at - vec2(0.0, texel.y)).r - d;
  wall0 = vec4(max(colour * share, vec3(0.0)), clamp(open * share, 0.0, 1.0));
  wall1 = vec4(normalize(vec3(dx, dy, 0.02)), 1.0 - d);
}
