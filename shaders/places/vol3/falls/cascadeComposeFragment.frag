#version 460
// The Falls' picture onto the screen, brought into range with a soft shoulder so the sun and the lamps bloom
// rather than clip.
layout(set = 0, binding = 96) uniform texture2D scene;
layout(set = 0, binding = 160) uniform sampler sceneSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 c = max(texture(sampler2D(scene, sceneSampler), pictureCoordinate).rgb, vec3(0.0));
  colour = vec4(c / (1.0 + 0.35 * c), 1.0);
}
