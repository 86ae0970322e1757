#version 460
// The ring stacker's nursery corner: a papered wall, a wooden floor with a round striped rug, a wooden peg on a
// round base, six painted rings (red to violet, largest first) each with a little face on its front, and a
// smiling ball. Seen from a little above: a ring is an ellipse swept over its thickness, with a hole the peg
// shows through; pieces farther back on the floor are drawn smaller and behind nearer ones. Each piece glows
// with its band and blinks on its beat; the peg wobbles and the stack squashes with the music.
layout(std430, set = 0, binding = 16) readonly buffer RingStacker { float words[64]; } block;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kPieces = 7;
const int kBall = 6;
const float kFloorDepth = 3.733333;
const float kHorizon = 0.38;

float word(int i) { return block.words[i]; }
vec2 piecePlace(int k) { return vec2(word(36 + 4 * k), word(37 + 4 * k)); }
float pieceTilt(int k) { return word(38 + 4 * k); }
float pieceDepth(int k) { return word(28 + k); }
float pieceGlow(int k) { return word(12 + k); }
float eyesOpen(int k) { return word(20 + k); }
float radiusOf(int k) { return k == kBall ? 0.165 : 0.52 - 0.048 * float(k); }
// Nearer pieces are larger: the floor's depth runs from about -0.9 (back) to 0.1 (front).
float scaleOf(float depth) { return 1.0 + 0.42 * depth; }

vec3 paintOf(int k) {
  const vec3 paints[7] = vec3[7](vec3(0.85, 0.08, 0.07), vec3(0.95, 0.38, 0.04), vec3(0.98, 0.78, 0.06),
                                 vec3(0.15, 0.62, 0.16), vec3(0.08, 0.32, 0.85), vec3(0.45, 0.16, 0.72),
                                 vec3(0.96, 0.45, 0.62));
  return paints[k];
}

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

// The wall: cream paper with soft vertical stripes and small stars, a skirting board at its foot.
vec3 wall(vec2 p, float playing) {
  vec3 paper = mix(vec3(0.93, 0.86, 0.72), vec3(0.86, 0.90, 0.95), smoothstep(0.4, 1.2, p.y));
  const float stripe = smoothstep(0.45, 0.5, abs(fract(p.x * 2.2) - 0.5));
  paper = mix(paper, paper * vec3(0.93, 0.95, 1.0), stripe * 0.6);
  const vec2 cell = floor(p * vec2(5.0, 5.0));
  const vec2 local = fract(p * 5.0) - 0.5 - (vec2(hash(cell), hash(cell + 7.0)) - 0.5) * 0.5;
  const float star = 1.0 - smoothstep(0.03, 0.06, length(local) + 0.02 * sin(atan(local.y, local.x) * 5.0));
  const float twinkle = 0.6 + 0.4 * playing * sin(hash(cell + 3.0) * 40.0 + p.x * 3.0);
  paper = mix(paper, vec3(1.0, 0.82, 0.35), star * twinkle * 0.8);
  const float skirting = smoothstep(kHorizon + 0.1, kHorizon + 0.095, p.y);
  return mix(paper, vec3(0.98, 0.96, 0.92) * (0.8 + 0.2 * smoothstep(kHorizon, kHorizon + 0.1, p.y)), skirting);
}

// The floor: honey boards running away from the viewer, and a round striped rug under the peg.
vec3 floorAt(vec2 p, float playing) {
  const float z = (p.y + 0.72) / -0.3;
  const float scale = scaleOf(z / kFloorDepth);
  const float across = p.x / scale;
  const float board = floor(across * 3.0);
  vec3 wood = mix(vec3(0.62, 0.40, 0.20), vec3(0.74, 0.52, 0.28), hash(vec2(board, 1.0)));
  wood *= 0.92 + 0.08 * sin(z * 14.0 + hash(vec2(board, 2.0)) * 20.0 + sin(across * 40.0));
  wood *= 1.0 - 0.5 * smoothstep(0.035, 0.0, abs(fract(across * 3.0) - 0.5) - 0.465);
  const vec2 rug = vec2(across, (z + 0.1) * 0.75);
  const float fromMiddle = length(rug);
  const float rugEdge = smoothstep(1.02, 1.0, fromMiddle);
  const float rings = floor(fromMiddle * 6.0);
  vec3 rugColour = mod(rings, 2.0) < 1.0 ? vec3(0.35, 0.62, 0.72) : vec3(0.95, 0.92, 0.84);
  rugColour = mix(rugColour, vec3(0.97, 0.60, 0.55), step(4.0, rings) * step(rings, 4.0));
  vec3 c = mix(wood, rugColour, rugEdge);
  // The light falls off toward the back and the wall's foot is in soft shadow.
  c *= mix(0.72, 1.0, smoothstep(kHorizon, -0.6, p.y)) * (0.95 + 0.05 * playing);
  return c;
}

vec2 rotate(vec2 v, float a) {
  const float c = cos(a), s = sin(a);
  return vec2(c * v.x + s * v.y, -s * v.x + c * v.y);
}

// A little face centred at q (in the piece's own units, size about 1): eyes that blink and a smile.
float faceInk(vec2 q, float open) {
  const vec2 eye = vec2(abs(q.x) - 0.32, q.y - 0.18);
  const float eyeHeight = mix(0.02, 0.16, open);
  const float eyes = length(eye / vec2(0.11, eyeHeight)) - 1.0;
  const vec2 m = q - vec2(0.0, 0.12);
  const float smile = abs(length(m) - 0.42) - 0.055;
  const float mouth = m.y < -0.18 ? smile : 1.0;
  return 1.0 - smoothstep(-0.04, 0.04, min(eyes * 0.12, mouth));
}

// One ring at `centre`: an ellipse (r, 0.3 r) swept 0.075 up and down. Answers the colour in rgb and the cover
// in a; the hole in its top shows what lies behind.
vec4 ring(vec2 p, int k, vec2 centre, float scale, float tilt, float glow, float open) {
  const float r = radiusOf(k) * scale;
  const float thick = 0.075 * scale;
  const vec2 q = rotate(p - centre, tilt);
  if (abs(q.x) > r + 0.01 || abs(q.y) > 0.3 * r + thick + 0.01) return vec4(0.0);
  const float ry = 0.3 * r;
  const float topY = q.y - thick;
  const float top = length(vec2(q.x / r, topY / ry));
  const float swept = length(vec2(q.x / r, (q.y - clamp(q.y, -thick, thick)) / ry));
  const float hole = length(vec2(q.x / (0.2 * scale), topY / (0.06 * scale)));
  const float aa = 0.012 / r;
  const float cover = (1.0 - smoothstep(1.0 - aa, 1.0 + aa, swept)) * smoothstep(1.0 - 0.1, 1.0 + 0.1, hole);
  const vec3 paint = paintOf(k);
  vec3 c;
  if (top < 1.0) {
    // The top face: lighter toward its back edge, a darker rim round the hole.
    c = paint * (1.05 + 0.25 * topY / ry) * mix(0.7, 1.0, smoothstep(1.0, 1.6, hole));
    c += vec3(0.18) * smoothstep(0.75, 0.95, top) * step(0.0, topY);
  } else {
    // The rounded side: lit from the upper left, shaded toward the bottom and the ends.
    const float around = q.x / r;
    const float side = sqrt(max(0.0, 1.0 - around * around));
    c = paint * (0.45 + 0.5 * side * (0.8 - 0.4 * around)) * (0.85 + 0.15 * (q.y + thick) / (2.0 * thick + 1e-4));
    // The face on the front of the side band.
    // The face sits on the front of the band, below the top face's near edge.
    const float front = q.y + ry;
    const vec2 faceAt = vec2(q.x, front) / (0.1 * scale);
    const float ink = faceInk(faceAt, open) * step(abs(q.x), 0.2 * scale);
    c = mix(c, vec3(0.08, 0.05, 0.04), ink);
    const vec2 cheek = vec2(abs(q.x) - 0.07 * scale, front + 0.01 * scale) / (0.025 * scale);
    c = mix(c, vec3(1.0, 0.45, 0.45), 0.5 * (1.0 - smoothstep(0.7, 1.0, length(cheek))));
  }
  c *= 1.0 + 0.8 * glow;
  return vec4(c, cover);
}

// The smiling ball: a shaded sphere with a soft highlight.
vec4 ball(vec2 p, vec2 centre, float scale, float tilt, float glow, float open) {
  const float r = 0.165 * scale;
  const vec2 q = rotate(p - centre, tilt) / r;
  const float d = length(q);
  if (d > 1.1) return vec4(0.0);
  const vec3 n = vec3(q, sqrt(max(0.0, 1.0 - d * d)));
  const float light = max(dot(n, normalize(vec3(-0.5, 0.6, 0.65))), 0.0);
  vec3 c = paintOf(kBall) * (0.3 + 0.8 * light) + vec3(0.35) * pow(light, 24.0);
  const float ink = faceInk(q * 1.35 + vec2(0.0, 0.1), open);
  c = mix(c, vec3(0.1, 0.05, 0.06), ink);
  c *= 1.0 + 0.8 * glow;
  return vec4(c, 1.0 - smoothstep(1.0 - 0.02 / r, 1.0 + 0.02 / r, d));
}

vec4 pieceAt(vec2 p, int k) {
  const float scale = scaleOf(pieceDepth(k));
  if (k == kBall) return ball(p, piecePlace(k), scale, pieceTilt(k), pieceGlow(k), eyesOpen(k));
  return ring(p, k, piecePlace(k), scale, pieceTilt(k), pieceGlow(k), eyesOpen(k));
}

// The peg on its round base, leaning with its wobble. It is rigid wood: only the stack on it squashes, and its
// knob's top stands at 0.96, the height the rings are lifted over, inside the picture's top edge at every aspect.
vec4 peg(vec2 p, float wobble) {
  const vec2 foot = vec2(0.0, -0.66);
  const vec2 q = rotate(p - foot, wobble);
  // The base: a flattened disc.
  const float baseTop = length(vec2(q.x / 0.62, (q.y - 0.03) / 0.15));
  const float baseSwept = length(vec2(q.x / 0.62, (q.y - clamp(q.y, -0.03, 0.03)) / 0.15));
  vec4 c = vec4(0.0);
  if (baseSwept < 1.0) {
    const vec3 wood = vec3(0.80, 0.58, 0.34);
    c = vec4(baseTop < 1.0 ? wood * (1.0 + 0.15 * q.y / 0.15) : wood * 0.62, 1.0);
  }
  // The stick: a rounded pole from the base up to its knob.
  const float knobRadius = 0.075;
  const float height = 0.96 + 0.66 - knobRadius;
  const float across = abs(q.x);
  if (q.y > 0.0 && q.y < height && across < 0.055) {
    const float roundness = sqrt(1.0 - across * across / (0.055 * 0.055));
    c = vec4(vec3(0.86, 0.66, 0.40) * (0.5 + 0.5 * roundness) * (1.0 - 0.3 * step(0.0, q.x) * (across / 0.055)), 1.0);
  }
  const float knob = length(q - vec2(0.0, height)) / knobRadius;
  if (knob < 1.0) c = vec4(vec3(0.86, 0.66, 0.40) * (0.6 + 0.5 * sqrt(1.0 - knob * knob)), 1.0);
  return c;
}

// Soft shadows of the pieces on the floor, and of the peg's base.
float shadowAt(vec2 p) {
  float dark = 0.0;
  for (int k = 0; k < kPieces; ++k) {
    const float depth = pieceDepth(k);
    const float floorY = depth * kFloorDepth * -0.3 - 0.72;
    if (word(39 + 4 * k) > 0.5) continue;
    const float scale = scaleOf(depth);
    const float r = radiusOf(k) * scale;
    if (abs(p.x - piecePlace(k).x - 0.05) > 1.1 * r || abs(p.y - floorY) > 0.4 * r + 0.05) continue;
    const float above = max(0.0, piecePlace(k).y - floorY - (k == kBall ? 0.1518 : 0.075));
    const vec2 q = (p - vec2(piecePlace(k).x + 0.05, floorY - 0.02)) / vec2(r * 1.05, r * 0.34);
    dark = max(dark, (1.0 - smoothstep(0.5, 1.0, length(q))) * 0.45 / (1.0 + 6.0 * above));
  }
  const vec2 base = (p - vec2(0.05, -0.71)) / vec2(0.75, 0.2);
  return max(dark, (1.0 - smoothstep(0.6, 1.0, length(base))) * 0.4);
}

void main() {
  const vec2 view = vec2(word(0), word(1));
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * view.x, (1.0 - pictureCoordinate.y * 2.0) * view.y);
  const float playing = word(3);
  vec3 c = p.y > kHorizon ? wall(p, playing) : floorAt(p, playing);
  if (p.y <= kHorizon) c *= 1.0 - shadowAt(p);

  // The peg, then the pieces from the back to the front (ties: the higher piece in front).
  const vec4 pegColour = peg(p, word(4));
  c = mix(c, pegColour.rgb, pegColour.a);
  // Only the pieces whose bounds hold this pixel are sorted and drawn; the rest count as drawn already.
  bool drawn[kPieces];
  int covering = 0;
  for (int k = 0; k < kPieces; ++k) {
    const float reach = (radiusOf(k) + 0.05) * scaleOf(pieceDepth(k));
    drawn[k] = any(greaterThan(abs(p - piecePlace(k)), vec2(reach, k == kBall ? reach : 0.3 * reach + 0.1)));
    covering += drawn[k] ? 0 : 1;
  }
  for (int pass = 0; pass < covering; ++pass) {
    int back = -1;
    float backKey = 1e9;
    for (int k = 0; k < kPieces; ++k) {
      const float key = pieceDepth(k) + 0.001 * float(k);
      if (!drawn[k] && key < backKey) {
        back = k;
        backKey = key;
      }
    }
    drawn[back] = true;
    const vec4 piece = pieceAt(p, back);
    c = mix(c, piece.rgb, piece.a);
  }
  // A soft vignette keeps the eye on the toy.
  const vec2 v = pictureCoordinate - 0.5;
  c *= 1.0 - 0.35 * dot(v, v);
  colour = vec4(c, 1.0);
}
