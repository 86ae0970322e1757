#version 460
// The talking animals on a sunny meadow: a sky with drifting clouds and a sun, rolling green hills, and at a
// white wooden fence a cow, a sheep, a goat, a dog and a duck, their bodies behind the rails and their heads
// above them. Each face has eyes that blink and look at the star, brows, ears that perk and sway, and a mouth
// that opens with its part of the music, wide or round, with its jaw and tongue. Outfits are party hats, bow
// ties and flowers; a fly buzzes near the star and a little bluebird loops over the grass in front of the fence.
// Silence dims the sky to dusk and closes every eye. Scene units: x across, 0 in the middle; y up from 0 to 1.
layout(std430, set = 0, binding = 16) readonly buffer TalkingAnimals { float words[120]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kPi = 3.14159265;
const float kFenceTop = 0.36;
const float kGround = 0.11;

float word(int i) { return block.words[i]; }
// Narrow pictures draw the animals smaller; the fence, the sun and the creatures follow them.
float zoom() { return clamp(word(2) / 1.6, 0.3, 1.15); }
float animal(int i, int f) { return block.words[20 + 20 * i + f]; }

float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
float ellipse(vec2 q, vec2 c, vec2 r) { return (length((q - c) / r) - 1.0) * min(r.x, r.y); }
mat2 rotation(float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)); }
float hash(float n) { return fract(sin(n * 91.7) * 43758.5453); }

vec3 paint(vec3 c, vec3 p, float d, float aa) { return mix(c, p, fill(d, aa)); }

// Sky, sun, drifting clouds and hills; `dusk` darkens it as the animals fall asleep.
vec3 meadow(vec2 p, float aspect, float dusk) {
  vec3 sky = mix(vec3(0.62, 0.84, 0.98), vec3(0.32, 0.58, 0.92), smoothstep(0.4, 1.0, p.y));
  const vec2 sun = vec2(0.33 * aspect, 0.84);
  const float glow = 0.25 + word(8);
  sky += vec3(1.0, 0.85, 0.45) * glow * exp(-12.0 * dot(p - sun, p - sun));
  sky = paint(sky, vec3(1.0, 0.93, 0.55), length(p - sun) - 0.07 * zoom(), 0.004);
  const float span = aspect + 0.6;
  for (int k = 0; k < 3; ++k) {
    const float x = mod(word(4) + span * float(k) / 3.0, span) - 0.5 * span;
    const vec2 c = vec2(x, 0.72 + 0.09 * float(k % 2) + 0.02 * sin(word(3) + float(k)));
    float d = ellipse(p, c, vec2(0.11, 0.04));
    d = min(d, ellipse(p, c + vec2(-0.06, 0.02), vec2(0.05, 0.04)));
    d = min(d, ellipse(p, c + vec2(0.04, 0.035), vec2(0.06, 0.05)));
    sky = paint(sky, vec3(1.0), d, 0.006);
  }
  const float far = 0.44 + 0.04 * sin(p.x * 3.1 + 1.0) + 0.02 * sin(p.x * 7.0);
  const float near = 0.38 + 0.05 * sin(p.x * 2.2 - 0.7);
  vec3 c = sky;
  c = mix(c, vec3(0.45, 0.72, 0.40), fill(p.y - far, 0.004));
  c = mix(c, vec3(0.38, 0.66, 0.30), fill(p.y - near, 0.004));
  return mix(c, c * vec3(0.35, 0.35, 0.6), dusk);
}

// The grass in front of the fence with flowers nodding to the swing phase.
vec3 grass(vec3 c, vec2 p, float dusk) {
  if (p.y > kGround + 0.03) return c;
  vec3 g = mix(vec3(0.30, 0.62, 0.24), vec3(0.40, 0.72, 0.30), smoothstep(0.0, kGround, p.y));
  const float cell = floor(p.x * 9.0);
  const float sway = 0.01 * sin(word(7) + cell) * (0.5 + word(6));
  const vec2 flower = vec2((cell + 0.5 + 0.3 * (hash(cell) - 0.5)) / 9.0 + sway, 0.03 + 0.05 * hash(cell + 3.0));
  const vec3 petals = hash(cell + 7.0) > 0.5 ? vec3(1.0, 0.95, 0.98) : vec3(1.0, 0.55, 0.70);
  g = paint(g, petals, length(p - flower) - 0.012, 0.003);
  g = paint(g, vec3(1.0, 0.85, 0.2), length(p - flower) - 0.005, 0.003);
  const float edge = kGround + 0.012 * sin(p.x * 60.0) * sin(p.x * 23.0);
  return mix(c, mix(g, g * vec3(0.35, 0.35, 0.6), dusk), fill(p.y - edge, 0.003));
}

// The white fence: posts and two rails, the top rail at the fence's top.
vec3 fence(vec3 c, vec2 p, float dusk) {
  const vec3 white = mix(vec3(0.97, 0.95, 0.90), vec3(0.55, 0.55, 0.7), dusk);
  const float z = zoom();
  const float postX = abs(fract(p.x / (0.19 * z)) - 0.5) * 0.19 * z;
  const float post = max(postX - 0.016 * z, max(p.y - kFenceTop - 0.02, kGround - 0.01 - p.y));
  const float top = abs(p.y - (kFenceTop - 0.03)) - 0.022 * z;
  const float low = abs(p.y - 0.2) - 0.02 * z;
  float shade = 0.9 + 0.1 * smoothstep(-0.02, 0.02, p.y - kFenceTop + 0.03);
  c = paint(c, white * 0.8, min(top, low) - 0.003, 0.002);
  c = paint(c, white * shade, min(top, low), 0.002);
  c = paint(c, white * 0.75, post + 0.003, 0.002);
  c = paint(c, white * (0.95 - 2.0 * postX / z), post, 0.002);
  // A pointed cap on each post.
  const float cap = max(postX - 0.016 * z, p.y - kFenceTop - 0.02 - (0.016 * z - postX));
  return paint(c, white, max(cap, kFenceTop + 0.02 - p.y), 0.002);
}

vec3 coatOf(int kind) {
  const vec3 coats[5] = vec3[5](vec3(0.97, 0.96, 0.93), vec3(0.98, 0.95, 0.86), vec3(0.82, 0.74, 0.62),
                                vec3(0.72, 0.47, 0.26), vec3(1.0, 0.86, 0.25));
  return coats[kind];
}

// An animal's body behind the fence.
vec3 body(vec3 c, vec2 p, int i, float dusk) {
  const vec2 head = vec2(animal(i, 0), animal(i, 1) - animal(i, 7));
  const float s = animal(i, 2);
  if (abs(p.x - head.x) > 1.6 * s || p.y > head.y) return c;
  const vec3 coat = coatOf(i) * (1.0 - 0.5 * dusk);
  vec2 centre = vec2(head.x, max(kGround + 0.9 * s, head.y - 1.9 * s));
  vec2 radii = vec2(1.45 * s, 1.0 * s);
  if (i == 4) radii = vec2(0.9 * s, 0.7 * s) * word(10) / (0.4 * s);
  float d = ellipse(p, centre, radii);
  d = min(d, max(abs(p.x - head.x) - 0.45 * s, max(p.y - head.y, centre.y - p.y)));  // the neck
  vec3 fur = coat;
  if (i == 0) fur = mix(coat, vec3(0.12), fill(ellipse(p, centre + vec2(0.5, 0.2) * s, vec2(0.5, 0.35) * s), 0.004));
  if (i == 1) d = min(d, ellipse(p, centre, radii * 1.08) + 0.006 * sin(atan(p.y - centre.y, p.x - centre.x) * 14.0));
  return paint(c, fur * (0.85 + 0.15 * (p.y - centre.y) / s), d, 0.003);
}

// A mouth: `open` how far, `shape` from wide (0) to round (1), `jaw` drops the lower lip, `tongue` shows.
vec3 mouth(vec3 c, vec2 q, vec2 at, float open, float shape, float jaw, float tongue, vec3 lip, float aa) {
  if (abs(q.x - at.x) > 0.45 || q.y > at.y + 0.15 || q.y < at.y - 0.6) return c;
  const vec2 size = vec2(mix(0.34, 0.2, shape), (0.03 + 0.3 * open) * mix(0.8, 1.25, shape));
  const vec2 m = q - at + vec2(0.0, size.y * 0.5 + 0.06 * max(jaw, 0.0));
  const float d = ellipse(m, vec2(0.0), size);
  c = paint(c, lip, d - 0.03, aa);
  c = paint(c, vec3(0.35, 0.05, 0.08), d, aa);
  c = paint(c, vec3(0.95, 0.45, 0.55), max(d, ellipse(m, vec2(0.0, -size.y * 0.75), vec2(size.x * 0.6, size.y * 0.5))),
            aa * (1.0 + 2.0 * (1.0 - tongue)));
  return c;
}

// Eyes looking along `look`, shut by `shut`, with brows tilted by `brow`.
vec3 eyes(vec3 c, vec2 q, float y, float apart, float look, float brow, float shut, vec3 lid, float aa) {
  if (abs(q.y - y - 0.08) > 0.34 || abs(q.x) > apart + 0.22) return c;
  for (int side = -1; side <= 1; side += 2) {
    const vec2 e = q - vec2(apart * float(side), y);
    const float white = ellipse(e, vec2(0.0), vec2(0.17, 0.2));
    c = paint(c, vec3(1.0), white, aa);
    const vec2 pupil = e - vec2(0.07 * look, -0.02);
    c = paint(c, vec3(0.08, 0.06, 0.08), length(pupil) - 0.095, aa);
    c = paint(c, vec3(1.0), length(pupil - vec2(0.035, 0.04)) - 0.03, aa);
    // The lid comes down from above as the eye shuts.
    c = paint(c, lid, max(white, -(e.y - 0.2 + 0.42 * shut)), aa);
    c = paint(c, vec3(0.15, 0.1, 0.1), max(abs(e.y - 0.2 + 0.42 * shut) - 0.015, white) + (1.0 - step(0.05, shut)), aa);
    const vec2 b = rotation(0.6 * brow * float(side)) * (e - vec2(0.0, 0.3 + 0.04 * brow));
    c = paint(c, vec3(0.2, 0.14, 0.1), max(abs(b.y + 0.4 * b.x * b.x) - 0.02, abs(b.x) - 0.13), aa);
  }
  return c;
}

// Animal i's outfit piece: 1 a party hat, 2 a bow tie, 3 a flower.
vec3 outfit(vec3 c, vec2 q, int i, float piece, float aa) {
  const vec3 colours[5] = vec3[5](vec3(0.9, 0.2, 0.3), vec3(0.2, 0.5, 0.95), vec3(0.6, 0.3, 0.85),
                                  vec3(0.1, 0.7, 0.5), vec3(0.95, 0.45, 0.1));
  if (piece < 0.5 || abs(q.x) > 0.6 || abs(q.y) < 0.55) return c;
  const vec3 tint = colours[i];
  if (piece > 0.5 && piece < 1.5) {
    const vec2 h = q - vec2(0.25, 0.85);
    const float cone = max(abs(h.x) - 0.28 * (1.0 - h.y / 0.75), max(-h.y, h.y - 0.75));
    const vec3 striped = mix(tint, vec3(1.0, 0.9, 0.3), step(0.5, fract(h.y * 6.0 + h.x * 2.0)));
    c = paint(c, striped, cone, aa);
    c = paint(c, vec3(1.0, 0.95, 0.6), length(h - vec2(0.0, 0.78)) - 0.08, aa);
  } else if (piece > 1.5 && piece < 2.5) {
    const vec2 t = q - vec2(0.0, -1.05);
    const float wings = max(abs(t.y) - 0.08 - 0.55 * abs(t.x), abs(t.x) - 0.3);
    c = paint(c, tint, wings, aa);
    c = paint(c, tint * 0.7, length(t) - 0.08, aa);
  } else if (piece > 2.5) {
    const vec2 f = q - vec2(-0.45, 0.8);
    const float petals = length(f) - 0.2 - 0.06 * cos(5.0 * atan(f.y, f.x));
    c = paint(c, vec3(1.0, 0.6, 0.8), petals, aa);
    c = paint(c, vec3(1.0, 0.85, 0.2), length(f) - 0.08, aa);
  }
  return c;
}

// Animal i's head and face: its own shape, markings and mouth.
vec3 faceOf(vec3 c, vec2 q, int i, vec3 coat, float dusk, float open, float shape, float jaw, float tongue,
            float a) {
  if (i == 0) {  // the cow: horns, a white face with a black patch and a pink muzzle
    for (int side = -1; side <= 1; side += 2) {
      const vec2 h = q - vec2(0.45 * float(side), 0.85);
      c = paint(c, vec3(0.96, 0.9, 0.75), max(length(h) - 0.24, -(h.y * 0.7 + h.x * float(side) * 0.7 - 0.05)), a);
    }
    c = paint(c, coat, ellipse(q, vec2(0.0), vec2(0.82, 0.95)), a);
    c = paint(c, vec3(0.12), max(ellipse(q, vec2(-0.5, 0.5), vec2(0.5, 0.45)), ellipse(q, vec2(0.0), vec2(0.82, 0.95))), a);
    c = paint(c, vec3(0.98, 0.72, 0.72), ellipse(q, vec2(0.0, -0.55), vec2(0.72, 0.45)), a);
    for (int side = -1; side <= 1; side += 2) {
      c = paint(c, vec3(0.7, 0.35, 0.4), ellipse(q, vec2(0.25 * float(side), -0.45), vec2(0.07, 0.05)), a);
    }
    c = mouth(c, q, vec2(0.0, -0.68), open, shape, jaw, tongue, vec3(0.85, 0.5, 0.5), a);
  } else if (i == 1) {  // the sheep: a woolly cloud round a dark face
    const float ang = atan(q.y, q.x);
    c = paint(c, coat, length(q - vec2(0.0, 0.1)) - 1.0 - 0.08 * sin(ang * 9.0), a);
    c = paint(c, coat * 0.92, length(q - vec2(0.0, 0.1)) - 0.95 - 0.08 * sin(ang * 9.0 + 1.0), a * 3.0);
    c = paint(c, vec3(0.28, 0.24, 0.24), ellipse(q, vec2(0.0, -0.2), vec2(0.58, 0.72)), a);
    c = mouth(c, q, vec2(0.0, -0.62), open, shape, jaw, tongue, vec3(0.2, 0.16, 0.16), a);
  } else if (i == 2) {  // the goat: swept-back horns, a long face and a beard
    for (int side = -1; side <= 1; side += 2) {
      const vec2 h = q - vec2(0.35 * float(side), 0.75);
      c = paint(c, vec3(0.55, 0.5, 0.45), max(abs(length(h - vec2(0.3 * float(side), -0.1)) - 0.35) - 0.07, -h.y), a);
    }
    c = paint(c, vec3(0.92, 0.9, 0.85) * (1.0 - 0.5 * dusk), max(abs(q.x) - 0.18 + 0.6 * (q.y + 1.35), -q.y - 1.55), a);
    c = paint(c, coat, ellipse(q, vec2(0.0, -0.1), vec2(0.62, 1.0)), a);
    c = paint(c, coat * 1.1, ellipse(q, vec2(0.0, -0.7), vec2(0.45, 0.35)), a);
    c = mouth(c, q, vec2(0.0, -0.78), open, shape, jaw, tongue, vec3(0.6, 0.45, 0.4), a);
  } else if (i == 3) {  // the dog: a round brown head, a light muzzle and a black nose
    c = paint(c, coat, ellipse(q, vec2(0.0), vec2(0.88, 0.85)), a);
    c = paint(c, vec3(0.95, 0.85, 0.7) * (1.0 - 0.5 * dusk), ellipse(q, vec2(0.0, -0.42), vec2(0.55, 0.42)), a);
    c = mouth(c, q, vec2(0.0, -0.55), open, shape, jaw, tongue, vec3(0.4, 0.2, 0.15), a);
    c = paint(c, vec3(0.1), ellipse(q, vec2(0.0, -0.2), vec2(0.2, 0.13)), a);
  } else {  // the duck: a round yellow head and an orange bill that opens
    c = paint(c, coat, length(q) - 0.85, a);
    // The upper bill lifts a little and the lower one drops (further as the jaw snaps), and the inside of the
    // mouth shows between them: drawn first, so each half of the bill covers its own edge of it.
    const float upper = 0.3 * open, lower = -0.22 - 0.5 * open - 0.1 * max(jaw, 0.0);
    const vec2 bill = q - vec2(0.0, -0.35);
    const float between = 0.5 * (upper + lower), gape = 0.5 * (upper - lower);
    c = paint(c, vec3(0.45, 0.08, 0.06), ellipse(bill, vec2(0.0, between), vec2(0.42, gape)), a);
    c = paint(c, vec3(0.95, 0.5, 0.1), ellipse(bill, vec2(0.0, lower), vec2(0.46, 0.12)), a);
    c = paint(c, vec3(1.0, 0.6, 0.15), ellipse(bill, vec2(0.0, upper), vec2(0.55, 0.16)), a);
  }
  return c;
}

// Animal i's head.
vec3 headOf(vec3 c, vec2 p, int i, float dusk, float aa) {
  const vec2 at = vec2(animal(i, 0), animal(i, 1));
  const float s = animal(i, 2);
  if (abs(p.x - at.x) > 1.45 * s || abs(p.y - at.y + 0.05 * s) > 1.75 * s) return c;
  const vec2 q = rotation(animal(i, 3)) * (p - at) / s;
  // A mouth a little open already reads as open: the animals that are not the star talk with small openings.
  const float open = 1.0 - (1.0 - animal(i, 4)) * (1.0 - animal(i, 4)), shape = animal(i, 5), jaw = animal(i, 6);
  const float look = animal(i, 8), brow = animal(i, 9), shut = animal(i, 10), perk = animal(i, 11);
  const float swayA = animal(i, 12), swayB = animal(i, 13), lively = animal(i, 14), tongue = animal(i, 15);
  const float star = animal(i, 17);
  const vec3 coat = coatOf(i) * (1.0 - 0.5 * dusk);
  const float a = aa / s;
  // Ears, behind the head: up with perk, swinging with the two sways.
  for (int side = -1; side <= 1 && abs(q.x) > 0.45; side += 2) {
    const float swing = (side < 0 ? swayA : swayB) * 0.5 + 0.6 * perk * float(side);
    vec2 e = rotation(swing * float(side) * -0.5) * (q - vec2(0.8 * float(side), 0.35));
    if (i == 3) {  // the dog's floppy ears hang
      e = rotation(0.3 * float(side) + 0.4 * swing) * (q - vec2(0.82 * float(side), 0.1));
      c = paint(c, vec3(0.42, 0.24, 0.12) * (1.0 - 0.5 * dusk), ellipse(e, vec2(0.0, -0.3), vec2(0.24, 0.55)), a);
    } else if (i != 4) {
      c = paint(c, coat * 0.9, ellipse(e, vec2(0.22 * float(side), 0.0), vec2(0.32, 0.14)), a);
      c = paint(c, vec3(1.0, 0.7, 0.72), ellipse(e, vec2(0.22 * float(side), 0.0), vec2(0.2, 0.07)), a);
    }
  }
  vec3 lid = i == 1 ? vec3(0.28, 0.24, 0.24) : coat;
  const bool beard = i == 2 && q.y < 0.0 && abs(q.x) < 0.4;
  // Beyond the head's reach only the ears and an outfit piece can show.
  if (length(q) <= 1.25 || beard) c = faceOf(c, q, i, coat, dusk, open, shape, jaw, tongue, a);
  const float apart = i == 2 ? 0.28 : 0.34;
  c = eyes(c, q, i == 4 ? 0.18 : 0.22, apart, look, brow, shut, lid, a);
  for (int side = -1; side <= 1 && abs(q.y + 0.22) < 0.2 && abs(abs(q.x) - 0.55) < 0.25; side += 2) {
    const float cheek = ellipse(q, vec2(0.55 * float(side), -0.22), vec2(0.13, 0.08));
    c = mix(c, vec3(1.0, 0.5, 0.55), (0.25 + 0.5 * lively) * fill(cheek, a * 3.0));
  }
  c = outfit(c, q, i, animal(i, 16), a);
  return c + vec3(0.12, 0.1, 0.0) * star * exp(-dot(q, q));
}

// The fly: a dark body with two glassy wings opening by `wing`, tilted.
vec3 fly(vec3 c, vec2 p, float aa) {
  const vec2 at = vec2(word(12), word(13));
  const float size = 0.012 * zoom();
  if (any(greaterThan(abs(p - at), vec2(4.0 * size)))) return c;
  const vec2 q = rotation(word(15)) * (p - at) / size;
  const float a = aa / size;
  for (int side = -1; side <= 1; side += 2) {
    const vec2 w = rotation(float(side) * (0.3 + 1.1 * word(14))) * (q - vec2(0.3 * float(side), 0.3));
    c = mix(c, vec3(0.85, 0.95, 1.0), 0.7 * fill(ellipse(w, vec2(0.0, 0.9), vec2(0.45, 0.9)), a));
  }
  c = paint(c, vec3(0.12, 0.12, 0.15), ellipse(q, vec2(0.0), vec2(0.55, 0.8)), a);
  return paint(c, vec3(0.6, 0.1, 0.1), ellipse(q, vec2(0.0, 0.75), vec2(0.35, 0.3)), a);
}

// The bluebird: a round blue body, a wing that flaps, an orange beak and an eye.
vec3 bird(vec3 c, vec2 p, float aa) {
  const vec2 at = vec2(word(16), word(17));
  const float size = 0.025 * zoom();
  if (any(greaterThan(abs(p - at), vec2(2.8 * size)))) return c;
  const float facing = word(19) >= 0.0 ? 1.0 : -1.0;
  vec2 q = rotation(0.5 * word(19)) * (p - at) / size;
  q.x *= facing;
  const float a = aa / size;
  c = paint(c, vec3(0.2, 0.4, 0.85), ellipse(q, vec2(-0.9, 0.15), vec2(0.7, 0.22)), a);  // tail
  c = paint(c, vec3(0.25, 0.5, 0.92), ellipse(q, vec2(0.0), vec2(1.0, 0.8)), a);
  c = paint(c, vec3(1.0, 0.7, 0.55), ellipse(q, vec2(0.25, -0.3), vec2(0.55, 0.4)), a);
  c = paint(c, vec3(0.95, 0.55, 0.1), max(abs(q.y - 0.15) - 0.12 + 0.25 * (q.x - 0.9), 0.9 - q.x), a);
  c = paint(c, vec3(0.05), length(q - vec2(0.5, 0.35)) - 0.1, a);
  const vec2 w = rotation(-1.2 * (word(18) - 0.5)) * (q - vec2(-0.1, 0.2));
  return paint(c, vec3(0.15, 0.32, 0.75), ellipse(w, vec2(-0.2, 0.35), vec2(0.55, 0.3)), a);
}

void main() {
  const vec2 size = vec2(word(0), word(1));
  const float aspect = word(2);
  const vec2 p = vec2((pictureCoordinate.x - 0.5) * aspect, 1.0 - pictureCoordinate.y);
  const float aa = 1.2 / size.y;
  const float dusk = 0.6 * animal(0, 18);
  vec3 c = meadow(p, aspect, dusk);
  for (int i = 0; i < 5; ++i) c = body(c, p, i, dusk);
  for (int i = 0; i < 5; ++i) c = headOf(c, p, i, dusk, aa);
  c = fence(c, p, dusk);
  c = grass(c, p, dusk);
  c = fly(c, p, aa);
  c = bird(c, p, aa);
  colour = vec4(c, 1.0);
}
