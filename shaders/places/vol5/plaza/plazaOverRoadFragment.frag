#version 460
// The toll plaza composed at the full size: the booths, the gate arms, the railing, the deck's edge and the river
// drawn here sharp, over the road and cars taken from the smaller pictures (the lit road, the lights on it and a
// soft bloom of the lights spread over their neighbours).
#extension GL_GOOGLE_include_directive : require
#include "plazaScene.glsl"
layout(set = 0, binding = 96) uniform texture2D plazaLit;
layout(set = 0, binding = 97) uniform texture2D plazaLights;
layout(set = 0, binding = 160) uniform sampler plazaLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  Seen over;
  if (plazaOverRoad(pictureCoordinate, over)) {
    colour = vec4(plazaFinish(over.colour + over.glow, pictureCoordinate), 1.0);
    return;
  }
  const vec2 texel = 1.0 / vec2(textureSize(sampler2D(plazaLights, plazaLinear), 0));
  vec3 light = texture(sampler2D(plazaLit, plazaLinear), pictureCoordinate).rgb;
  const vec3 lights = texture(sampler2D(plazaLights, plazaLinear), pictureCoordinate).rgb;
  vec3 bloom = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    const vec2 offset = vec2(i & 1, i >> 1) * 2.0 - 1.0;
    bloom += texture(sampler2D(plazaLights, plazaLinear), pictureCoordinate + offset * texel * 1.5).rgb;
  }
  light += lights + bloom * 0.15;
  colour = vec4(plazaFinish(light, pictureCoordinate), 1.0);
}
