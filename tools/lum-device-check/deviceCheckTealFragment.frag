#version 450
// A second colour for pipelines made only to be made.

layout(location = 0) out vec4 colour;

void main() {
  colour = vec4(0.0, 0.5, 0.5, 1.0);
}
