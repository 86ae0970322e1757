#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A figure's or the pigeon's surface seen in a polished plane: the stencil keeps it to the plane's own pixels;
// here it is kept only behind the mirror (its image lies beyond the point of the plane the pixel shows, map 0)
// and nearer than what the mirrored ray meets of the hall (map 1). Lit as it stands, unmirrored; opaque, so that
// the picture holds colours multiplied by their coverage. How much the polish shows is the frame's to apply.
#define DEPARTURE_FIGURE_LIVE_BINDING 19
#include "departureFigureRecords.glsl"
#include "departureFigureSpace.glsl"
#include "departureMaps.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Frame { DepartureFrameEye shown; } frame;
layout(std430, set = 0, binding = 18) readonly buffer Draw { DepartureFigureDraw part; } draw;
layout(set = 0, binding = 96) uniform texture2D meets;
layout(set = 0, binding = 97) uniform texture2D mirrorMeets;

layout(location = 0) in vec3 hallPoint;
layout(location = 1) in vec3 hallNormal;
layout(location = 0) out vec4 colour;

void main() {
  const ivec2 size = textureSize(meets, 0);
  const ivec2 pixel = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
  const vec4 met = texelFetch(meets, pixel, 0);
  const vec4 mirrored = texelFetch(mirrorMeets, pixel, 0);
  const vec3 eye = frame.shown.eye.xyz;
  const float beyond = length(hallPoint - eye) - departureMapDistance(met);
  if (!departureMapMet(met) || beyond < -0.01) discard;
  if (departureMirrorMet(mirrored) && beyond > departureMirrorDistance(mirrored) + 0.01) discard;
  const int axis = draw.part.axis;
  const vec3 standing = departureMirrored(hallPoint, axis, draw.part.offset);
  const vec3 seenFrom = departureMirrored(eye, axis, draw.part.offset);
  colour = vec4(departureFigureSeen(draw.part, standing, departureMirrored(hallNormal, axis, 0.0), seenFrom), 1.0);
}
