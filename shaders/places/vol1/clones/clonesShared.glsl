// What the clones' stages share: the frame's block (define CLONES_BLOCK_BINDING first: 0 for the vertex stage,
// 16 for the fragment stage), the camera the place writes into it, and the spotlight that follows the camera's
// gaze down onto the field.
layout(std430, set = 0, binding = CLONES_BLOCK_BINDING) readonly buffer ClonesBlock { float words[552]; } clones;

float clonesTime() { return clones.words[0]; }
float clonesAspect() { return max(clones.words[6], 0.1); }
float clonesLevel() { return clones.words[8]; }
float clonesLow() { return clones.words[9]; }

mat4 clonesViewProjection() {
  mat4 m;
  for (int c = 0; c < 4; ++c) {
    m[c] = vec4(clones.words[48 + 4 * c], clones.words[49 + 4 * c], clones.words[50 + 4 * c],
                clones.words[51 + 4 * c]);
  }
  return m;
}

vec3 clonesEye() { return vec3(clones.words[64], clones.words[65], clones.words[66]); }
vec2 clonesCell() { return vec2(clones.words[84], clones.words[85]); }
vec3 clonesLook() { return vec3(clones.words[507], clones.words[508], clones.words[509]); }

// The spotlight hangs high behind the camera and aims where the camera's gaze meets the floor, so the cards the
// camera looks at stand in a pool of white light and the rest of the field falls away into the black.
vec3 clonesSpotFrom() {
  const vec3 look = clonesLook();
  const vec3 ground = normalize(vec3(look.x, 0.0, look.z) + vec3(1e-5, 0.0, 0.0));
  return clonesEye() + vec3(0.0, 16.0, 0.0) - 6.0 * ground;
}

vec3 clonesSpotAt() {
  const vec3 eye = clonesEye();
  const vec3 look = clonesLook();
  return eye + look * (eye.y / max(-look.y, 0.05));
}

// How much of the spotlight reaches `point`: a soft-edged cone that breathes a little with the music.
float clonesSpot(vec3 point) {
  const vec3 from = clonesSpotFrom();
  const float facing = dot(normalize(point - from), normalize(clonesSpotAt() - from));
  const float cone = smoothstep(0.90, 0.975, facing);
  const float breath = 0.9 + 0.35 * clamp(clonesLevel() * 2.5, 0.0, 1.0);
  return cone * breath;
}

// The far field fades into the black well before the drawn field ends, so its edge is never seen.
float clonesFade(vec3 point) {
  const float far = distance(point, clonesEye());
  return exp(-max(far - 20.0, 0.0) * 0.02) * (1.0 - smoothstep(50.0, 86.0, far));
}

// The light a surface at `point` with `normal` gets: the spotlight's pool, a faint fill and a rim that picks
// out edges against the black.
float clonesLight(vec3 point, vec3 normal) {
  const vec3 toLight = normalize(clonesSpotFrom() - point);
  const vec3 toEye = normalize(clonesEye() - point);
  const float lit = clonesSpot(point) * (0.3 + 0.7 * max(dot(normal, toLight), 0.0));
  const float rim = pow(1.0 - abs(dot(normal, toEye)), 3.0) * 0.12;
  return (lit + 0.07 + rim) * clonesFade(point);
}
