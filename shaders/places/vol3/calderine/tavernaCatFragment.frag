#version 460
// The cat in silhouette against the dusk: a dark tabby with a warm rim where the low sun catches it; legs that
// stride when it runs, a tail that curls up, and a bowed head while it grooms.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 pose;
layout(location = 2) in float grooming;
layout(location = 0) out vec4 colour;

float ellipse(vec2 p, vec2 centre, vec2 radius) { return length((p - centre) / radius) - 1.0; }

void main() {
  if (pose.x == 0.0) discard;
  const vec2 p = vec2(corner.x * pose.x, corner.y);
  const float crouch = pose.w;
  float shape = ellipse(p, vec2(-0.05, -0.05 * crouch), vec2(0.55, 0.3 * crouch));
  const vec2 head = grooming > 0.5 ? vec2(0.45, -0.05) : vec2(0.6, 0.3 * crouch);
  shape = min(shape, ellipse(p, head, vec2(0.22, 0.2)));
  // Ears.
  const vec2 e = p - head - vec2(0.0, 0.16);
  if (abs(e.x) > 0.04 && abs(e.x) < 0.18 && e.y > 0.0 && e.y < 0.18 - abs(abs(e.x) - 0.11) * 1.6) shape = -1.0;
  // The tail, a curve rising from the rump.
  const float tail = abs(p.y - (-0.05 + 1.6 * (p.x + 0.55) * (p.x + 0.55) + 0.25 * (p.x + 0.55))) - 0.05;
  if (p.x < -0.5 && p.x > -0.95 && p.y < 0.7) shape = min(shape, tail * 3.0);
  // Four legs, swinging when it runs.
  const float swing = pose.z > 0.5 ? 0.12 * sin(pose.y) : 0.0;
  for (int leg = 0; leg < 4; ++leg) {
    const float x = (leg < 2 ? 0.35 : -0.35) + (leg % 2 == 0 ? swing : -swing) + (leg % 2 == 0 ? 0.06 : -0.06);
    if (abs(p.x - x) < 0.055 && p.y < -0.1 * crouch && p.y > -0.95) shape = -1.0;
  }
  if (shape > 0.0) discard;
  const float rim = smoothstep(-0.25, 0.0, shape) * (0.5 + 0.5 * p.x * pose.x);
  const vec3 fur = mix(vec3(0.09, 0.07, 0.08), vec3(0.95, 0.55, 0.25), rim * 0.8);
  colour = vec4(fur, 1.0);
}
