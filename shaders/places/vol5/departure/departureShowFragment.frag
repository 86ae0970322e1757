#version 460
// The station hall on screen: its live frame, drawn at half the frame's size, scaled up to the whole screen.
layout(set = 0, binding = 96) uniform texture2D liveFrame;
layout(set = 0, binding = 160) uniform sampler liveLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() { colour = vec4(texture(sampler2D(liveFrame, liveLinear), pictureCoordinate).rgb, 1.0); }
