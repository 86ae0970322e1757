#version 460
// The murmuration over the dusk: the flock picture darkens the sky where the birds are, with the sky's own
// colour faintly lit through its thin edges; below the horizon the water stirs, breaking up the backdrop's
// mirrored sky and the flock's reflection and catching glints of the afterglow that brighten on the beat. While
// an episode skims the water the flock is drawn down over it and back; the water's story is its own clock.
layout(std430, set = 0, binding = 16) readonly buffer Block {
  float aspect;
  float clock;
  float fade;
  float storySeconds;
  float skim;
  float episodeSide;
  float beatAge;
  float beatLength;
} block;
layout(set = 0, binding = 96) uniform texture2D flock;
layout(set = 0, binding = 97) uniform texture2D backdrop;
layout(set = 0, binding = 160) uniform sampler linear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kHorizon = 0.70;
const float kSunX = 0.64;

float flockAt(vec2 uv) {
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 0.0;
  return texture(sampler2D(flock, linear), uv).a;
}

// Small waves: several trains of ripples, shorter and slower with distance, as seen from the shore.
vec2 waves(vec2 uv, float t) {
  const float depth = max(uv.y - kHorizon, 0.0) / (1.0 - kHorizon);
  const float scale = mix(140.0, 26.0, sqrt(depth));
  const float x = uv.x * block.aspect;
  float s = sin(scale * (uv.y - 0.03 * sin(x * 7.0 + 0.7 * t)) * 3.0 + 1.3 * t);
  s += 0.6 * sin(scale * (uv.y * 4.1 + x * 0.35) + 2.1 * t + 1.7);
  s += 0.35 * sin(scale * 0.5 * (x * 1.3 - uv.y * 2.0) - 1.7 * t);
  return vec2(0.0025 * s, 0.0045 * s) * (0.3 + depth);
}

void main() {
  const vec2 uv = pictureCoordinate;
  const float t = block.clock + block.storySeconds;
  const float beatGlow = exp(-max(block.beatAge, 0.0) / max(block.beatLength, 0.05));
  // While skimming, the flock comes down to the water and swings across by the episode's side.
  const float dip = block.skim >= 0.0 ? sin(3.14159265 * clamp(block.skim, 0.0, 1.0)) : 0.0;
  const vec2 flockShift = vec2(-0.12 * block.episodeSide * dip, -0.36 * dip * dip);
  vec3 c;
  float hidden;
  if (uv.y < kHorizon) {
    c = texture(sampler2D(backdrop, linear), uv).rgb;
    c *= 1.0 + 0.12 * beatGlow * exp(-pow((kHorizon - uv.y) * 6.0, 2.0));
    hidden = flockAt(uv + flockShift);
  } else {
    const vec2 ripple = waves(uv, t);
    c = texture(sampler2D(backdrop, linear), uv + ripple).rgb;
    // Still water at the foot of the far shore mirrors the hills and the glow above them, strongest at the
    // waterline and giving way to the water's own colour a little further out, so the water meets the shore
    // in the shore's own shape instead of a bright straight cut under it.
    const float below = uv.y - kHorizon;
    const vec2 above = vec2(uv.x + ripple.x * 3.0, min(kHorizon - below + ripple.y, kHorizon - 0.0005));
    const vec3 shoreMirrored = texture(sampler2D(backdrop, linear), above).rgb * vec3(0.62, 0.6, 0.72);
    c = mix(c, shoreMirrored, 0.9 * exp(-below / 0.05));
    const vec2 mirrored = vec2(uv.x, 2.0 * kHorizon - uv.y) + ripple * 3.0;
    const float reflected = flockAt(mirrored + flockShift) * 0.6;
    c *= 1.0 - reflected * block.fade;
    const float depth = (uv.y - kHorizon) / (1.0 - kHorizon);
    const float along = exp(-pow((uv.x - kSunX) * block.aspect / (0.05 + 0.25 * depth), 2.0));
    const float sparkle = pow(max(sin(uv.x * block.aspect * 420.0 + 4.0 * ripple.y * 900.0 + t * 1.7), 0.0), 24.0);
    c += vec3(1.0, 0.62, 0.3) * sparkle * along * (1.0 - depth) * (0.35 + 0.9 * beatGlow);
    hidden = uv.y - flockShift.y < 1.0 ? flockAt(uv + flockShift) : 0.0;
  }
  hidden *= block.fade;
  // The birds are dark against the light, but the sky shows faintly through the thinnest edges.
  const vec3 silhouette = c * 0.025 + vec3(0.008, 0.007, 0.014);
  c = mix(c, silhouette, hidden);
  const vec2 centred = (uv - 0.5) * vec2(block.aspect, 1.0);
  c *= 1.0 - 0.28 * smoothstep(0.45, 1.25, length(centred));
  colour = vec4(c, 1.0);
}
