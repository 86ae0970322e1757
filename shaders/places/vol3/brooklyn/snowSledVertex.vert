#version 460
// A sled of 34 flat pieces in its lane: eight slats of the deck, two runners of ten pieces each curling up at
// the front, four struts and the rope. Turned to the way it slides.
#extension GL_GOOGLE_include_directive : require
#include "snow.glsl"
layout(location = 0) out vec2 piece;  // across the piece, 0 to 1 each way
layout(location = 1) flat out int kind;  // 0 deck, 1 runner, 2 strut, 3 rope
layout(location = 2) out vec3 place;
layout(location = 3) flat out vec2 look;  // parked, fade

// A runner's path along the sled, t from the back (0) to the curl at the front (1).
vec2 runner(float t) {
  const float x = -0.5 + t * 1.0;
  const float curl = smoothstep(0.72, 1.0, t);
  return vec2(x - curl * curl * 0.1, 0.19 * curl * curl);
}

void main() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                  vec2(0.0, 1.0));
  const int sled = gl_InstanceIndex;
  const vec4 at = snow.rows[25 + sled];
  look = snow.rows[27 + sled].xy;
  const int q = gl_VertexIndex / 6;
  piece = corners[gl_VertexIndex % 6];
  vec3 local;
  if (q < 8) {
    kind = 0;
    local = vec3(-0.44 + float(q) * 0.105 + piece.x * 0.085, 0.15, (piece.y - 0.5) * 0.42);
  } else if (q < 28) {
    kind = 1;
    const int r = q - 8;
    const float side = r < 10 ? -0.2 : 0.2;
    const vec2 path = runner((float(r % 10) + piece.x) / 10.0);
    local = vec3(path.x, path.y + piece.y * 0.03, side);
  } else if (q < 32) {
    kind = 2;
    const int s = q - 28;
    local = vec3((s % 2 == 0 ? -0.3 : 0.25) + piece.x * 0.04, 0.02 + piece.y * 0.13, s < 2 ? -0.2 : 0.2);
  } else {
    kind = 3;
    const float along = piece.x;
    local = vec3(0.42 + along * 0.35, 0.16 - 0.1 * sin(3.14159 * along) + piece.y * 0.012,
                 (q == 32 ? -0.18 : 0.18) * (1.0 - along));
  }
  local.x *= at.w == 0.0 ? 1.0 : at.w;
  place = at.xyz + local;
  gl_Position = at.w == 0.0 ? vec4(0.0, 0.0, -1.0, 1.0) : snowProject(place);
}
