#version 460
// Forty dust motes, a small square each around its place in the picture, sized by how far it is out of focus.
layout(std430, set = 0, binding = 0) readonly buffer Dust { vec4 header[2]; vec4 motes[40]; } dust;
layout(location = 0) out vec2 inMote;
layout(location = 1) flat out float brightness;

const vec2 kCorners[6] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0),
                                vec2(-1.0, 1.0));

void main() {
  const vec4 mote = dust.motes[gl_VertexIndex / 6];
  const vec2 corner = kCorners[gl_VertexIndex % 6];
  const float aspect = max(dust.header[0].x, 1e-3);
  inMote = corner;
  brightness = mote.w;
  const vec2 at = mote.xy + corner * vec2(mote.z / aspect, mote.z) * 1.5;
  gl_Position = vec4(at.x * 2.0 - 1.0, 1.0 - at.y * 2.0, 0.0, 1.0);
}
