#version 460
// The echo's deposit in copy mode: the new picture, as it stands.
layout(set = 0, binding = 96) uniform texture2D scene;
layout(set = 0, binding = 160) uniform sampler sceneLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(texture(sampler2D(scene, sceneLinear), pictureCoordinate).rgb, 1.0); }
