// What Carny's stages share: the frame's block (define CARNY_BLOCK_BINDING first: 0 for the vertex stage, 16
// for the fragment stage), the instance record, the camera at the eye the place writes into the block, and the
// bulbs' chase.
layout(std430, set = 0, binding = CARNY_BLOCK_BINDING) readonly buffer CarnyBlock { float words[552]; } carny;

struct CarnyInstance {
  vec4 axisX;     // xyz, material
  vec4 axisY;     // xyz, finish
  vec4 axisZ;     // xyz, glow
  vec4 position;  // xyz, bulb index
  vec4 colour;    // rgb, look
};

const float kCarnyTanHalf = 0.4;
const float kCarnyNear = 0.05;
const float kCarnyFar = 60.0;

float carnyTime() { return carny.words[0]; }
float carnyAspect() { return max(carny.words[6], 0.1); }
vec3 carnyBands() { return vec3(carny.words[9], carny.words[10], carny.words[11]); }
vec3 carnyEye() { return vec3(carny.words[64], carny.words[65], carny.words[66]); }
float carnyBulbPhase() { return carny.words[548]; }

// The camera looks at the booth's middle, turned a little towards the side it stands on.
mat3 carnyView() {
  const vec3 eye = carnyEye();
  const vec3 forward = normalize(vec3(eye.x * 0.35, 1.55, -0.4) - eye);
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  return mat3(right, cross(right, forward), forward);
}

// Clip space with y up and depth 0 at the near plane, 1 at the far.
vec4 carnyClip(vec3 world) {
  const mat3 view = carnyView();
  const vec3 p = (world - carnyEye()) * view;
  const float depth = kCarnyFar * (p.z - kCarnyNear) / (kCarnyFar - kCarnyNear);
  return vec4(p.x / (kCarnyTanHalf * carnyAspect()), p.y / kCarnyTanHalf, depth, p.z);
}

// A bulb's brightness: a chase of four that steps round with the music's tempo.
float carnyChase(float bulbIndex) {
  const float step = mod(bulbIndex - floor(carnyBulbPhase()), 4.0);
  return step < 0.5 ? 1.0 : 0.32;
}
