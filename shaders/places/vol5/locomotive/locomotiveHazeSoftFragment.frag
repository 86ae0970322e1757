#version 460
// The haze's two pictures smoothed: a small tent of nine samples, each read between four texels, takes out the
// stepping's grain.
layout(set = 0, binding = 96) uniform texture2D hazeSmoke;
layout(set = 0, binding = 97) uniform texture2D hazeBeam;
layout(set = 0, binding = 160) uniform sampler hazeLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 smoke;
layout(location = 1) out vec4 beam;

void main() {
  const vec2 texel = 1.0 / vec2(textureSize(sampler2D(hazeSmoke, hazeLinear), 0));
  smoke = vec4(0.0);
  beam = vec4(0.0);
  float weights = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const float weight = (2.0 - abs(float(x))) * (2.0 - abs(float(y)));
      const vec2 at = pictureCoordinate + vec2(x, y) * texel * 1.5;
      smoke += weight * texture(sampler2D(hazeSmoke, hazeLinear), at);
      beam += weight * texture(sampler2D(hazeBeam, hazeLinear), at);
      weights += weight;
    }
  }
  smoke /= weights;
  beam /= weights;
}
