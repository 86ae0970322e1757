#version 460
#extension GL_GOOGLE_include_directive : require
// The hall's plate light, mixed into the film as its trace is: kinds 2 to 4 (light along turned lines) are dark,
// as the plate leaves them out; 5 one spherical-harmonic term of one probe; 6 a shadow picture's distance; 7 the
// lamp list: the four hanging lamps, each a point just under its glowing drums, and an end mark.
#include "departureHall.glsl"
#include "plateLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput departureFilm;

float header(int i) { return departurePass.header[i]; }

vec4 probeTerm() {
  const int countY = int(header(31));
  const ivec3 counts = ivec3(int(header(27)), countY, int(header(7)) / max(countY, 1));
  int term;
  vec3 way;
  const vec3 at = plateProbe(vec3(header(24), header(25), header(26)), vec3(header(28), header(29), header(30)),
                             counts, term, way);
  return vec4(hallRadiance(at, way, 2) * plateHarmonic(term, way) * 4.0 * PI, 0.0);
}

vec4 shadowDistance() {
  vec3 origin, way;
  plateShadowLine(vec3(header(24), header(25), header(26)), header(27), vec3(header(28), header(29), header(30)),
                  header(31) > 0.5, origin, way);
  TreeHit hit;
  vec3 normal;
  return vec4(hallMeets(origin, way, hit, normal) ? hit.t : -1.0, 0.0, 0.0, 1.0);
}

vec4 lampListed() {
  const int lamp = int(gl_FragCoord.x);
  if (lamp >= kLamps) return vec4(0.0, 0.0, 0.0, -1.0);
  return vec4(lampCentre(lamp).x, 13.0, lampCentre(lamp).z, 0.0);
}

void main() {
  const int kind = int(header(21));
  tracedSeed(header(1), header(3), uint(kind) * 2654435761u);
  vec4 fresh = vec4(0.0);
  if (kind == 5) fresh = probeTerm();
  else if (kind == 6) fresh = shadowDistance();
  else if (kind == 7) fresh = lampListed();
  colour = mix(subpassLoad(departureFilm), fresh, header(2));
}
