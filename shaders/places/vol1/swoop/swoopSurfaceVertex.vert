#version 460
// One corner of the surface, tripod or teapot: seen from 3.6 in front of the origin, about 50 degrees of
// vertical view, depth 0 at 0.1 and 1 at 20 from the eye.
layout(std430, set = 0, binding = 0) readonly buffer SwoopBlock { float words[552]; } swoop;
layout(std430, set = 0, binding = 1) readonly buffer Surface { float values[]; } surface;
layout(location = 0) out vec3 worldNormal;
layout(location = 1) out vec3 surfaceColour;
layout(location = 2) out vec3 towardEye;

const float kEye = 3.6;
const float kFocal = 2.1445;  // 1 / tan(25 degrees)
const float kNear = 0.1;
const float kFar = 20.0;

void main() {
  const int at = gl_VertexIndex * 9;
  const vec3 position = vec3(surface.values[at], surface.values[at + 1], surface.values[at + 2]);
  const float aspect = max(swoop.words[6], 1e-3);
  const float distance = kEye - position.z;
  gl_Position = vec4(position.x * kFocal / aspect, position.y * kFocal,
                     kFar / (kFar - kNear) * (distance - kNear), distance);
  worldNormal = vec3(surface.values[at + 3], surface.values[at + 4], surface.values[at + 5]);
  surfaceColour = vec3(surface.values[at + 6], surface.values[at + 7], surface.values[at + 8]);
  towardEye = vec3(0.0, 0.0, kEye) - position;
}
