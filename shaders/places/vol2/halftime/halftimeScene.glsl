// What the Sports shaders share: the place's block of 68 floats (the skycam, the light of the hour, the card
// stunt, the blimp, the moon and the beat), the projection of a stadium point with its depth, and the light
// that falls on a surface at any hour: the sun, the sky, the floodlights and the moon.
layout(std430, set = 0, binding = LUM_HALFTIME_BINDING) readonly buffer HalftimeBlock { float words[68]; } halftime;

float word(int i) { return halftime.words[i]; }
vec3 word3(int i) { return vec3(word(i), word(i + 1), word(i + 2)); }

vec3 cameraPoint() { return word3(0); }
float aspectRatio() { return max(word(3), 1e-3); }
vec3 rightAxis() { return word3(4); }
float halfView() { return word(7); }
vec3 upAxis() { return word3(8); }
float placeTime() { return word(11); }
vec3 forwardAxis() { return word3(12); }
float floodlights() { return word(15); }
vec3 towardSun() { return word3(16); }
float pixelAngle() { return word(19); }
vec3 sunlight() { return word3(20); }
vec3 zenithColour() { return word3(24); }
vec3 horizonColour() { return word3(28); }
float cardsRaised() { return word(32); }
float sinceFlip() { return word(33); }
int wavePattern() { return int(word(36) + 0.5); }
int activeSlot() { return int(word(37) + 0.5); }
float cardFade() { return word(38); }
int slotKind(int slot) { return int(word(40 + slot) + 0.5); }
vec3 blimpPoint() { return word3(44); }
float blimpProgress() { return word(47); }
int blimpKind() { return int(word(48) + 0.5); }
float blimpAspect() { return max(word(49), 1e-3); }
float blimpHeading() { return word(50); }
vec3 towardMoon() { return word3(52); }
float moonPhase() { return word(55); }
float night() { return word(56); }
float waveAngle() { return word(60); }
float waveStart() { return word(61); }
float waveEnvelope() { return word(62); }
float waveDirection() { return word(63); }
float sway() { return word(64); }
float beatFraction() { return word(65); }
float beatPair() { return word(66); }

const float kNear = 0.5;
const float kFar = 4000.0;
const float kPi = 3.14159265;

// Clip position of a stadium point: x to the right, y up (the device turns its viewport), depth near to far.
vec4 project(vec3 p) {
  const vec3 d = p - cameraPoint();
  const float z = dot(d, forwardAxis());
  const float x = dot(d, rightAxis()) / (halfView() * aspectRatio());
  const float y = dot(d, upAxis()) / halfView();
  return vec4(x, y, kFar * (z - kNear) / (kFar - kNear), z);
}

// Where the floodlights' beams come from, on average: high over the stands, from all four towers.
const vec3 kFloodFrom = vec3(0.0, 0.82, 0.57);

// The light on a surface of normal `n` at `p`, before its colour: sun, sky, floodlights and moon.
vec3 lightAt(vec3 n, vec3 p) {
  const vec3 sun = towardSun();
  const float sunUp = smoothstep(-0.02, 0.06, sun.y);
  vec3 light = sunlight() * max(dot(n, sun), 0.0) * sunUp * 0.5;
  const vec3 sky = mix(horizonColour(), zenithColour(), 0.5 + 0.5 * n.y);
  light += sky * (0.42 + 0.22 * n.y);
  const vec3 flood = vec3(1.0, 0.96, 0.88);
  const float floodAim = 0.45 + 0.55 * max(dot(n, normalize(vec3(-p.x * 0.01, 1.0, -p.z * 0.01))), 0.0);
  light += flood * floodlights() * floodAim * 0.95;
  light += vec3(0.05, 0.06, 0.09) * night() * max(n.y, 0.0) * (0.3 + moonPhase() * (1.0 - moonPhase()) * 2.8);
  return light;
}

// A fade toward the sky's horizon with distance, so that the far stand sits in the air of the hour.
vec3 inAir(vec3 colour, vec3 p) {
  const float far = 1.0 - exp(-length(p - cameraPoint()) * 0.0018);
  return mix(colour, horizonColour() * (1.0 - 0.6 * night()) + vec3(0.01, 0.012, 0.02) * night(), far * 0.5);
}

// The picture's last step: a gentle shoulder so that sunlit white stays white without clipping harshly.
vec3 exposed(vec3 c) { return c / (1.0 + 0.18 * c); }

float hash12(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
