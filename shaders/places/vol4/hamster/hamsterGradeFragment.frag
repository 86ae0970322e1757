#version 460
// A baked bedroom layer through the light's tint: warmer for a moment at a new section of the music. The front
// layer keeps its coverage so that the wire and the tray's lip fall over the live things.
layout(std430, set = 0, binding = 16) readonly buffer Tint { vec4 tint; };
layout(set = 0, binding = 96) uniform texture2D layerPicture;
layout(set = 0, binding = 160) uniform sampler layerLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec4 layer = texture(sampler2D(layerPicture, layerLinear), pictureCoordinate);
  colour = vec4(layer.rgb * tint.rgb, layer.a);
}
