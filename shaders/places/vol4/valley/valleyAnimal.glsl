// Sheep and sheepdogs, each a small figure standing on the land and facing the viewer: a woolly body in profile
// as it turns, a dark face raised when it looks up, legs stepping with its walk; dogs black with a white chest,
// low when they sit. The close ones (the home flock and its dogs) get their wool's texture and a shadow.
struct Animal {
  vec2 at;
  float heading, pose, walk, speed, id, dog;
};

#if VALLEY_VERTEX
layout(std430, set = 0, binding = 2) readonly buffer ValleyHerd { vec4 rows[]; } herd;

Animal animalOf(int k) {
  const vec4 a = herd.rows[2 * k], b = herd.rows[2 * k + 1];
  return Animal(a.xy, a.z, a.w, b.x, b.y, b.z, b.w);
}

vec2 animalHalfSize(Animal a) { return a.dog > 0.5 ? vec2(1.0, 1.0) : vec2(1.1, 1.3); }
#endif

// The figure at a point of its quad (x across, y up from the feet, in valley units): rgb and coverage in a;
// `shadow` gives the patch of shade on the ground instead.
vec4 animalFigure(vec2 q, float heading, float pose, float walk, float dog, float id, bool shadow) {
  const float side = cos(heading);
  const float facing = sign(side + 0.0001);
  if (shadow) {
    const vec2 s = (q - vec2(0.25, -0.05)) / vec2(0.55 + 0.3 * abs(side), 0.16);
    return vec4(0.0, 0.0, 0.0, dot(s, s) < 1.0 ? 1.0 : 0.0);
  }
  const float sit = dog > 0.5 ? pose : 0.0;
  const float bodyLength = (dog > 0.5 ? 0.42 : 0.38) + 0.28 * abs(side);
  const vec2 bodyCentre = vec2(0.0, (dog > 0.5 ? 0.5 : 0.62) - 0.15 * sit);
  const vec2 bodyRadii = vec2(bodyLength, dog > 0.5 ? 0.2 : 0.32);
  const vec2 b = (q - bodyCentre) / bodyRadii;
  const vec3 wool = dog > 0.5 ? vec3(0.04, 0.035, 0.03) : vec3(0.86, 0.83, 0.74) * (0.92 + 0.08 * fract(id * 0.618));
  const vec3 face = dog > 0.5 ? vec3(0.05, 0.04, 0.035) : vec3(0.09, 0.07, 0.06);
  const float headUp = dog > 0.5 ? 0.55 : pose;
  const vec2 headCentre = bodyCentre + vec2(facing * (bodyLength * 0.9), 0.02 + 0.28 * headUp);
  const vec2 h = (q - headCentre) / vec2(0.17 + 0.05 * abs(side), 0.15);
  if (dot(h, h) < 1.0) return vec4(face, 1.0);
  if (dot(b, b) < 1.0) {
    vec3 c = wool;
    if (dog > 0.5 && b.y < -0.1 && b.x * facing > 0.3) c = vec3(0.85);
    return vec4(c * (0.8 + 0.25 * b.y), 1.0);
  }
  // Four legs under the body, swinging in pairs as it walks.
  for (int k = 0; k < 4; ++k) {
    const float place = (float(k) - 1.5) / 1.5 * bodyLength * 0.7;
    const float swing = 0.08 * sin(walk + (k % 2 == 0 ? 0.0 : 3.14159));
    const float top = bodyCentre.y - bodyRadii.y * 0.6;
    const float x = place + swing * (q.y < top ? (top - q.y) / top : 0.0);
    if (abs(q.x - x) < 0.055 && q.y > 0.0 && q.y < top && sit < 0.5) return vec4(face, 1.0);
  }
  return vec4(0.0);
}
