#version 460
// Adds a splatted caustic triangle's light on the fish's plane, tinted by the sunlight's colour (the
// block's second row).
layout(std430, set = 0, binding = 16) readonly buffer Caustic { vec4 caustic[4]; };
layout(location = 0) in float strength;
layout(location = 0) out vec4 colour;

void main() { colour = vec4((isnan(strength) ? 0.0 : strength) * caustic[1].rgb / 1.78, 1.0); }
