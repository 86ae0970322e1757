#version 460
// The donkey: a grey-brown body on four thin legs that step with its gait, a long neck and head that turn to
// look, tall ears that twitch, a tail that wiggles, a pale muzzle and belly; rim-lit by the low sun.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 gait;
layout(location = 2) in vec4 gesture;
layout(location = 0) out vec4 colour;

float ellipse(vec2 p, vec2 centre, vec2 radius) { return length((p - centre) / radius) - 1.0; }

float segment(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}

void main() {
  if (gait.x == 0.0) discard;
  const vec2 p = vec2(corner.x * gait.x, corner.y);
  const float look = gesture.x, ears = gesture.y, wiggle = gesture.z, shake = gesture.w;
  float shape = ellipse(p, vec2(-0.05, 0.05), vec2(0.5, 0.24));
  const vec2 neckTop = vec2(0.55 + 0.05 * look, 0.5 - 0.1 * abs(look)) + vec2(0.04 * sin(shake * 20.0), 0.0);
  shape = min(shape, segment(p, vec2(0.35, 0.1), neckTop, 0.11));
  const vec2 muzzle = neckTop + vec2(0.22 * (1.0 - 0.6 * abs(look)), -0.14);
  shape = min(shape, segment(p, neckTop, muzzle, 0.09));
  for (int side = 0; side < 2; ++side) {
    const float lean = (side == 0 ? 0.15 : -0.05) + 0.15 * ears;
    shape = min(shape, segment(p, neckTop, neckTop + vec2(-0.08 + lean, 0.3), 0.035));
  }
  const float swing = (1.0 - clamp(gait.z, 0.0, 1.0)) * 0.13;
  for (int leg = 0; leg < 4; ++leg) {
    const float hip = leg < 2 ? 0.3 : -0.35;
    const float phase = gait.y + (leg % 2 == 0 ? 0.0 : 3.14159) + (leg < 2 ? 1.57 : 0.0);
    shape = min(shape, segment(p, vec2(hip, -0.05), vec2(hip + swing * sin(phase), -0.97), 0.045));
  }
  shape = min(shape, segment(p, vec2(-0.53, 0.12), vec2(-0.62 + 0.08 * sin(wiggle * 6.0 + gait.w * 3.0), -0.35), 0.025));
  if (shape > 0.0) discard;
  const float pale = max(1.0 - length(p - muzzle) / 0.12, 0.0) + smoothstep(-0.05, -0.18, p.y) * step(abs(p.x + 0.05), 0.4);
  vec3 coat = mix(vec3(0.38, 0.33, 0.3), vec3(0.78, 0.74, 0.68), clamp(pale, 0.0, 1.0));
  coat = mix(coat, vec3(1.0, 0.62, 0.35), smoothstep(-0.03, 0.0, shape) * 0.6);
  colour = vec4(coat * 0.8, 1.0);
}
