#version 460
// A horse's stroke in paint: red ochre for the body's mass, charcoal for its outline, soaked into the rock (thin
// on the bulges, full in the hollows) and lit as the wall is.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "cave.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Hero {
  vec4 light, colour, glow;
  vec4 picture;
  vec4 segment[96];
  vec4 look[96];
} hero;
layout(set = 0, binding = 96) uniform texture2D wall1;
layout(set = 0, binding = 97) uniform texture2D fireLight;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 across;
layout(location = 1) in vec4 look;
layout(location = 2) in vec2 picture;
layout(location = 0) out vec4 colour;

void main() {
  const float edge = 1.0 - smoothstep(0.55, 1.0, abs(across.x));
  const float ends = smoothstep(0.0, 0.08, across.y) * smoothstep(1.0, 0.92, across.y);
  const vec4 facing = texture(sampler2D(wall1, linearClamp), picture);
  const vec3 traced = hero.glow.y > 0.5 ? max(texture(sampler2D(fireLight, linearClamp), picture).rgb, vec3(0.0))
                                        : vec3(0.0);
  const vec3 ochre = vec3(0.45, 0.12, 0.05), charcoal = vec3(0.035, 0.028, 0.025);
  const vec3 paint = look.z > 0.5 ? mix(charcoal, ochre, clamp(look.w * 1.6, 0.0, 1.0)) : mix(charcoal, ochre, 0.15);
  const float soak = 0.65 + 0.35 * (1.0 - clamp(facing.w, 0.0, 1.0));
  const vec2 wall = pictureWall(picture, hero.picture.x);
  const vec3 lit = paint * caveLight(wall, facing, hero.light, hero.colour, vec4(hero.glow.x, 3.0, 0.0, 0.0), traced);
  const float alpha = edge * ends * soak * (look.z > 0.5 ? 0.8 : 0.9);
  colour = vec4(caveToneMap(lit, hero.colour.w) * alpha, alpha);
}
