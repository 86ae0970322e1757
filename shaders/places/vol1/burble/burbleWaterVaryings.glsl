// What every water and grid vertex hands its fragment.
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 surfaceNormal;
layout(location = 2) out vec3 ringTint;
layout(location = 3) out float ringGlow;
layout(location = 4) out float ringHeight;

// The water curves away as the sea does on a world 95 units round, so its horizon dips below eye level and the
// teapot hangs just above it.
const float kWorldRadius = 95.0;

void burbleEmit(vec2 point, BurbleWater water) {
  const vec2 away = point - burbleEye().xz;
  worldPoint = vec3(point.x, water.height - dot(away, away) / (2.0 * kWorldRadius), point.y);
  surfaceNormal = normalize(vec3(-water.slope.x, 1.0, -water.slope.y));
  ringTint = water.tint;
  ringGlow = water.glow;
  ringHeight = water.height;
  gl_Position = burbleViewProjection() * vec4(worldPoint, 1.0);
}
