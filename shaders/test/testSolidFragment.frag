#version 460
// One colour everywhere; the red channel can be specialised.
layout(constant_id = 7) const float testRed = 1.0;
layout(location = 0) out vec4 colour;
void main() { colour = vec4(testRed, 0.5, 0.25, 1.0); }
