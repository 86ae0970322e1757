#version 460
// The baked preview stretched over the whole wall, so that the cave shows at once while its pieces are baked.
layout(set = 0, binding = 96) uniform texture2D preview0;
layout(set = 0, binding = 97) uniform texture2D preview1;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 wall0;
layout(location = 1) out vec4 wall1;

void main() {
  wall0 = texture(sampler2D(preview0, linearClamp), pictureCoordinate);
  const vec4 facing = texture(sampler2D(preview1, linearClamp), pictureCoordinate);
  wall1 = vec4(normalize(facing.xyz + vec3(0.0, 0.0, 1e-4)), facing.w);
}
