#version 460
// The dark of the cinema behind everything: nearly black, a little warmer and lighter towards the screen.
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float towardsScreen = 1.0 - abs(pictureCoordinate.y - 0.35) * 1.4;
  colour = vec4(vec3(0.004, 0.0035, 0.003) * (0.6 + 0.8 * max(towardsScreen, 0.0)), 1.0);
}
