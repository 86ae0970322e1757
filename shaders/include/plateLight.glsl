// What a traced place's plate light pass asks of every scene alike: the probe a pixel of the probe pass stands
// for and the spherical-harmonic term it gathers, and the line a pixel of a shadow pass looks along (six cube
// faces side by side about a point lamp, or parallel lines over the scene for a far one). The includer defines PI
// and includes tracedStream.glsl.
#ifndef PLATE_LIGHT_GLSL
#define PLATE_LIGHT_GLSL

// The nine terms of the second-order spherical harmonics, at a unit way.
float plateHarmonic(int term, vec3 d) {
  switch (term) {
    case 0: return 0.282095;
    case 1: return 0.488603 * d.y;
    case 2: return 0.488603 * d.z;
    case 3: return 0.488603 * d.x;
    case 4: return 1.092548 * d.x * d.y;
    case 5: return 1.092548 * d.y * d.z;
    case 6: return 0.315392 * (3.0 * d.z * d.z - 1.0);
    case 7: return 1.092548 * d.x * d.z;
    default: return 0.546274 * (d.x * d.x - d.y * d.y);
  }
}

// The probe of this pixel on a grid from `low` to `high` (nine pixels a probe across, one a term; rows count
// y within z), its term, and a way drawn uniformly over the sphere.
vec3 plateProbe(vec3 low, vec3 high, ivec3 counts, out int term, out vec3 way) {
  const ivec2 pixel = ivec2(gl_FragCoord.xy);
  term = pixel.x % 9;
  const ivec3 cell = ivec3(pixel.x / 9, pixel.y % max(counts.y, 1), pixel.y / max(counts.y, 1));
  const float z = tracedRandom() * 2.0 - 1.0, a = 2.0 * PI * tracedRandom(), r = sqrt(max(0.0, 1.0 - z * z));
  way = vec3(r * cos(a), r * sin(a), z);
  return mix(low, high, vec3(cell) / max(vec3(counts) - 1.0, vec3(1.0)));
}

// The line a shadow pass's pixel looks along: from `eye` through one of six cube faces of `side` pixels laid
// side by side (+x -x +y -y +z -z), or, for a far lamp, parallel lines toward -`reach` over a square as wide as
// `reach` is long, centred on `eye`.
void plateShadowLine(vec3 eye, float side, vec3 reach, bool parallel, out vec3 origin, out vec3 way) {
  origin = eye;
  if (parallel) {
    const vec3 toward = -normalize(reach);
    const vec3 up = abs(toward.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);
    const vec3 across = normalize(cross(toward, up)), upward = cross(across, toward);
    const vec2 s = (gl_FragCoord.xy / side) * 2.0 - 1.0;
    origin = eye + (across * s.x - upward * s.y) * length(reach);
    way = -toward;
    return;
  }
  const int face = int(gl_FragCoord.x / side);
  const vec2 st = (vec2(gl_FragCoord.x - float(face) * side, gl_FragCoord.y) / side) * 2.0 - 1.0;
  vec3 faceWay;
  if (face == 0) faceWay = vec3(1.0, -st.y, -st.x);
  else if (face == 1) faceWay = vec3(-1.0, -st.y, st.x);
  else if (face == 2) faceWay = vec3(st.x, 1.0, st.y);
  else if (face == 3) faceWay = vec3(st.x, -1.0, -st.y);
  else if (face == 4) faceWay = vec3(st.x, -st.y, 1.0);
  else faceWay = vec3(-st.x, -st.y, -1.0);
  way = normalize(faceWay);
}

#endif
