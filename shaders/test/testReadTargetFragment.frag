#version 460
// Reads colour target 1 in place.
layout(input_attachment_index = 1, set = 0, binding = 177) uniform subpassInput testBelow;
layout(location = 0) out vec4 first;
layout(location = 1) out vec4 second;
void main() {
  first = subpassLoad(testBelow);
  second = vec4(1.0);
}
