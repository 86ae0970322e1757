#version 460
// Before the hall's first sample exists: the darkened house, a faint warm glow where the stage will be.
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const float glow = exp(-6.0 * dot(pictureCoordinate - vec2(0.55, 0.55), pictureCoordinate - vec2(0.55, 0.55)));
  colour = vec4(vec3(0.012, 0.007, 0.005) * (0.4 + glow), 1.0);
}
