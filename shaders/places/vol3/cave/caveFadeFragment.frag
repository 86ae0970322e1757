#version 460
// The older paint carried into the newer target, fainter by the given share.
layout(std430, set = 0, binding = 16) readonly buffer Fade { vec4 keep; } fade;
layout(set = 0, binding = 96) uniform texture2D previous;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 paint;

void main() { paint = texture(sampler2D(previous, linearClamp), pictureCoordinate) * fade.keep.x; }
