#version 460
// The nearest hair to the lamp: only its depth matters; the colour is not kept.
layout(location = 0) in float lampDepthHere;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(lampDepthHere); }
