#version 460
// BatCat's troupe: a glowing ring round the drifting centre whose rim swells with the spectrum, and the five
// figures standing on it, cats and bats by turn, each facing away from the centre in its own colour of the
// palette and fading in or out as the troupe grows or shrinks. The previous canvas, turned with the ring and
// widened a little, fades behind them, so a hop leaves a short comet of light.
layout(std430, set = 0, binding = 16) readonly buffer BatCatBlock { float words[552]; } batcat;
layout(set = 0, binding = 96) uniform texture2D previousCanvas;
layout(set = 0, binding = 160) uniform sampler previousLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kFigures = 5;
const float kRingRadius = 0.22;
const float kTau = 6.28318530718;

float word(int index) { return batcat.words[index]; }
float band(int index) { return word(175 + clamp(index, 0, 191)); }
vec3 paletteColour(int i) { return vec3(word(151 + i), word(159 + i), word(167 + i)); }

// A cat's head: a round face with two pointed ears, `up` being the way it faces. Distance, negative inside.
float catShape(vec2 p, float size) {
  const float face = length(p * vec2(1.0, 1.12)) - size;
  const vec2 mirrored = vec2(abs(p.x), p.y);
  const vec2 ear = mirrored - vec2(0.62, 0.78) * size;
  const float earShape = max(abs(ear.x) * 1.6 + ear.y * 0.9, -ear.y) - 0.42 * size;
  return min(face, earShape);
}

// A bat: a small body with two scalloped wings spread sideways.
float batShape(vec2 p, float size) {
  const float body = length(p * vec2(1.5, 0.95)) - 0.55 * size;
  const vec2 mirrored = vec2(abs(p.x), p.y);
  const float wing = length((mirrored - vec2(1.05, 0.2) * size) * vec2(0.62, 1.25)) - 0.78 * size;
  const float scallop = length(mirrored - vec2(1.0, -0.55) * size) - 0.5 * size;
  return min(body, max(wing, -scallop));
}

void main() {
  const float aspect = max(word(6), 0.01);
  const vec2 centre = vec2(word(16), word(17));
  const vec2 p = (pictureCoordinate - centre) * vec2(aspect, 1.0);
  const float r = length(p);
  const float angle = atan(p.y, p.x);

  vec3 light = vec3(0.0);
  if (word(22) > 0.5) {
    const float turn = word(25);
    const mat2 back = mat2(cos(turn), -sin(turn), sin(turn), cos(turn));
    const vec2 q = back * p / 1.004;
    const vec2 uv = q / vec2(aspect, 1.0) + centre;
    light = texture(sampler2D(previousCanvas, previousLinear), uv).rgb * 0.8 * pow(word(21), 0.25);
  }

  const vec3 lead = vec3(word(12), word(13), word(14));
  const float thickness = max(word(18) * aspect, 0.002);
  const float level = band(int(fract(angle / kTau + 0.5) * 96.0)) + band(96 + int(fract(angle / kTau) * 96.0));
  const float rim = kRingRadius * (1.0 + 0.08 * level);
  const float off = (r - rim) / thickness;
  light += lead * (exp(-off * off) * 0.9 + exp(-abs(off) * 0.6) * 0.03) * (0.6 + word(20) * 0.5);

  const float size = word(15) * 0.9;
  for (int k = 0; k < kFigures; ++k) {
    const float fade = word(143 + k);
    if (fade <= 0.0) continue;
    const vec2 at = (vec2(word(119 + k), word(127 + k)) - centre);
    const vec2 d = p - at;
    if (dot(d, d) > 16.0 * size * size) continue;
    const float heading = word(135 + k);
    // The figure's own frame: its facing is its up.
    const vec2 facing = vec2(cos(heading), sin(heading));
    const vec2 local = vec2(dot(d, vec2(facing.y, -facing.x)), dot(d, facing));
    const bool cat = (k & 1) == 0;
    const float shape = cat ? catShape(local, size) : batShape(local, size);
    const vec3 tint = paletteColour(k);
    const float body = smoothstep(0.003, -0.001, shape);
    const float glow = exp(-max(shape, 0.0) / (0.2 * size));
    // Two eyes looking outwards, dark in the bright face.
    const vec2 eye = vec2(abs(local.x) - 0.38 * size, local.y - (cat ? 0.12 : 0.05) * size);
    const float eyes = smoothstep(0.14 * size, 0.09 * size, length(eye * vec2(1.0, cat ? 0.7 : 1.0)));
    const vec3 face = tint * (1.3 + 0.5 * local.y / size) * (1.0 - 0.85 * eyes);
    light = mix(light, face, body * fade) + tint * glow * 0.25 * fade * word(20);
  }
  colour = vec4(min(light, vec3(6.0)), 1.0);
}
