// Derizid Evi's uniform block (the frame's values with the scene's laid over them) and the scene's geometry:
// the star of radius 1 at the origin, the camera orbiting it 6.4 out, the star's turning body frame.
#ifndef SUN_BLOCK_BINDING
#define SUN_BLOCK_BINDING 0
#endif
layout(std430, set = 0, binding = SUN_BLOCK_BINDING) readonly buffer SunBlock { float words[552]; } sunBlock;

const float kTau = 6.28318530718;
const vec3 kOrbitU = vec3(0.004492055469067467, -0.049776890953851564, 0.9987502603577288);
const vec3 kOrbitV = vec3(0.9959527326905635, 0.08987855275981559, 0.0);
const vec3 kOrbitNormal = vec3(-0.08976622796944168, 0.9947080510786919, 0.04997917001480526);
const float kTiltSin = 0.12616288469341197;
const float kTiltCos = 0.9920095395336865;
const float kCameraDistance = 6.4;
// The tangent of half the vertical field of view: the star fills a little over half the picture's height.
const float kLens = 0.29;

float sunTime() { return sunBlock.words[0]; }
float sunAspect() { return max(sunBlock.words[6], 1e-3); }
vec3 sunBands() { return vec3(sunBlock.words[9], sunBlock.words[10], sunBlock.words[11]); }
float sunRotation() { return sunBlock.words[534]; }
float sunChurn() { return sunBlock.words[535]; }
float sunHistoryFraction() { return sunBlock.words[536]; }
float sunTreble() { return sunBlock.words[537]; }
float sunActivity() { return sunBlock.words[538]; }
int sunFeatureCount() { return int(sunBlock.words[539]); }
vec2 sunCornerScale() { return vec2(sunBlock.words[540], sunBlock.words[541]); }
float sunPlanetPhase(int k) { return sunBlock.words[544 + k]; }

vec3 sunCameraDirection() {
  const float orbit = sunBlock.words[542], lift = sunBlock.words[543];
  return cos(lift) * (cos(orbit) * kOrbitU + sin(orbit) * kOrbitV) + sin(lift) * kOrbitNormal;
}

vec3 sunEye() { return kCameraDistance * sunCameraDirection(); }

// The camera's right, up and forward axes; up leans with the orbit plane's normal.
mat3 sunCameraAxes() {
  const vec3 forward = -sunCameraDirection();
  const vec3 right = normalize(cross(forward, kOrbitNormal));
  return mat3(right, cross(right, forward), forward);
}

vec3 sunBodyToScene(vec3 p) {
  const float c = cos(sunRotation()), s = sin(sunRotation());
  const vec3 turned = vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c);
  return vec3(turned.x * kTiltCos - turned.y * kTiltSin, turned.x * kTiltSin + turned.y * kTiltCos, turned.z);
}

vec3 sunSceneToBody(vec3 g) {
  const float a = g.x * kTiltCos + g.y * kTiltSin;
  const float y = -g.x * kTiltSin + g.y * kTiltCos;
  const float c = cos(sunRotation()), s = sin(sunRotation());
  return vec3(a * c - g.z * s, y, a * s + g.z * c);
}

// The distance along the ray to the unit sphere, or a negative number when the ray misses it.
float sunHitStar(vec3 origin, vec3 direction) {
  const float b = dot(origin, direction);
  const float c = dot(origin, origin) - 1.0;
  const float h = b * b - c;
  return h < 0.0 ? -1.0 : -b - sqrt(h);
}
