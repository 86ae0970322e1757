#version 460
#extension GL_GOOGLE_include_directive : require
// The hair's opacity as the lamp sees it, added up in four layers behind the nearest hair: the first layer holds
// what lies within half a unit of it, the next the half unit beyond, and so on; the last keeps all the rest.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
#include "hairLamp.glsl"
layout(set = 0, binding = 96) uniform texture2D lampDepth;
layout(set = 0, binding = 161) uniform sampler hairNearest;
layout(location = 0) in float lampDepthHere;
layout(location = 0) out vec4 colour;

void main() {
  // The atlas may be drawn smaller than its full 1,024 by 768.
  const vec2 atlas = vec2(textureSize(sampler2D(lampDepth, hairNearest), 0));
  const float nearest = textureLod(sampler2D(lampDepth, hairNearest), gl_FragCoord.xy / atlas, 0.0).r;
  const float layer = min(floor(max(lampDepthHere - nearest, 0.0) / kHairLayerDepth), 3.0);
  const float opacity = 0.06;
  colour = vec4(layer == 0.0 ? opacity : 0.0, layer == 1.0 ? opacity : 0.0, layer == 2.0 ? opacity : 0.0,
                layer == 3.0 ? opacity : 0.0);
}
