#version 460
// One person of the crowd in 48 corners: a torso of four faces, a head of two, and two arms, seated on the
// tread and facing the pitch. The person rises with the Mexican wave as it passes, sways with the crowd, bobs
// on the beat now and then, and holds the arms up while the cards are raised.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 0
#include "halftimeScene.glsl"

struct Person {
  vec3 position;
  float size;
  vec2 facing;
  float random0;
  float random1;
};
layout(std430, set = 0, binding = 1) readonly buffer People { Person people[]; } crowd;

layout(location = 0) out vec3 scenePoint;
layout(location = 1) out vec3 sceneNormal;
layout(location = 2) flat out vec3 albedo;

vec3 shirtColour(float r) {
  if (r < 0.38) return vec3(0.6, 0.04, 0.05);
  if (r < 0.56) return vec3(0.8, 0.8, 0.78);
  const vec3 others[6] = vec3[6](vec3(0.05, 0.1, 0.4), vec3(0.1, 0.1, 0.1), vec3(0.75, 0.55, 0.05),
                                 vec3(0.08, 0.35, 0.12), vec3(0.45, 0.2, 0.45), vec3(0.3, 0.5, 0.7));
  return others[int(fract(r * 7.31) * 6.0) % 6];
}

vec3 skinColour(float r) { return mix(vec3(0.95, 0.72, 0.58), vec3(0.3, 0.18, 0.11), r); }

// How far the Mexican wave lifts the person standing at `p`.
float waveLift(vec3 p) {
  if (waveEnvelope() <= 0.0) return 0.0;
  const float angle = atan(p.x, p.z);
  const float front = waveStart() + waveDirection() * waveAngle();
  const float d = mod(angle - front + kPi, 2.0 * kPi) - kPi;
  return waveEnvelope() * exp(-(d * d) / (0.22 * 0.22));
}

void main() {
  const Person person = crowd.people[gl_InstanceIndex];
  const int quad = gl_VertexIndex / 6;
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const vec2 c = corners[gl_VertexIndex % 6];
  const float s = person.size;
  const vec3 inward = -normalize(vec3(person.facing.x, 0.0, person.facing.y));
  const vec3 side = vec3(-inward.z, 0.0, inward.x);
  const vec3 up = vec3(0.0, 1.0, 0.0);

  const float lift = waveLift(person.position);
  const float bob = person.random1 > 0.55 ? 0.04 * pow(1.0 - beatFraction(), 4.0) : 0.0;
  const float swing = sway() * 0.16 * sin(2.0 * kPi * beatPair() + person.random0 * 0.6);
  const vec3 seat = person.position + side * swing + up * (0.45 * lift + bob);
  const float arms = max(lift, 0.75 * smoothstep(0.3, 0.9, cardsRaised()));

  vec3 centre, axisA, axisB, normal;
  vec3 colour = shirtColour(person.random0);
  if (quad == 0) {  // torso, front
    centre = seat + up * 0.66 * s + inward * 0.13 * s;
    axisA = side * 0.22 * s, axisB = up * 0.3 * s, normal = inward;
  } else if (quad == 1 || quad == 2) {  // torso, sides
    const float sign = quad == 1 ? -1.0 : 1.0;
    centre = seat + up * 0.66 * s + side * sign * 0.22 * s;
    axisA = inward * 0.13 * s, axisB = up * 0.3 * s, normal = side * sign;
  } else if (quad == 3) {  // shoulders
    centre = seat + up * 0.96 * s;
    axisA = side * 0.22 * s, axisB = inward * 0.13 * s, normal = up;
  } else if (quad == 4) {  // face
    centre = seat + up * 1.1 * s + inward * 0.1 * s;
    axisA = side * 0.1 * s, axisB = up * 0.12 * s, normal = inward;
    colour = skinColour(person.random1);
  } else if (quad == 5) {  // hair
    centre = seat + up * 1.22 * s;
    axisA = side * 0.1 * s, axisB = inward * 0.1 * s, normal = up;
    colour = mix(vec3(0.05, 0.035, 0.025), vec3(0.45, 0.32, 0.15), fract(person.random1 * 13.7));
  } else {  // arms: along the body, or raised high
    const float sign = quad == 6 ? -1.0 : 1.0;
    const vec3 shoulder = seat + up * 0.93 * s + side * sign * 0.27 * s + inward * 0.1 * s;
    const vec3 reach = normalize(mix(-up + inward * 0.35, up + inward * 0.25, arms));
    centre = shoulder + reach * 0.3 * s;
    axisA = side * 0.05 * s, axisB = reach * 0.3 * s, normal = inward;
    colour = mix(colour, skinColour(person.random1), step(0.5, arms));
  }
  scenePoint = centre + axisA * c.x + axisB * c.y;
  sceneNormal = normal;
  albedo = colour;
  gl_Position = project(scenePoint);
}
