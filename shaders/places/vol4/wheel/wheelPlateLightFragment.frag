#version 460
#extension GL_GOOGLE_include_directive : require
// The potter's studio's plate light, mixed into the film as its trace is: kinds 2 to 4 (light along turned lines) are
// dark, as the plate leaves glass out; 5 one spherical-harmonic term of one probe; 6 a shadow picture's
// distance; 7 the lamp list: the pendant lamp and an end mark.
#include "wheelLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput wheelFilm;

float shTerm(int k, vec3 d) {
  if (k == 0) return 0.282095;
  if (k == 1) return 0.488603 * d.y;
  if (k == 2) return 0.488603 * d.z;
  if (k == 3) return 0.488603 * d.x;
  if (k == 4) return 1.092548 * d.x * d.y;
  if (k == 5) return 1.092548 * d.y * d.z;
  if (k == 6) return 0.315392 * (3.0 * d.z * d.z - 1.0);
  if (k == 7) return 1.092548 * d.x * d.z;
  return 0.546274 * (d.x * d.x - d.y * d.y);
}

vec4 probeTerm() {
  const vec3 low = vec3(wheelPass.header[24], wheelPass.header[25], wheelPass.header[26]);
  const vec3 high = vec3(wheelPass.header[28], wheelPass.header[29], wheelPass.header[30]);
  const int countX = int(wheelPass.header[27]), countY = int(wheelPass.header[31]);
  const int countZ = int(wheelPass.header[7]) / max(countY, 1);
  const ivec2 pixel = ivec2(gl_FragCoord.xy);
  const ivec3 cell = ivec3(pixel.x / 9, pixel.y % countY, pixel.y / countY);
  const vec3 along = vec3(cell) / max(vec3(countX, countY, countZ) - 1.0, vec3(1.0));
  const vec3 at = mix(low, high, along);
  const float z = tracedRandom() * 2.0 - 1.0, a = 2.0 * PI * tracedRandom();
  const vec3 way = vec3(sqrt(1.0 - z * z) * cos(a), sqrt(1.0 - z * z) * sin(a), z);
  return vec4(wheelRadiance(at, way, 2) * shTerm(pixel.x % 9, way) * 4.0 * PI, 0.0);
}

// The way of a cube face's pixel (faces +x -x +y -y +z -z side by side), or of a far map's line.
vec4 shadowDistance() {
  const vec3 eye = vec3(wheelPass.header[24], wheelPass.header[25], wheelPass.header[26]);
  const float side = wheelPass.header[27];
  const vec3 reach = vec3(wheelPass.header[28], wheelPass.header[29], wheelPass.header[30]);
  const bool parallel = wheelPass.header[31] > 0.5;
  vec3 origin = eye, way;
  if (parallel) {
    const vec3 w = -normalize(reach), h = vec3(length(reach));
    const vec3 up = abs(w.y) < 0.99 ? vec3(0, 1, 0) : vec3(0, 0, 1);
    const vec3 r = normalize(cross(w, up)), u = cross(r, w);
    const vec2 s = (gl_FragCoord.xy / side) * 2.0 - 1.0;
    origin = eye + r * s.x * h.x - u * s.y * h.x;
    way = -w;
  } else {
    const int face = int(gl_FragCoord.x / side);
    const vec2 st = (vec2(gl_FragCoord.x - float(face) * side, gl_FragCoord.y) / side) * 2.0 - 1.0;
    const vec3 ways[6] = vec3[6](vec3(1.0, -st.y, -st.x), vec3(-1.0, -st.y, st.x), vec3(st.x, 1.0, st.y),
                                 vec3(st.x, -1.0, -st.y), vec3(st.x, -st.y, 1.0), vec3(-st.x, -st.y, -1.0));
    way = normalize(ways[face]);
  }
  const Hit hit = wheelTrace(origin, way);
  return vec4(hit.t < kNoHit ? hit.t : -1.0, 0.0, 0.0, 1.0);
}

void main() {
  const int kind = int(wheelPass.header[21]);
  wheelSeed(uint(kind) * 2654435761u);
  vec4 fresh = vec4(0.0);
  if (kind == 5) fresh = probeTerm();
  else if (kind == 6) fresh = shadowDistance();
  else if (kind == 7) {
    const int lamp = int(gl_FragCoord.x);
    fresh = lamp == 0 ? vec4(kLamp, 0.0) : vec4(0.0, 0.0, 0.0, -1.0);
  }
  colour = mix(subpassLoad(wheelFilm), fresh, wheelPass.header[2]);
}
