#version 460
#extension GL_EXT_control_flow_attributes : require
// A long-necked dinosaur at the left of a lake, seen from the side under a sky that follows the time of day. Its
// body, neck and tail are soft shapes made of the block's circles; its back plates light up in a wave; its legs
// step and its feet stand in the water when it wades. Rings spread on the lake, three things float and bob, and
// one of four visitors keeps it company: a little flier, a fish that leaps out of the lake, a bird on its back
// and a frog on a lily pad. Scene units: the picture is 2 / fit high, x = 0 in its middle, y up.
layout(std430, set = 0, binding = 16) readonly buffer Dinosaur { vec4 groups[61]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec4 g(int i) { return block.groups[i]; }
mat2 rotation(float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)); }
float hash(vec2 n) { return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453); }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
vec3 paint(vec3 c, vec3 p, float d, float aa) { return mix(c, p, fill(d, aa)); }
float circle(vec2 q, vec2 c, float r) { return length(q - c) - r; }
float ellipse(vec2 q, vec2 c, vec2 r) { return (length((q - c) / r) - 1.0) * min(r.x, r.y); }
float segment(vec2 q, vec2 a, vec2 b, float ra, float rb) {
  const vec2 pa = q - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
  return length(pa - ba * h) - mix(ra, rb, h);
}
float smoothUnion(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}

// The hour's sky at the horizon and overhead, and how dark the night is: worked out once a pixel.
vec3 skyLow;
vec3 skyHigh;
float night;

// Dawn, morning, noon, afternoon, sunset and night, each blending into the next.
void chooseSky(float hour) {
  const vec3 low[6] = vec3[](vec3(0.98, 0.70, 0.55), vec3(0.80, 0.90, 0.98), vec3(0.70, 0.86, 1.00),
                             vec3(0.98, 0.88, 0.66), vec3(1.00, 0.55, 0.32), vec3(0.10, 0.12, 0.28));
  const vec3 high[6] = vec3[](vec3(0.45, 0.50, 0.78), vec3(0.40, 0.66, 0.95), vec3(0.26, 0.55, 0.92),
                              vec3(0.40, 0.58, 0.88), vec3(0.32, 0.24, 0.52), vec3(0.02, 0.03, 0.10));
  const int a = int(floor(hour)) % 6, b = (a + 1) % 6;
  const float f = smoothstep(0.0, 1.0, fract(hour));
  skyLow = mix(low[a], low[b], f);
  skyHigh = mix(high[a], high[b], f);
  night = smoothstep(4.4, 5.0, hour) * (1.0 - smoothstep(5.6, 6.0, hour)) + (1.0 - smoothstep(0.0, 0.4, hour)) * 0.5;
}

vec3 skyColour(float height) { return mix(skyLow, skyHigh, smoothstep(-0.4, 1.0, height)); }

vec3 sky(vec2 p, float hour, float drift, float aa) {
  vec3 c = skyColour(p.y);
  // The sun crosses from the left at dawn to the right at sunset; the moon takes the night.
  const float arc = clamp(hour / 4.8, 0.0, 1.0);
  const vec2 sun = vec2(mix(-1.5, 1.5, arc), -0.2 + 1.0 * sin(3.14159 * arc));
  const vec3 sunColour = mix(vec3(1.0, 0.95, 0.7), vec3(1.0, 0.55, 0.25), abs(arc - 0.5) * 2.0);
  c += (1.0 - night) * sunColour * (0.8 * fill(length(p - sun) - 0.1, aa) + 0.25 * exp(-4.0 * length(p - sun)));
  const vec2 moon = vec2(-0.9, 0.65);
  c = mix(c, vec3(0.95, 0.93, 0.82), night * fill(length(p - moon) - 0.07, aa) * (1.0 - fill(length(p - moon - vec2(0.03, 0.02)) - 0.065, aa)));
  const vec2 cell = floor(p * 40.0);
  if (night > 0.01) c += night * vec3(0.9) * step(0.985, hash(cell)) * fill(length(fract(p * 40.0) - 0.5) - 0.08, 0.05);
  const vec3 cloudColour = mix(vec3(1.0), skyColour(1.0) * 1.2, 0.3 + 0.4 * night);
  if (p.y < 0.4) return c;
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    const float x = mod(-1.9 + 1.4 * float(i) + 0.25 * drift + 0.4 * float(i), 3.8) - 1.9;
    const vec2 cloud = vec2(x, 0.55 + 0.12 * float(i % 2));
    const float d = min(min(circle(p, cloud, 0.08), circle(p, cloud + vec2(0.09, -0.02), 0.06)),
                        circle(p, cloud - vec2(0.1, 0.025), 0.055));
    c = mix(c, cloudColour, 0.75 * fill(d, 0.02));
  }
  return c;
}

// Far hills, the grassy shore and the lake lying on it.
vec3 land(vec3 c, vec2 p, float hour, float aa) {
  const vec3 light = mix(vec3(1.0), vec3(0.35, 0.4, 0.6), night) * mix(vec3(1.0), vec3(1.05, 0.85, 0.75), smoothstep(3.6, 4.6, hour) * (1.0 - night));
  const float hill = -0.22 + 0.08 * sin(p.x * 2.1 + 0.6) + 0.05 * sin(p.x * 4.7);
  c = paint(c, vec3(0.42, 0.55, 0.50) * light, p.y - hill, aa * 2.0);
  const float ground = -0.36 + 0.02 * sin(p.x * 3.0);
  if (p.y < ground + aa) {
    const vec3 grass = mix(vec3(0.40, 0.62, 0.28), vec3(0.30, 0.50, 0.22), smoothstep(-0.4, -1.1, p.y));
    c = mix(c, grass * (0.92 + 0.08 * hash(floor(p * vec2(90.0, 30.0)))) * light, fill(p.y - ground, aa));
  }
  return c;
}

vec3 lake(vec3 c, vec2 p, float hour, float phase, float high, float aa) {
  const float d = ellipse(p, vec2(1.3, -0.8), vec2(1.3, 0.3));
  if (d > 0.03) return c;
  vec3 water = mix(skyColour(0.8) * 0.75, vec3(0.10, 0.32, 0.45), 0.45);
  water = mix(water, water * 0.7, smoothstep(-0.6, -1.1, p.y));
  // Glints on the water, brighter with the high band.
  const float glint = sin(p.x * 40.0 + phase * 3.0 + sin(p.y * 60.0)) * sin(p.y * 90.0 - phase * 2.0);
  water += smoothstep(0.8, 1.0, glint) * (0.08 + 0.25 * high) * (1.0 - 0.6 * night);
  [[dont_unroll]] for (int i = 0; i < 6; ++i) {
    const vec4 ring = g(45 + i);
    if (ring.w <= 0.0) continue;
    const float r = length((p - ring.xy) / vec2(1.0, 0.28));
    water += vec3(0.9, 0.95, 1.0) * ring.w * 0.6 * exp(-pow((r - ring.z) / 0.012, 2.0)) * smoothstep(0.0, 0.02, ring.z + 0.02);
  }
  c = paint(c, vec3(0.55, 0.48, 0.32), d - 0.025, aa);
  return paint(c, water, d, aa);
}

vec3 floater(vec3 c, vec2 p, vec4 f, float aa) {
  const vec2 q = p - f.xy;
  if (f.w < 0.1) {
    // A lily pad with a pink flower.
    c = paint(c, vec3(0.25, 0.55, 0.25), max(ellipse(q, vec2(0.0), vec2(f.z, 0.28 * f.z)), -ellipse(q, vec2(0.06, 0.0), vec2(0.05, 0.005))), aa);
    c = paint(c, vec3(1.0, 0.6, 0.75), ellipse(q, vec2(0.0, 0.02), vec2(0.03, 0.022)), aa);
    return paint(c, vec3(1.0, 0.9, 0.4), circle(q, vec2(0.0, 0.03), 0.008), aa);
  }
  if (f.w < 0.4) {
    // A yellow toy duck.
    c = paint(c, vec3(1.0, 0.82, 0.2), ellipse(q, vec2(0.0, 0.02), vec2(f.z * 0.55, f.z * 0.3)), aa);
    c = paint(c, vec3(1.0, 0.82, 0.2), circle(q, vec2(0.03, 0.07), 0.025), aa);
    c = paint(c, vec3(1.0, 0.45, 0.1), ellipse(q, vec2(0.06, 0.065), vec2(0.014, 0.006)), aa);
    return paint(c, vec3(0.05), circle(q, vec2(0.037, 0.077), 0.005), aa);
  }
  // A drifting log.
  c = paint(c, vec3(0.45, 0.30, 0.18), segment(q, vec2(-f.z * 0.6, 0.0), vec2(f.z * 0.6, 0.01), 0.025, 0.025), aa);
  return paint(c, vec3(0.70, 0.55, 0.35), ellipse(q, vec2(f.z * 0.6, 0.01), vec2(0.01, 0.024)), aa);
}

// The dinosaur's skin: green, teal or amber by the variant, its belly lighter.
vec3 skin(float variant, float shade) {
  const vec3 tones[3] = vec3[](vec3(0.38, 0.66, 0.36), vec3(0.30, 0.60, 0.62), vec3(0.80, 0.58, 0.30));
  return tones[int(variant) % 3] * shade;
}

// The whole silhouette as one soft shape: body, neck, tail and head.
float shape(vec2 p, out float belly) {
  const vec4 body = g(3);
  const float tilt = g(4).x;
  const vec2 local = rotation(-tilt) * (p - body.xy);
  float d = ellipse(local, vec2(0.0), body.zw);
  belly = smoothstep(-0.05, -0.25, local.y / body.w * 0.3);
  const vec4 waves = g(2);
  // A link farther than its length and thickness from the pixel cannot change the outline; the neck lies right
  // of its start and the tail left of its root.
  const bool nearNeck = p.x > g(9).x - 0.3;
  const bool nearTail = p.x < g(18).x + 0.3;
  [[dont_unroll]] for (int k = 0; k < 8; ++k) {
    if (!nearNeck) break;
    if (length(p - g(9 + k).xy) > 0.42) continue;
    const float t = float(k) / 8.0;
    const float ripple = 0.025 * sin(3.14159 * t) * waves[k % 3];
    const vec4 a = g(9 + k), b = g(10 + k);
    d = smoothUnion(d, segment(p, a.xy + vec2(ripple, 0.0), b.xy + vec2(0.025 * sin(3.14159 * (t + 0.125)) * waves[(k + 1) % 3], 0.0), a.z, b.z), 0.04);
  }
  [[dont_unroll]] for (int k = 0; k < 8; ++k) {
    if (!nearTail) break;
    if (length(p - g(18 + k).xy) > 0.42) continue;
    const vec4 a = g(18 + k), b = g(19 + k);
    d = smoothUnion(d, segment(p, a.xy, b.xy, a.z, b.z), 0.04);
  }
  const vec4 head = g(5);
  const float angle = g(6).x;
  const vec2 h = rotation(-angle) * (p - head.xy);
  const float skull = ellipse(h, vec2(0.0), head.zw);
  const float snout = ellipse(h, vec2(0.12, -0.03), vec2(0.12, 0.08));
  d = smoothUnion(d, smoothUnion(skull, snout, 0.04), 0.05);
  return d;
}

vec3 leg(vec3 c, vec2 p, int i, float variant, float shade, float aa) {
  const vec4 l = g(27 + i);
  if (abs(p.x - l.z) > 0.2 || p.y > l.y + 0.12) return c;
  const vec4 foot = g(31 + i);
  const float d = segment(p, l.xy, l.zw + vec2(0.0, 0.04), foot.y * 1.05, foot.y * 0.9);
  c = paint(c, skin(variant, shade) * 0.7, d - 0.008, aa);
  c = paint(c, skin(variant, shade), d, aa);
  // Three pale toenails along the front of the foot.
  [[dont_unroll]] for (int k = 0; k < 3; ++k) {
    const vec2 nail = l.zw + vec2(-0.03 + 0.03 * float(k) + 0.02, -0.03);
    c = paint(c, vec3(0.95, 0.9, 0.78) * shade, ellipse(p, nail, vec2(0.012, 0.009)), aa);
  }
  // A foot standing in the lake sinks behind the water line.
  const float sunk = foot.x * fill(p.y - (l.w + 0.03), aa) * fill(d, aa);
  return mix(c, vec3(0.12, 0.34, 0.45), 0.55 * sunk);
}

vec3 dinosaur(vec3 c, vec2 p, float aa) {
  const float variant = g(54).z;
  const float shade = mix(1.0, 0.55, night);
  // The far legs first, darker, then the body over them, then the near legs.
  c = leg(c, p, 0, variant, shade * 0.72, aa);
  c = leg(c, p, 1, variant, shade * 0.72, aa);
  // The back plates, behind the outline, lit by a crisp sound.
  const float glint = g(58).w;
  const float resting[10] = float[](0.024, 0.032, 0.040, 0.046, 0.050, 0.050, 0.050, 0.044, 0.038, 0.032);
  [[dont_unroll]] for (int k = 0; k < 10; ++k) {
    const vec4 plate = g(35 + k);
    if (length(p - plate.xy) > 0.15) continue;
    const float d = min(circle(p, plate.xy, plate.z * 1.1), segment(p, plate.xy - vec2(0.0, plate.z * 0.4), plate.xy + vec2(0.0, plate.z * 1.6), plate.z * 0.9, 0.006));
    c = paint(c, vec3(0.66, 0.32, 0.14) * shade, d - 0.007, aa);
    const float lit = clamp(glint * 1.2 * exp(-pow((float(k) / 9.0 - 0.5) * 1.5, 2.0)) + (plate.z / resting[k] - 1.0) * 1.6, 0.0, 1.0);
    c = paint(c, mix(vec3(0.95, 0.55, 0.25) * shade, vec3(1.0, 0.92, 0.5), lit), d, aa);
  }
  float belly;
  const float d = shape(p, belly);
  if (d < 0.03) {
    vec3 body = skin(variant, shade);
    body = mix(body, mix(body, vec3(0.95, 0.88, 0.65) * shade, 0.45), belly);
    body *= 0.85 + 0.15 * smoothstep(0.0, -0.06, d);
    // Spots along the back.
    const float spot = fill(length(fract(p * vec2(9.0, 11.0)) - 0.5) - 0.16, 0.03) * step(0.55, hash(floor(p * vec2(9.0, 11.0))));
    body = mix(body, body * 0.8, spot * (1.0 - belly));
    c = paint(c, body * 0.7, d - 0.008, aa);
    c = paint(c, body, d, aa);
  }
  c = leg(c, p, 2, variant, shade * 0.95, aa);
  c = leg(c, p, 3, variant, shade * 0.95, aa);
  return c;
}

vec3 face(vec3 c, vec2 p, float aa) {
  const vec4 head = g(5);
  const vec4 head2 = g(6);
  const vec4 eye = g(7);
  const vec4 pupil = g(8);
  const vec2 h = rotation(-head2.x) * (p - head.xy);
  // The mouth: a line along the snout that opens with the jaw and snaps shut on a chomp.
  const float open = clamp(head2.y - max(g(2).w, 0.0), 0.0, 0.6);
  const vec2 corner = vec2(0.02, -0.05);
  const vec2 lip = rotation(-0.35 * open) * vec2(0.2, 0.0);
  c = paint(c, vec3(0.25, 0.08, 0.08), segment(h, corner, corner + vec2(0.2, -0.005), 0.004, 0.004), aa);
  c = paint(c, vec3(0.45, 0.12, 0.12), max(segment(h, corner, corner + lip, 0.002, 0.002 + 0.04 * open), -h.y + corner.y - 0.004), aa);
  c = paint(c, vec3(0.12), circle(h, vec2(0.22, 0.01), 0.008), aa);
  // The cheek's blush brightens with the swell.
  c = mix(c, vec3(1.0, 0.55, 0.55), 0.35 * (0.4 + 0.6 * g(1).x) * fill(ellipse(h, vec2(0.02, -0.03), vec2(0.04, 0.025)), 0.02));
  // The eye, its pupil and its lid.
  const vec2 e = p - eye.xy;
  c = paint(c, vec3(0.98), ellipse(e, vec2(0.0), vec2(eye.z, eye.w) * 0.6), aa);
  c = paint(c, vec3(0.08, 0.06, 0.05), circle(e, pupil.xy, pupil.z * 0.6), aa);
  c = paint(c, vec3(1.0), circle(e, pupil.xy + vec2(0.008, 0.01), 0.006), aa);
  const float lid = clamp(head2.z, 0.0, 1.0);
  const float lidLine = eye.w * 0.6 * (1.0 - 2.0 * lid);
  c = paint(c, skin(g(54).z, 0.85), max(ellipse(e, vec2(0.0), vec2(eye.z, eye.w) * 0.64), lidLine - e.y), aa);
  c = paint(c, vec3(0.15), max(ellipse(e, vec2(0.0), vec2(eye.z, eye.w) * 0.64), abs(e.y - lidLine) - 0.003) , aa * lid + aa);
  return c;
}

// A fern twig hanging from the mouth swings with the dinosaur's sway; leaves fly when it chomps.
vec3 fern(vec3 c, vec2 p, float aa) {
  const vec4 head = g(5);
  const vec2 mouth = head.xy + rotation(g(6).x) * vec2(0.2, -0.06);
  const float a = g(60).x;
  const vec2 tip = mouth + 0.168 * vec2(sin(a), -cos(a));
  c = paint(c, vec3(0.30, 0.45, 0.15), segment(p, mouth, tip, 0.006, 0.004), aa);
  [[dont_unroll]] for (int i = 1; i < 5; ++i) {
    const vec2 at = mix(mouth, tip, float(i) / 5.0);
    const vec2 side = normalize(vec2(cos(a), sin(a)));
    c = paint(c, vec3(0.35, 0.62, 0.22), ellipse(p, at + side * 0.025, vec2(0.025, 0.01)), aa);
    c = paint(c, vec3(0.35, 0.62, 0.22), ellipse(p, at - side * 0.025, vec2(0.025, 0.01)), aa);
  }
  const float chomp = g(59).w;
  if (chomp > 0.01) {
    [[dont_unroll]] for (int i = 0; i < 4; ++i) {
      const vec2 fly = mouth + vec2(0.05 + 0.06 * float(i), 0.03 * float(i % 2) - 0.02) * (0.5 + chomp);
      c = mix(c, vec3(0.4, 0.7, 0.25), chomp * fill(ellipse(p, fly, vec2(0.014, 0.007)), aa));
    }
  }
  return c;
}

vec3 flier(vec3 c, vec2 p, float level, float aa) {
  const vec4 f = g(56);
  const vec2 q = rotation(-f.w) * (p - f.xy) / 2.2;
  const float wing = mix(-0.5, 0.8, f.z);
  const vec3 tone = mix(c, vec3(0.55, 0.35, 0.75), level);
  c = paint(c, tone * 0.85, segment(q, vec2(-0.01, 0.0), vec2(-0.07, 0.07 * wing), 0.012, 0.004), aa);
  c = paint(c, tone, ellipse(q, vec2(0.0), vec2(0.04, 0.018)), aa);
  c = paint(c, tone, circle(q, vec2(0.04, 0.012), 0.016), aa);
  c = paint(c, mix(c, vec3(1.0, 0.7, 0.2), level), segment(q, vec2(0.05, 0.012), vec2(0.075, 0.006), 0.005, 0.001), aa);
  c = paint(c, tone * 1.1, segment(q, vec2(0.0, 0.0), vec2(0.06, 0.07 * wing), 0.012, 0.004), aa);
  return c;
}

vec3 jumper(vec3 c, vec2 p, float level, float aa) {
  const vec4 j = g(57);
  if (j.w <= 0.0) return c;
  const vec2 q = rotation(-j.z) * (p - j.xy) / 1.6;
  const vec3 tone = mix(c, vec3(0.95, 0.5, 0.25), level);
  c = paint(c, tone, ellipse(q, vec2(0.0), vec2(0.06, 0.025)), aa);
  c = paint(c, tone * 0.9, max(abs(q.y) - (-0.06 - q.x) * 0.8, max(q.x + 0.1, -q.x - 0.055)), aa);
  return paint(c, mix(c, vec3(0.05), level), circle(q, vec2(0.035, 0.006), 0.006), aa);
}

vec3 percher(vec3 c, vec2 p, float level, float aa) {
  const vec4 b = g(58);
  const vec2 q = (p - b.xy - vec2(0.0, 0.02 * b.z)) / 1.5;
  const vec3 tone = mix(c, vec3(0.35, 0.55, 0.95), level);
  c = paint(c, tone, ellipse(q, vec2(0.0, 0.025), vec2(0.035, 0.03)), aa);
  c = paint(c, tone, circle(q, vec2(0.03, 0.06), 0.02), aa);
  c = paint(c, mix(c, vec3(1.0, 0.75, 0.2), level), segment(q, vec2(0.045, 0.06), vec2(0.07, 0.055), 0.006, 0.001), aa);
  c = paint(c, mix(c, vec3(0.05), level), circle(q, vec2(0.035, 0.066), 0.005), aa);
  return paint(c, mix(c, vec3(1.0, 0.95, 0.6), level * b.w), circle(q, vec2(-0.01, 0.03), 0.012), aa);
}

// The frog sits on its pad and ducks down while the dinosaur calls.
vec3 frog(vec3 c, vec2 p, float aa) {
  const vec4 f = g(59);
  const vec2 pad = vec2(f.x, -0.96);
  c = paint(c, vec3(0.22, 0.50, 0.24), ellipse(p, pad, vec2(0.12, 0.03)), aa);
  const float showing = clamp(f.y, 0.0, 1.0);
  if (showing < 0.01) return c;
  const vec2 q = (p - pad) / 1.5 - vec2(0.0, 0.045 * showing);
  const vec3 tone = mix(c, vec3(0.45, 0.80, 0.30), showing);
  c = paint(c, tone, max(ellipse(q, vec2(0.0, -0.01), vec2(0.045, 0.035)), -q.y - 0.045 * showing + 0.02), aa);
  c = paint(c, tone, circle(q, vec2(-0.02, 0.025), 0.014), aa);
  c = paint(c, tone, circle(q, vec2(0.02, 0.025), 0.014), aa);
  c = paint(c, mix(c, vec3(0.05), showing), circle(q, vec2(-0.02, 0.027), 0.006), aa);
  return paint(c, mix(c, vec3(0.05), showing), circle(q, vec2(0.02, 0.027), 0.006), aa);
}

void main() {
  const vec4 view = g(0);
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * view.x, 1.0 - pictureCoordinate.y * 2.0) / view.z;
  const float aa = view.y;
  const vec4 day = g(54);
  const vec4 levels = g(55);
  chooseSky(day.x);
  vec3 c = sky(p, day.x, g(1).w, aa);
  c = land(c, p, day.x, aa);
  c = lake(c, p, day.x, day.y, day.w, aa);
  if (abs(p.x - g(59).x) < 0.15 && p.y < -0.8) c = frog(c, p, aa);
  [[dont_unroll]] for (int k = 0; k < 3; ++k) {
    if (length(p - g(51 + k).xy) < 0.12) c = floater(c, p, g(51 + k), aa);
  }
  if (levels.y > 0.01 && length(p - g(57).xy) < 0.2) c = jumper(c, p, levels.y, aa);
  // The dinosaur's box, less the sky over its back and tail that only the neck could reach.
  const bool underBack = p.y < g(3).y + g(3).w + 0.25;
  const bool byNeck = p.x > g(9).x - 0.3;
  if (p.x < g(5).x + 0.5 && p.x > g(26).x - 0.25 && p.y < g(5).y + 0.3 && p.y > -0.75 && (underBack || byNeck)) {
    c = dinosaur(c, p, aa);
  }
  if (length(p - g(5).xy) < 0.3) c = face(c, p, aa);
  if (length(p - g(5).xy) < 0.45) c = fern(c, p, aa);
  if (levels.z > 0.01 && length(p - g(58).xy) < 0.2) c = percher(c, p, levels.z, aa);
  if (levels.x > 0.01 && length(p - g(56).xy) < 0.3) c = flier(c, p, levels.x, aa);
  colour = vec4(c, 1.0);
}
