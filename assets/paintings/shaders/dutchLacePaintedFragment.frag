#version 460
#extension GL_GOOGLE_include_directive : require
// The picture on the lacemaker's wall: a calm sea under a tall cloudy sky, a low shore and a sail or two.
#include "paintingPainted.glsl"

float cloud(vec2 p) {
  float v = 0.0, a = 0.5;
  for (int i = 0; i < 4; ++i) {
    v += a * (0.5 + 0.5 * sin(p.x * 3.1 + sin(p.y * 2.3 + p.x)) * sin(p.y * 2.7 - p.x * 1.3));
    p = mat2(1.6, 1.2, -1.2, 1.6) * p;
    a *= 0.5;
  }
  return v;
}

vec3 paintedCanvas(vec2 at, float aspect, float turn) {
  const vec2 p = vec2(at.x * aspect, at.y);
  const float horizon = 0.64;
  vec3 sky = mix(vec3(0.55, 0.62, 0.68), vec3(0.86, 0.82, 0.7), smoothstep(0.0, horizon, at.y));
  sky = mix(sky, vec3(0.92, 0.9, 0.84), smoothstep(0.45, 0.8, cloud(p * 3.0 + vec2(turn, 0.0))) * 0.8);
  vec3 sea = mix(vec3(0.42, 0.46, 0.44), vec3(0.26, 0.3, 0.3), smoothstep(horizon, 1.0, at.y));
  sea += 0.04 * sin(p.y * 180.0 + sin(p.x * 20.0));
  vec3 c = at.y < horizon ? sky : sea;
  const float shore = horizon - 0.02 - 0.03 * smoothstep(0.0, 0.35 * aspect, p.x) * (1.0 - smoothstep(0.35 * aspect, 0.5 * aspect, p.x));
  if (at.y > shore && at.y < horizon + 0.005 && p.x < 0.5 * aspect) c = vec3(0.3, 0.28, 0.2);
  const vec2 sail = vec2(0.7 * aspect, horizon - 0.01);
  const vec2 d = p - sail;
  if (d.y < 0.0 && d.y > -0.16 && abs(d.x) < 0.05 * (1.0 + d.y / 0.16) + 0.003) c = vec3(0.78, 0.72, 0.6);
  // Old varnish: a warm tone and a darker edge.
  const vec2 edge = min(at, 1.0 - at);
  return c * vec3(1.0, 0.94, 0.8) * (0.7 + 0.3 * smoothstep(0.0, 0.12, min(edge.x, edge.y)));
}

void main() { paintedPass(); }
