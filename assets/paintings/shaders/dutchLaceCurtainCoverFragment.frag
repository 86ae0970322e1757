#version 460
// The curtain's depth as the light of its layer's hour sees it; the cover keeps the least.
layout(location = 0) in float depth;
layout(location = 0) out vec4 colour;
void main() { colour = vec4(depth); }
