#version 460
// The hearth's colour table, 256 across: the first row is the flame's colour by how hot it burns, deep red
// through orange and yellow to a near white at its hottest, its brightness rising with the heat; the second is
// the embers' glow by heat, from a dull red to a bright orange.
layout(local_size_x = 64, local_size_y = 2, local_size_z = 1) in;
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D table;

vec3 flameColour(float s) {
  const vec3 hue = vec3(1.0, 0.18 + 0.62 * smoothstep(0.12, 0.85, s), 0.03 + 0.55 * smoothstep(0.6, 1.0, s));
  return hue * (0.08 + 3.2 * s * s);
}

vec3 emberColour(float s) {
  const vec3 hue = vec3(1.0, 0.16 + 0.42 * s, 0.03 + 0.12 * s * s);
  return hue * s * s * 1.6;
}

void main() {
  const ivec2 c = ivec2(gl_GlobalInvocationID.xy);
  if (c.x >= 256 || c.y >= 2) return;
  const float s = (float(c.x) + 0.5) / 256.0;
  imageStore(table, c, vec4(c.y == 0 ? flameColour(s) : emberColour(s), 1.0));
}
