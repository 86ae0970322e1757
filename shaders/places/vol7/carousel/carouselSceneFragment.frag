#version 460
// The little carousel in a warm playroom at dusk: a round wooden platform on a red drum, a striped canopy
// with a scalloped rim, pennants and little lights, a brass centre pole, and four riders on their own poles —
// a pony, an elephant, a lion and a bunny, each with a smiling face. Everything on the carousel turns with the
// angle; riders on the far side pass behind the centre pole, smaller and dimmer. Each rider rises and falls
// with its lift, the canopy's lights glow with the music and the whole top bobs with the bounce.
layout(std430, set = 0, binding = 16) readonly buffer Carousel { float words[32]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kPi = 3.14159265;
const float kRadius = 0.95;       // the platform's radius, across
const float kFlatten = 0.24;      // how flat the round platform looks from a little above
const float kDeckY = -0.42;       // the platform's top at its centre
const float kRimY = 0.50;         // the canopy's rim at its centre
const float kRiderRadius = 0.68;
// The scene is framed a little wider than the picture and lifted, so that the canopy's knob (up to 1.07 with the
// bounce) stands inside the top edge and the drum's foot inside the bottom one at every aspect.
const float kFrameScale = 1.1;
const float kFrameLift = 0.08;

float word(int i) { return block.words[i]; }

vec3 riderPaint(int k) {
  const vec3 paints[4] = vec3[4](vec3(0.96, 0.93, 0.88), vec3(0.62, 0.70, 0.86), vec3(0.95, 0.70, 0.25),
                                 vec3(0.95, 0.80, 0.86));
  return paints[k];
}

float ellipse(vec2 p, vec2 c, vec2 r) { return length((p - c) / r) - 1.0; }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }

// A smiling face around c with size s: two eyes and a curved smile.
float faceInk(vec2 p, vec2 c, float s, float facing) {
  const vec2 q = (p - c) / s;
  const float eyes = length(vec2(abs(q.x - 0.15 * facing) - 0.28, q.y - 0.15) / vec2(0.09, 0.13)) - 1.0;
  const vec2 m = q - vec2(0.15 * facing, 0.05);
  const float smile = m.y < -0.15 ? abs(length(m) - 0.35) - 0.05 : 1.0;
  return max(fill(eyes, 0.2), fill(smile, 0.03));
}

// A rider: animal k, centred at c, size s, facing left (-1) or right (+1). Answers colour and cover.
vec4 rider(vec2 p, int k, vec2 c, float s, float facing) {
  const float aa = 0.01;
  const vec3 paint = riderPaint(k);
  vec2 q = (p - c) / s;
  q.x *= facing;
  if (abs(q.x) > 1.3 || abs(q.y) > 1.3) return vec4(0.0);
  float body = ellipse(q, vec2(-0.1, -0.1), vec2(0.62, 0.36));
  const vec2 headAt = vec2(0.55, 0.32);
  float head = ellipse(q, headAt, vec2(0.36, 0.34));
  float extra = 1.0;
  vec3 extraPaint = paint;
  float legs = 1.0;
  for (int l = 0; l < 2; ++l) {
    const float x = l == 0 ? -0.45 : 0.22;
    legs = min(legs, max(abs(q.x - x) - 0.09, abs(q.y + 0.48) - 0.2));
  }
  if (k == 0) {  // the pony: a mane and a tail in red
    extra = min(ellipse(q, vec2(0.32, 0.42), vec2(0.16, 0.32)), ellipse(q, vec2(-0.78, -0.05), vec2(0.12, 0.3)));
    extraPaint = vec3(0.85, 0.18, 0.15);
    head = min(head, ellipse(q, vec2(0.82, 0.22), vec2(0.2, 0.16)));
  } else if (k == 1) {  // the elephant: a big ear and a trunk
    extra = ellipse(q, vec2(0.4, 0.3), vec2(0.24, 0.3));
    extraPaint = paint * vec3(0.85, 0.8, 0.9);
    const vec2 t = q - vec2(0.86, 0.05);
    head = min(head, max(abs(length(t) - 0.22) - 0.07, -t.x));
  } else if (k == 2) {  // the lion: a round mane behind its face
    extra = ellipse(q, headAt, vec2(0.5, 0.48));
    extraPaint = vec3(0.75, 0.35, 0.10);
  } else {  // the bunny: two long ears
    extra = min(ellipse(q, vec2(0.45, 0.82), vec2(0.08, 0.3)), ellipse(q, vec2(0.68, 0.78), vec2(0.08, 0.28)));
    extraPaint = paint;
  }
  const float cover = max(max(fill(body, aa / s), fill(head, aa / s)), max(fill(extra, aa / s), fill(legs, aa / s)));
  if (cover <= 0.0) return vec4(0.0);
  vec3 c2 = fill(extra, aa / s) > 0.5 && fill(head, aa / s) < 0.5 ? extraPaint : paint;
  // Soft shading from above and a saddle on the back.
  c2 *= 0.8 + 0.3 * clamp(q.y + 0.3, 0.0, 1.0);
  const float saddle = fill(ellipse(q, vec2(-0.12, 0.18), vec2(0.26, 0.12)), 0.03);
  c2 = mix(c2, vec3(0.2, 0.45, 0.85), saddle * (1.0 - fill(head, 0.03)));
  const float cheek = fill(ellipse(q, headAt + vec2(0.18, -0.08), vec2(0.08, 0.06)), 0.05);
  c2 = mix(c2, vec3(1.0, 0.5, 0.5), 0.6 * cheek);
  const float ink = faceInk(q, headAt + vec2(0.05, 0.0), 0.3, 1.0) * fill(head, 0.03);
  c2 = mix(c2, vec3(0.1, 0.06, 0.05), ink);
  return vec4(c2, cover);
}

// Rider k on its brass pole from the deck to the canopy, over the colour c.
vec3 withRider(vec3 c, vec2 p, int k, float playing, float bob) {
  const float theta = word(16 + 4 * k);
  const float near = cos(theta);
  const float scale = 0.78 + 0.22 * near;
  const vec2 place = vec2(sin(theta) * kRiderRadius, kDeckY + kRiderRadius * kFlatten * -near);
  const vec2 centre = place + vec2(0.0, (0.34 + 0.2 * word(17 + 4 * k)) * scale + bob);
  const float dim = 0.7 + 0.3 * (near * 0.5 + 0.5);
  if (abs(p.x - place.x) < 0.012 * scale && p.y > place.y && p.y < kRimY + bob - 0.05) {
    c = vec3(0.9, 0.75, 0.35) * dim * (0.7 + 0.3 * cos(clamp((p.x - place.x) / (0.012 * scale), -1.5, 1.5)));
  }
  if (any(greaterThan(abs(p - centre), vec2(0.27 * scale)))) return c;
  const vec4 animal = rider(p, k, centre, 0.2 * scale, near > 0.0 ? 1.0 : -1.0);
  return mix(c, animal.rgb * dim * (1.0 + 0.35 * word(12 + k) * playing), animal.a);
}

// The playroom at dusk: a warm wall with a window glow, a floor below.
vec3 room(vec2 p, float light) {
  vec3 wall = mix(vec3(0.30, 0.20, 0.32), vec3(0.55, 0.36, 0.40), smoothstep(-0.2, 1.0, p.y));
  wall += vec3(0.35, 0.25, 0.12) * light * exp(-dot(p - vec2(0.0, 0.3), p - vec2(0.0, 0.3)) * 1.5);
  const float floorLine = -0.62;
  if (p.y < floorLine) {
    const float boards = smoothstep(0.0, 0.04, abs(fract(p.x * 2.5 / (1.0 + (floorLine - p.y) * 2.0)) - 0.5));
    wall = mix(vec3(0.32, 0.20, 0.12), vec3(0.46, 0.30, 0.18), boards) * (0.7 + 0.3 * (p.y + 1.0));
  }
  return wall;
}

void main() {
  const vec2 view = vec2(word(0), word(1));
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * view.x, (1.0 - pictureCoordinate.y * 2.0) * view.y)
                 * kFrameScale + vec2(0.0, kFrameLift);
  const float playing = word(3);
  const float light = word(5);
  const float angle = word(8);
  const float bounce = word(10);
  const float bob = 0.025 * bounce * sin(angle * 6.0);
  vec3 c = room(p, light + 0.2 * playing);

  // The floor shadow under the carousel.
  c *= 1.0 - 0.5 * fill(ellipse(p, vec2(0.0, -0.66), vec2(1.15, 0.18)), 0.15);

  // The drum and the platform.
  const float rimTop = ellipse(p, vec2(0.0, kDeckY), vec2(kRadius, kRadius * kFlatten));
  const float drum = max(abs(p.x) - kRadius, max(p.y - kDeckY, -0.6 - p.y - kRadius * kFlatten *
                                                  sqrt(max(0.0, 1.0 - p.x * p.x / (kRadius * kRadius)))));
  if (drum < 0.0) {
    const float around = asin(clamp(p.x / kRadius, -1.0, 1.0));
    const float panel = fract((around + angle) * 8.0 / kPi);
    vec3 drumPaint = mix(vec3(0.75, 0.12, 0.12), vec3(0.95, 0.85, 0.55), step(0.8, panel));
    drumPaint *= 0.55 + 0.45 * cos(around);
    c = drumPaint;
  }
  if (rimTop < 0.0) {
    const vec2 q = (p - vec2(0.0, kDeckY)) / vec2(kRadius, kRadius * kFlatten);
    const float around = atan(q.x, -q.y) + angle;
    const float boards = step(0.5, fract(around * 12.0 / (2.0 * kPi)));
    c = mix(vec3(0.78, 0.56, 0.32), vec3(0.70, 0.48, 0.26), boards) * (0.85 + 0.15 * q.y);
    c = mix(c, vec3(0.95, 0.85, 0.55), fill(abs(length(q) - 0.93) - 0.03, 0.01));
  }

  // The riders on the far side, the centre pole, then the riders on the near side; riders stand a quarter turn
  // apart, so two on the same side hardly overlap and need no finer order.
  for (int k = 0; k < 4; ++k) {
    if (cos(word(16 + 4 * k)) <= 0.0) c = withRider(c, p, k, playing, bob);
  }
  if (abs(p.x) < 0.05 && p.y > kDeckY && p.y < kRimY + bob) {
    c = vec3(0.85, 0.68, 0.30) * (0.6 + 0.5 * sqrt(max(0.0, 1.0 - p.x * p.x / 0.0025)));
  }
  for (int k = 0; k < 4; ++k) {
    if (cos(word(16 + 4 * k)) > 0.0) c = withRider(c, p, k, playing, bob);
  }

  // The canopy: a striped cone over a scalloped rim, with pennants and lights.
  const float top = 0.95 + bob;
  const float rim = kRimY + bob;
  const float halfWidth = (kRadius + 0.08) * clamp((top - p.y) / (top - rim), 0.0, 1.0);
  if (p.y > rim - 0.25 && p.y < top + 0.1 && abs(p.x) < kRadius + 0.1) {
    // Where round the rim this pixel looks, worked out once for the scallops, the pennants and the lights.
    const float aroundRim = asin(clamp(p.x / kRadius, -1.0, 1.0)) + angle;
    const float scallop = rim - 0.06 * abs(sin(aroundRim * 8.0));
    if (p.y < top && p.y > scallop && abs(p.x) < halfWidth) {
      const float around = asin(clamp(p.x / max(halfWidth, 1e-3), -1.0, 1.0));
      const float stripe = step(0.5, fract((around + angle) * 6.0 / kPi));
      c = mix(vec3(0.90, 0.15, 0.20), vec3(0.98, 0.95, 0.88), stripe) * (0.6 + 0.4 * cos(around));
    }
    const float knob = length(p - vec2(0.0, top + 0.04)) - 0.05;
    c = mix(c, vec3(0.95, 0.78, 0.25), fill(knob, 0.01));
    // Pennants on a string just under the rim.
    const float sag = rim - 0.1 - 0.02 * cos(p.x * 9.0);
    const float flagCell = fract(aroundRim * 12.0 / kPi);
    const float flag = max(abs(flagCell - 0.5) * 0.16 - (sag - p.y) * 0.35, p.y - sag);
    if (abs(p.x) < kRadius && flag < 0.0 && p.y > sag - 0.09) {
      const float hue = floor(aroundRim * 12.0 / kPi);
      c = 0.5 + 0.45 * cos(hue * 2.1 + vec3(0.0, 2.0, 4.0));
    }
    // Little lights along the rim, brighter with the music.
    const float bulbs = fract(aroundRim * 10.0 / kPi);
    const float bulb = length(vec2((bulbs - 0.5) * 0.12, p.y - rim + 0.01)) - 0.018;
    if (abs(p.x) < kRadius) c += vec3(1.0, 0.8, 0.4) * (0.4 + 2.0 * light * playing) * fill(bulb, 0.012);
  }

  const vec2 v = pictureCoordinate - 0.5;
  c *= 1.0 - 0.4 * dot(v, v);
  colour = vec4(c, 1.0);
}
