#version 460
// A painting's live things, drawn on a smaller picture, laid over the whole picture: sampled smoothly so that
// their edges stay soft rather than blocky, and blended by their own cover.
layout(set = 0, binding = 96) uniform texture2D liveDraws;
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = texture(sampler2D(liveDraws, linearSampler), pictureCoordinate); }
