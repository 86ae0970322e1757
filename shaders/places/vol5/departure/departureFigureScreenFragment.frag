#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A working figure's surface, lit like the hall in the small hours: the hanging lamps above, a little light from
// the floor, hidden where the facing guide (texture 1, as the show pass binds it) says the hall stands nearer.
#include "departureFigureSpace.glsl"
#include "departureFigureView.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Block { FigureBlock figure; } block;
layout(set = 0, binding = 97) uniform texture2D facingGuide;

layout(location = 0) in vec3 hallPoint;
layout(location = 1) in vec3 hallNormal;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 eye = block.figure.eye.xyz;
  const float distance = length(hallPoint - eye);
  if (block.figure.picture.z > 0.5) {
    const ivec2 size = textureSize(facingGuide, 0);
    const vec2 across = gl_FragCoord.xy / block.figure.picture.xy;
    const vec4 facing = texelFetch(facingGuide, clamp(ivec2(across * vec2(size)), ivec2(0), size - 1), 0);
    if (exp(facing.w / 4.0) - 1.0 < distance - 0.3) discard;
  }
  colour = vec4(departureFigureLit(block.figure.part.y, hallPoint, hallNormal, eye), 1.0);
}
