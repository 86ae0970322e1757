// What the bead maze's shaders share: the block of 296 floats (camera 0-15, picture size 16-17, hearing glow 19,
// where the wires enter the base 20-39, sixteen beads of sixteen floats from 40), the projection of a scene
// point with its depth, the key light and the painted colours.
layout(std430, set = 0, binding = LUM_BEADMAZE_BINDING) readonly buffer BeadMazeBlock { float words[296]; } maze;

float word(int i) { return maze.words[i]; }
vec3 word3(int i) { return vec3(word(i), word(i + 1), word(i + 2)); }

vec3 eyePoint() { return word3(0); }
float tanHalfFov() { return word(3); }
vec3 forwardAxis() { return word3(4); }
float aspectRatio() { return word(7); }
vec3 rightAxis() { return word3(8); }
float nearPlane() { return word(11); }
vec3 upAxis() { return word3(12); }
float farPlane() { return word(15); }
float hearingGlow() { return word(19); }

// Clip position of a scene point: x to the right, y up (the device turns its viewport), depth from near to far.
vec4 project(vec3 p) {
  const vec3 d = p - eyePoint();
  const float z = dot(d, forwardAxis());
  const float x = dot(d, rightAxis()) / (tanHalfFov() * aspectRatio());
  const float y = dot(d, upAxis()) / tanHalfFov();
  const float depth = farPlane() * (z - nearPlane()) / (farPlane() - nearPlane());
  return vec4(x, y, depth, z);
}

float depthOf(vec3 p) {
  const float z = max(dot(p - eyePoint(), forwardAxis()), nearPlane());
  return farPlane() * (z - nearPlane()) / ((farPlane() - nearPlane()) * z);
}

// The ray through a picture coordinate (0..1, top left at 0).
vec3 viewRay(vec2 uv) {
  const vec2 ndc = uv * 2.0 - 1.0;
  return normalize(forwardAxis() + rightAxis() * ndc.x * tanHalfFov() * aspectRatio() -
                   upAxis() * ndc.y * tanHalfFov());
}

const vec3 kKeyLight = normalize(vec3(-0.45, 0.8, 0.55));

vec3 paintColour(int n) {
  const vec3 colours[9] = vec3[9](vec3(0.86, 0.12, 0.12), vec3(0.96, 0.5, 0.08), vec3(0.98, 0.82, 0.12),
                                  vec3(0.2, 0.68, 0.22), vec3(0.08, 0.62, 0.66), vec3(0.14, 0.36, 0.86),
                                  vec3(0.52, 0.22, 0.74), vec3(0.95, 0.42, 0.66), vec3(0.96, 0.94, 0.9));
  return colours[clamp(n, 0, 8)];
}

// A glossy painted surface under the key light and a soft sky fill.
vec3 shade(vec3 albedo, vec3 n, vec3 toEye, float gloss) {
  const float diffuse = max(dot(n, kKeyLight), 0.0);
  const float fill = 0.5 + 0.5 * n.y;
  const vec3 h = normalize(kKeyLight + toEye);
  const float shine = pow(max(dot(n, h), 0.0), 48.0) * gloss;
  const float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.18;
  return albedo * (0.22 + 0.28 * fill + 0.72 * diffuse) + vec3(shine + rim);
}
