// What every figure shader shares: a point carried by a bone's frame (three rows of four floats), the clip
// position of a hall point seen from an eye the way departureWayThrough casts its lines, and the figures' look.

vec3 carried(vec4 row0, vec4 row1, vec4 row2, vec4 point) {
  return vec3(dot(row0, point), dot(row1, point), dot(row2, point));
}

const float kFigureNear = 0.05, kFigureFar = 200.0;

// The depth a point `depth` metres in front of the eye (along its forward axis) keeps in the depth picture.
float departureFigureDepth(float depth) {
  return (depth - kFigureNear) * kFigureFar / ((kFigureFar - kFigureNear) * depth);
}

// The screen's clip space has y upward, like the pictures' coordinates turned the right way up.
vec4 departureFigureClip(vec3 point, vec3 eye, vec3 lookAt, float tangent, float aspect) {
  const vec3 forward = normalize(lookAt - eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const vec3 away = point - eye;
  const float depth = dot(away, forward);
  return vec4(dot(away, right) / (tangent * aspect), dot(away, up) / tangent,
              (depth - kFigureNear) * kFigureFar / (kFigureFar - kFigureNear), depth);
}

// The figures' materials: iron, wood, clothes, skin, dark cloth and rubber, the machine's enamel, the pigeon's
// slate body and paler wings, and the pads.
vec3 departureFigureAlbedo(int material) {
  if (material == 4) return vec3(0.09, 0.095, 0.1);
  if (material == 12) return vec3(0.36, 0.22, 0.1);
  if (material == 17) return vec3(0.12, 0.2, 0.32);
  if (material == 18) return vec3(0.55, 0.38, 0.28);
  if (material == 19) return vec3(0.04, 0.04, 0.045);
  if (material == 22) return vec3(0.5, 0.12, 0.08);
  if (material == 25) return vec3(0.3, 0.31, 0.35);
  if (material == 26) return vec3(0.42, 0.43, 0.46);
  return vec3(0.62, 0.6, 0.52);
}

// Lit like the hall in the small hours: the hanging lamps above, a little light from the floor.
vec3 departureFigureLit(int material, vec3 point, vec3 normalIn, vec3 eye) {
  vec3 normal = normalize(normalIn + vec3(0.0, 1e-6, 0.0));
  if (dot(normal, eye - point) < 0.0) normal = -normal;
  const float above = 0.5 + 0.5 * normal.y;
  const vec3 light = vec3(1.0, 0.82, 0.58) * (0.25 + 0.9 * above * above) + vec3(0.05, 0.06, 0.08) * (1.0 - above);
  return departureFigureAlbedo(material) * light;
}
