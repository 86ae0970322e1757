#version 460
// Six felt pennants carried in a row across the sidewalk, the first at the row's x and the others behind it,
// each a long triangle of 12 by 2 pieces trailing from its stick and rippling more as the treble rises.
#extension GL_GOOGLE_include_directive : require
#include "snow.glsl"
layout(location = 0) out vec2 felt;  // along from the stick (0) to the tip (1), across from the top (0)
layout(location = 1) out vec3 place;
layout(location = 2) flat out float direction;

void main() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                  vec2(0.0, 1.0));
  const vec4 row = snow.rows[29];
  direction = row.y == 0.0 ? 1.0 : row.y;
  const int q = gl_VertexIndex / 6;
  const vec2 corner = corners[gl_VertexIndex % 6];
  const float along = (float(q % 12) + corner.x) / 12.0;
  const float across = (float(q / 12) + corner.y) / 2.0;
  felt = vec2(along, across);
  const float clock = snow.rows[0].y;
  const float i = float(gl_InstanceIndex);
  const float ripple = (0.02 + 0.06 * row.z) * along * sin(along * 9.0 - clock * (6.0 + 8.0 * row.z) + i * 1.7);
  const float stick = row.x - direction * i * 0.95;
  const float bob = 0.03 * sin(clock * 5.0 + i * 2.1);
  place = vec3(stick - direction * along * 0.72, 1.62 + bob + (0.5 - across) * 0.24 * (1.0 - along) + ripple * 0.4,
               3.6 + ripple);
  gl_Position = row.y == 0.0 ? vec4(0.0, 0.0, -1.0, 1.0) : snowProject(place);
}
