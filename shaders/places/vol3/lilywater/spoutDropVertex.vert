#version 460
// One droplet of the pool drawn over the painted pond at full size: a short streak along its flight, finer the
// farther it is. Dead droplets draw nothing.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_FRAME_BINDING 0
#define SPOUT_STATE_BINDING 3
#include "spoutFrame.glsl"
#include "spout.glsl"
struct Droplet {
  vec4 place;
  vec4 motion;
};
layout(std430, set = 0, binding = 2) readonly buffer Pool { Droplet droplets[]; } pool;
layout(location = 0) out vec2 brush;
layout(location = 1) out vec4 paint;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  brush = corners[gl_VertexIndex % 6];
  const Droplet droplet = pool.droplets[gl_InstanceIndex];
  const vec4 clip = spoutClip(droplet.place.xyz, frameAspect());
  if (droplet.motion.w < 0.5 || clip.w < 0.1) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    paint = vec4(0.0);
    return;
  }
  const vec2 screen = vec2(frame.width, frame.height);
  const vec4 ahead = spoutClip(droplet.place.xyz + droplet.motion.xyz * 0.03, frameAspect());
  vec2 streak = (ahead.xy / ahead.w - clip.xy / clip.w) * screen * 0.5;
  const float radius = max(0.9, 0.015 * spoutFocal() * screen.y * 0.5 / clip.w);
  streak = length(streak) < 0.001 ? vec2(radius, 0.0) : streak;
  const vec2 along = normalize(streak);
  const float halfLength = max(radius, 0.5 * length(streak) + radius);
  const vec2 offset = (along * brush.x * halfLength + vec2(-along.y, along.x) * brush.y * radius) / screen * 2.0;
  gl_Position = vec4(clip.xy / clip.w + offset, 0.0, 1.0);
  const float sparkle = unit24(uint(gl_InstanceIndex) * 7919u + uint(droplet.place.w * 30.0));
  paint = vec4(mix(vec3(0.7, 0.8, 0.88), vec3(1.0, 0.98, 0.9), sparkle), 0.18 + 0.3 * sparkle * sparkle);
}
