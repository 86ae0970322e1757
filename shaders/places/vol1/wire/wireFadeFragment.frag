#version 460
// The echo's fade: last frame's trail darkened a little, so that old ranges sink into dusk rather than piling up.
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(0.0, 0.0, 0.0, 0.07); }
