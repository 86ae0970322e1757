#version 460
// The last frame traced whole, stretched over the screen.
layout(set = 0, binding = 96) uniform texture2D framePicture;
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(texture(sampler2D(framePicture, linearSampler), pictureCoordinate).rgb, 1.0); }
