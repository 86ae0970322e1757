#version 460
// The live things drawn smaller, stretched back over the region where they move; the layer holds colour already
// weighted by coverage, as the blending expects.
layout(set = 0, binding = 96) uniform texture2D livePicture;
layout(set = 0, binding = 160) uniform sampler liveLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 1) flat in int quad;
layout(location = 0) out vec4 colour;

void main() { colour = texture(sampler2D(livePicture, liveLinear), pictureCoordinate); }
