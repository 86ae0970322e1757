#version 450
// The check triangle's one colour: orange, chosen so that no channel is 0 or 1.

layout(location = 0) out vec4 colour;

void main() {
  colour = vec4(1.0, 0.5, 0.25, 1.0);
}
