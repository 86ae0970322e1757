#version 460
// A painted wooden bead: an ellipsoid along its wire (round, flat wheel, long barrel or striped ball by its
// shape and sizes), with a hole where the wire runs through, spun as it rolls; the lead wire's beads glow.
#extension GL_GOOGLE_include_directive : require
#define LUM_BEADMAZE_BINDING 16
#include "beadmazeScene.glsl"

layout(location = 0) in vec3 cardPoint;
layout(location = 1) flat in int bead;
layout(location = 0) out vec4 colour;

void main() {
  const int record = 40 + 16 * bead;
  const vec3 centre = word3(record);
  const float across = max(word(record + 3), 1e-4);
  const vec3 t = word3(record + 4);
  const float along = max(word(record + 7), 1e-4);
  const vec3 n = word3(record + 8);
  const float lead = word(record + 11);
  const int paint = int(word(record + 12) + 0.5);
  const int second = int(word(record + 13) + 0.5);
  const int shape = int(word(record + 14) + 0.5);
  const vec3 b = cross(t, n);

  const vec3 eye = eyePoint();
  const vec3 ray = normalize(cardPoint - eye);
  const vec3 scale = vec3(1.0 / along, 1.0 / across, 1.0 / across);
  const vec3 o = vec3(dot(eye - centre, t), dot(eye - centre, n), dot(eye - centre, b)) * scale;
  const vec3 d = vec3(dot(ray, t), dot(ray, n), dot(ray, b)) * scale;
  const float qa = dot(d, d), qb = dot(o, d), qc = dot(o, o) - 1.0;
  const float disc = qb * qb - qa * qc;
  if (disc < 0.0) discard;
  const float hit = (-qb - sqrt(disc)) / qa;
  const vec3 local = o + d * hit;  // on the unit sphere: x along the wire, y and z across
  const vec3 p = eye + ray * hit;
  const vec3 normal = normalize(t * local.x / along + n * local.y / across + b * local.z / across);

  // The wire's hole at both ends of the bead, and the bead's painted pattern turning with its spin.
  const float acrossLength = length(local.yz);
  if (acrossLength < 0.2 && abs(local.x) > 0.9) {
    colour = vec4(vec3(0.08, 0.05, 0.03), 1.0);
    gl_FragDepth = depthOf(p);
    return;
  }
  const float turn = atan(local.z, local.y);
  float pattern = 0.0;
  if (shape == 1) pattern = step(0.5, fract(local.x * 2.0 + 0.5)) * 0.6;  // grooved wheel
  if (shape == 2) pattern = 1.0 - smoothstep(0.16, 0.2, length(vec2(fract(turn * 0.955) - 0.5, local.x * 0.8)));
  if (shape == 3) pattern = step(0.0, sin(turn * 3.0));  // striped ball in two shades of its colour
  vec3 albedo = paintColour(paint);
  const vec3 other = shape == 3 ? albedo * 0.55 + 0.1 : paintColour(second);
  albedo = mix(albedo, other, pattern);
  vec3 c = shade(albedo, normal, -ray, 1.1);
  c += albedo * lead * (0.45 + 0.35 * pow(1.0 - max(dot(normal, -ray), 0.0), 2.0));
  colour = vec4(c, 1.0);
  gl_FragDepth = depthOf(p);
}
