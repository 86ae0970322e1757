#version 460
// The picture in texture slot 0, stretched over the whole target through the linear sampler, unchanged.
layout(set = 0, binding = 96) uniform texture2D compositePicture;
layout(set = 0, binding = 160) uniform sampler compositeLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() { colour = texture(sampler2D(compositePicture, compositeLinear), pictureCoordinate); }
