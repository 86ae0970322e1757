#version 460
// Blue felt with the team's name in white script, read from the stick toward the tip whichever way it goes.
#extension GL_GOOGLE_include_directive : require
#define SNOW_BLOCK_BINDING 16
#include "snow.glsl"
layout(set = 0, binding = 96) uniform texture2D words;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 felt;
layout(location = 1) in vec3 place;
layout(location = 2) flat in float direction;
layout(location = 0) out vec4 colour;

void main() {
  const float width = 1.0 - felt.x;
  const float across = 0.5 + (felt.y - 0.5) / max(width, 1e-3);
  const vec2 at = vec2((felt.x - 0.04) / 0.6, (across - 0.08) / 0.84);
  const vec2 read = vec2(direction > 0.0 ? 1.0 - at.x : at.x, at.y);
  const bool inside = all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0)));
  const float ink = inside ? texture(sampler2D(words, linearClamp), read).r : 0.0;
  const vec3 surface = mix(vec3(0.04, 0.12, 0.50), vec3(0.92), ink);
  colour = vec4(surface * (snowLight(place, vec3(0.0, 0.2, -1.0)) * 3.0 + 0.03), 1.0);
}
