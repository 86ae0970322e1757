#version 460
// One corner of a ribbon: its curve point moved sideways by its offset, in units where the picture's height runs
// from −1.25 to 1.25 and its width by the aspect, so the wandering curve fills the picture.
layout(std430, set = 0, binding = 0) readonly buffer SwoopBlock { float words[552]; } swoop;
layout(std430, set = 0, binding = 1) readonly buffer Ribbons { float values[]; } ribbons;
layout(location = 0) out vec4 glow;  // colour, alpha
layout(location = 1) out float across;

const float kScale = 0.8;

void main() {
  const int at = gl_VertexIndex * 9;
  const vec2 point = vec2(ribbons.values[at], ribbons.values[at + 1]) +
                     vec2(ribbons.values[at + 2], ribbons.values[at + 3]);
  const float aspect = max(swoop.words[6], 1e-3);
  gl_Position = vec4(point.x * kScale / aspect, point.y * kScale, 0.0, 1.0);
  glow = vec4(ribbons.values[at + 5], ribbons.values[at + 6], ribbons.values[at + 7], ribbons.values[at + 8]);
  across = ribbons.values[at + 4];
}
