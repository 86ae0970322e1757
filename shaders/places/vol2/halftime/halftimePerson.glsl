// One person of the crowd in eight quads (fewer where HALFTIME_PERSON_COARSE is defined): a torso of four faces, a head of two, and two arms, seated on the
// tread and facing the pitch. The person rises with the Mexican wave as it passes, sways with the crowd, bobs
// on the beat now and then, and holds the arms up while the cards are raised. The vertex function says which
// person, which quad and which of its corners (each coordinate -1 or 1) it places.
#ifndef HALFTIME_PERSON_GLSL
#define HALFTIME_PERSON_GLSL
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

#ifdef HALFTIME_PERSON_COARSE
// Coarse, where every triangle costs the processor its setting up: the torso's sides, which the crowd's few
// pixels a person hardly show, are left out, and arms hanging at the sides (in the shirt's colour, facing the
// pitch as the torso's front does) are drawn as the front widened to their outer edges rather than as quads.
const float kHangingArms = 0.02;
float torsoHalfWidth(float arms) { return arms < kHangingArms ? 0.32 : 0.22; }
bool coarseLeftOut(int quad, float arms) { return quad == 1 || quad == 2 || (quad >= 6 && arms < kHangingArms); }
#else
float torsoHalfWidth(float arms) { return 0.22; }
#endif

void placePersonCorner(uint number, int quad, vec2 c) {
  const Person person = crowd.people[number];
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
    axisA = side * torsoHalfWidth(arms) * s, axisB = up * 0.3 * s, normal = inward;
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
#ifdef HALFTIME_PERSON_COARSE
  if (coarseLeftOut(quad, arms)) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // past the right edge: never drawn
#endif
}

#endif
