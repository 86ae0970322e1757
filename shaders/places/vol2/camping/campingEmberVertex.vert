#version 460
// One instance an ember of the pool, four vertices of a strip: a thin quad from where the ember is back along
// its path over the streak's time, at least a pixel wide, fading at its tail. Dead embers fold to nothing.
#extension GL_GOOGLE_include_directive : require
#define CAMPING_VIEW_BINDING 0
#include "campingView.glsl"
#include "campingEmber.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Pool { Ember embers[]; } pool;
layout(std430, set = 0, binding = 2) readonly buffer Seconds { float seconds; };
layout(std430, set = 0, binding = 3) readonly buffer Streak { float streak; };
layout(location = 0) out vec3 colour;
layout(location = 1) out vec2 along;

void main() {
  const Ember e = pool.embers[gl_InstanceIndex];
  gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
  colour = vec3(0.0);
  along = vec2(0.0);
  if (e.alive <= 0.0) return;
  const CameraBasis b = cameraBasis();
  const vec3 head = toPixels(b, e.position);
  const vec3 tail = toPixels(b, e.position - e.velocity * seconds * streak);
  if (head.z < 0.05 || tail.z < 0.05) return;
  const float pixelsPerMetre = float(view.sizeFrame.y) / (2.0 * b.tanHalf * head.z);
  const float halfWidth = max(0.5 * view.pixelScale, 0.5 * e.size * pixelsPerMetre);
  vec2 direction = head.xy - tail.xy;
  const float span = max(length(direction), 1e-3);
  direction /= span;
  const vec2 side = vec2(-direction.y, direction.x);
  const bool atHead = (gl_VertexIndex & 2) != 0;
  const float across = (gl_VertexIndex & 1) != 0 ? 1.0 : -1.0;
  const vec2 end = atHead ? head.xy + direction * halfWidth : tail.xy - direction * halfWidth;
  const vec2 pixel = end + side * (across * halfWidth);
  const vec2 size = vec2(view.sizeFrame.xy);
  gl_Position = vec4(2.0 * pixel.x / size.x - 1.0, 1.0 - 2.0 * pixel.y / size.y, 0.5, 1.0);
  // A streak longer than its width spreads the same light over more pixels.
  const float spread = 2.0 * halfWidth / (span + 2.0 * halfWidth);
  const float twinkle = 0.75 + 0.25 * sin(6.2832 * (e.phase * 7.0 + 3.0 * e.age));
  colour = emberColour(e.glow) * twinkle * spread * smoothstep(0.0, 0.4, e.life);
  along = vec2(atHead ? 1.0 : 0.0, across);
}
