#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The still hall's depth under the figures: how far each pixel's ray from the eye meets the hall (map 0), turned
// into the depth the figures are drawn with, a centimetre further so that a tool's foot on the floor still shows.
// Where the ray meets nothing, the far end.
#include "departureEye.glsl"
#include "departureFigureRecords.glsl"
#include "departureFigureSpace.glsl"
#include "departureMaps.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Frame { DepartureFrameEye shown; } frame;
layout(set = 0, binding = 96) uniform texture2D meets;

layout(location = 0) out vec4 colour;

void main() {
  const ivec2 size = textureSize(meets, 0);
  const vec4 met = texelFetch(meets, clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1), 0);
  colour = vec4(0.0);
  if (!departureMapMet(met)) {
    gl_FragDepth = 1.0;
    return;
  }
  const vec3 eye = frame.shown.eye.xyz, lookAt = frame.shown.lookAt.xyz;
  const vec3 way = departureWayThrough(eye, lookAt, frame.shown.lookAt.w, frame.shown.aspect,
                                       gl_FragCoord.xy / vec2(size));
  const float depth = (departureMapDistance(met) + 0.01) * dot(way, normalize(lookAt - eye));
  gl_FragDepth = clamp(departureFigureDepth(max(depth, kFigureNear)), 0.0, 1.0);
}
