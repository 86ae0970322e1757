#version 460
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
// A painted wooden busy board. On the left six little doors in two rows of three, each held by its latch (a
// sliding bolt, a hook, a door chain, a hasp, a gate latch that lifts and a turn button); a door swings open to
// show its friend, who hops. On the right a big arched door with a ring knocker that knocks on the beat; it
// opens on the swells to a mouse hopping in the doorway, one of nine friends inside, and the user's picture
// hangs above it. Board units: the picture is 2 * zoom high, x = 0 in its middle, y up.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer LatchBoard { vec4 rows[26]; } block;
layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D incomingPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kPi = 3.14159265;
const vec2 kHalfDoor = vec2(0.22, 0.29);
const vec2 kBigDoor = vec2(1.12, -0.40);
// The latches are drawn this much larger than their door's own units, so that each reads as a toy's latch.
const float kLatchGrow = 1.5;
const float kChainGrow = 1.3;
// The picture and the big door share the right of the board, split at this height: the door's arch stays below
// it and the picture's frame above it.
const float kDoorTop = 0.22;
const vec2 kPictureCentre = vec2(1.12, 0.60);
const float kPictureHalf = 0.30;

vec4 r(int i) { return block.rows[i]; }
mat2 rotation(float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)); }
float hash(vec2 n) { return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453); }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
vec3 paint(vec3 c, vec3 p, float d, float aa) { return mix(c, p, fill(d, aa)); }
float circle(vec2 q, vec2 c, float radius) { return length(q - c) - radius; }
float box(vec2 q, vec2 c, vec2 h, float radius) {
  const vec2 d = abs(q - c) - h + radius;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - radius;
}
float segment(vec2 q, vec2 a, vec2 b, float radius) {
  const vec2 pa = q - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0)) - radius;
}

const float kColumnStep = 0.68;
vec2 doorCentre(int i) { return vec2(-1.30 + kColumnStep * float(i % 3), i < 3 ? 0.45 : -0.45); }

vec3 friendColour(int who) {
  const vec3 tones[9] = vec3[](vec3(0.72, 0.50, 0.30), vec3(0.95, 0.65, 0.30), vec3(0.45, 0.75, 0.40),
                              vec3(0.95, 0.95, 0.92), vec3(0.60, 0.50, 0.75), vec3(1.00, 0.85, 0.30),
                              vec3(0.55, 0.70, 0.95), vec3(0.95, 0.55, 0.65), vec3(0.65, 0.65, 0.65));
  return tones[clamp(who, 0, 8)];
}

// A round friend's face: its ears tell who it is (round, pointed, long, none).
vec3 friendFace(vec3 c, vec2 q, int who, float size, float aa) {
  const vec3 tone = friendColour(who);
  const int ears = who % 4;
  const vec2 e = vec2(0.62, 0.7) * size;
  if (ears == 0) {
    c = paint(c, tone * 0.85, min(circle(q, -e * vec2(1, -1), 0.3 * size), circle(q, e, 0.3 * size)), aa);
  } else if (ears == 1) {
    c = paint(c, tone * 0.85, min(segment(q, vec2(-0.5, 0.6) * size, vec2(-0.7, 1.15) * size, 0.12 * size),
                                  segment(q, vec2(0.5, 0.6) * size, vec2(0.7, 1.15) * size, 0.12 * size)), aa);
  } else if (ears == 2) {
    c = paint(c, tone * 0.85, min(segment(q, vec2(-0.3, 0.7) * size, vec2(-0.38, 1.6) * size, 0.14 * size),
                                  segment(q, vec2(0.3, 0.7) * size, vec2(0.38, 1.6) * size, 0.14 * size)), aa);
  }
  c = paint(c, tone, circle(q, vec2(0.0), size), aa);
  c = paint(c, mix(tone, vec3(1.0), 0.5), circle(q, vec2(0.0, -0.35) * size, 0.42 * size), aa);
  c = paint(c, vec3(0.08), min(circle(q, vec2(-0.35, 0.2) * size, 0.11 * size), circle(q, vec2(0.35, 0.2) * size, 0.11 * size)), aa);
  c = paint(c, vec3(0.25, 0.1, 0.1), circle(q, vec2(0.0, -0.22) * size, 0.1 * size), aa);
  return paint(c, vec3(1.0, 0.6, 0.6) * tone, min(circle(q, vec2(-0.58, -0.15) * size, 0.13 * size), circle(q, vec2(0.58, -0.15) * size, 0.13 * size)), aa * 3.0);
}

// The board is painted: a soft teal coat with the grain still showing through, a cream band round its edge and
// little painted flowers scattered between the doors.
vec3 board(vec2 p, float aa) {
  const float grain = 0.5 + 0.5 * sin(p.y * 60.0 + 4.0 * sin(p.x * 3.0 + p.y * 7.0));
  vec3 c = vec3(0.45, 0.72, 0.70) * (0.92 + 0.08 * grain);
  const vec2 edge = vec2(r(0).x, 1.0) * r(0).y;
  const float band = max(abs(p.x) - edge.x, abs(p.y) - edge.y);
  c = paint(c, vec3(0.96, 0.90, 0.74) * (0.94 + 0.06 * grain), abs(band + 0.07) - 0.025, aa);
  const vec2 cell = floor(p / 0.34);
  const vec2 spot = (cell + 0.5 + 0.6 * (vec2(hash(cell), hash(cell + 5.0)) - 0.5)) * 0.34;
  const vec2 f = p - spot;
  const float petals = length(f) - 0.035 - 0.012 * cos(5.0 * atan(f.y, f.x));
  const vec3 flowerPaints[3] = vec3[](vec3(0.98, 0.80, 0.85), vec3(1.0, 0.92, 0.55), vec3(0.85, 0.82, 1.0));
  c = paint(c, flowerPaints[int(hash(cell + 9.0) * 3.0) % 3], petals, aa);
  c = paint(c, vec3(0.95, 0.65, 0.25), length(f) - 0.012, aa);
  return c * (1.0 - 0.15 * length(p * vec2(0.4, 0.6)));
}

// The latch of door i in the door's own frame (its centre at 0), worked by the block's row, drawn kLatchGrow times
// its own size about the door's edge (the chain kChainGrow times about the door's middle, so that it still spans
// the door).
vec3 latchShape(vec3 c, vec2 q, int i, float aa);
vec3 latch(vec3 c, vec2 q, int i, float aa) {
  if (i == 2) return latchShape(c, q / kChainGrow, i, aa / kChainGrow);
  const vec2 at = vec2(kHalfDoor.x, 0.0);
  return latchShape(c, at + (q - at) / kLatchGrow, i, aa / kLatchGrow);
}
vec3 latchShape(vec3 c, vec2 q, int i, float aa) {
  const vec3 brass = vec3(0.85, 0.68, 0.28);
  const vec3 iron = vec3(0.35, 0.36, 0.40);
  const vec2 at = vec2(kHalfDoor.x, 0.0);
  if (i == 0) {
    const vec4 bolt = r(1);
    c = paint(c, iron, box(q, at + vec2(0.05, 0.0), vec2(0.08, 0.025), 0.01), aa);
    const float x = -0.08 + 0.14 * (1.0 - bolt.x) + bolt.y;
    c = paint(c, brass, box(q, at + vec2(x, 0.0), vec2(0.09, 0.012), 0.008), aa);
    return paint(c, brass * 0.8, circle(q, at + vec2(x - 0.02, 0.03), 0.018), aa);
  }
  if (i == 1) {
    const vec4 hook = r(2);
    const vec2 pivot = at + vec2(0.07, 0.06);
    c = paint(c, iron, circle(q, pivot, 0.018), aa);
    const vec2 tip = pivot + rotation(hook.x * 2.0 + hook.y) * vec2(-0.02, -0.12);
    c = paint(c, brass, segment(q, pivot, tip, 0.01), aa);
    c = paint(c, brass, max(abs(length(q - tip - vec2(-0.02, 0.0)) - 0.02) - 0.008, q.y - tip.y), aa);
    return paint(c, iron, abs(circle(q, at + vec2(-0.04, -0.05), 0.02)) - 0.006, aa);
  }
  if (i == 2) {
    const vec2 origin = vec2(-0.17, -0.1);
    const vec2 local = q - origin;
    const vec4 bounds = r(11);
    c = paint(c, iron, circle(q, origin + vec2(-0.02, 0.12), 0.02), aa);
    c = paint(c, iron, box(q, origin + vec2(0.36, 0.12), vec2(0.03, 0.012), 0.005), aa);
    if (local.x < bounds.x || local.y < bounds.y || local.x > bounds.z || local.y > bounds.w) return c;
    float d = 1e9;
    [[dont_unroll]] for (int k = 0; k < 7; ++k) {
      const vec4 pair = r(7 + k / 2);
      const vec4 next = r(7 + (k + 1) / 2);
      const vec2 a = (k % 2 == 0) ? pair.xy : pair.zw;
      const vec2 b = (k % 2 == 0) ? pair.zw : next.xy;
      d = min(d, abs(segment(local, a, b, 0.012)) - 0.004);
    }
    return paint(c, vec3(0.75, 0.72, 0.68) * (0.9 + 0.3 * r(3).x), d, aa);
  }
  if (i == 3) {
    const vec4 hasp = r(4);
    const vec2 hinge = at + vec2(0.1, 0.0);
    c = paint(c, iron, circle(q, at + vec2(-0.02, 0.0), 0.03), aa);
    const vec2 flap = rotation(hasp.x + hasp.y) * vec2(-0.14, 0.0);
    c = paint(c, brass, segment(q, hinge, hinge + flap, 0.028), aa);
    return paint(c, iron, circle(q, hinge, 0.012), aa);
  }
  if (i == 4) {
    const vec4 gate = r(5);
    const vec2 pivot = at + vec2(0.1, 0.02);
    c = paint(c, iron, box(q, at + vec2(-0.04, 0.0), vec2(0.015, 0.04), 0.006), aa);
    const vec2 end = pivot + rotation(gate.x * 0.9 + gate.y) * vec2(-0.19, 0.0);
    c = paint(c, iron * 1.3, segment(q, pivot, end, 0.012), aa);
    return paint(c, brass, circle(q, pivot, 0.02), aa);
  }
  const vec4 button = r(6);
  const vec2 centre = at + vec2(0.03, 0.0);
  const vec2 qq = rotation(-(button.x + button.y)) * (q - centre);
  c = paint(c, vec3(0.75, 0.25, 0.2), box(qq, vec2(0.0), vec2(0.035, 0.1), 0.03), aa);
  return paint(c, brass, circle(q, centre, 0.018), aa);
}

vec3 littleDoor(vec3 c, vec2 p, int i, float sway, float aa) {
  const vec2 q = p - doorCentre(i);
  const vec4 door = r(17 + i);
  const int who = int(r(23 + i / 4)[i % 4] + 0.5);
  const vec3 paintColours[6] = vec3[](vec3(0.85, 0.30, 0.25), vec3(0.25, 0.55, 0.85), vec3(0.95, 0.75, 0.25),
                                      vec3(0.35, 0.70, 0.40), vec3(0.60, 0.40, 0.75), vec3(0.95, 0.50, 0.20));
  // The frame and the dark room behind the door, with the friend in it.
  c = paint(c, vec3(0.45, 0.30, 0.18), box(q, vec2(0.0), kHalfDoor + 0.04, 0.04), aa);
  const float inside = box(q, vec2(0.0), kHalfDoor, 0.03);
  c = paint(c, vec3(0.18, 0.12, 0.10) + 0.1 * door.z, inside, aa);
  if (inside < 0.0 && door.x > 0.002) {
    const vec2 face = vec2(0.02 * sin(door.w) + 0.03 * sway, -0.06 + 1.6 * door.y + 0.01 * sin(door.w * 2.0));
    c = friendFace(c, q - face, who, 0.12, aa);
  }
  // The door swings about its left hinge, narrowing as it turns towards us.
  const float open = clamp(door.x / 1.25, 0.0, 1.0);
  const float width = 2.0 * kHalfDoor.x * cos(open * 1.45);
  const float left = -kHalfDoor.x;
  const vec2 leaf = vec2(left + 0.5 * width, 0.0);
  const float leafShape = box(q, leaf, vec2(0.5 * abs(width), kHalfDoor.y), 0.03);
  const vec3 leafColour = paintColours[i] * (0.75 + 0.25 * cos(open * 1.45));
  c = paint(c, leafColour * 0.7, leafShape - 0.008, aa);
  c = paint(c, leafColour, leafShape, aa);
  c = paint(c, mix(leafColour, vec3(1.0), 0.25), box(q, leaf, vec2(0.35 * abs(width), 0.17), 0.02), aa * 2.0);
  // The latch is fixed to the frame: it stays in view, worked open, while its door stands open.
  return latch(c, q, i, aa);
}

// With no picture chosen the frame holds a painted one: a sun over green hills under a blue sky.
vec3 paintedPicture(vec2 uv, float aa) {
  vec3 c = mix(vec3(0.55, 0.78, 0.95), vec3(0.85, 0.93, 1.0), uv.y);
  c = paint(c, vec3(1.0, 0.82, 0.30), length(uv - vec2(0.7, 0.28)) - 0.13, aa);
  c = paint(c, vec3(0.45, 0.72, 0.35), length((uv - vec2(0.25, 1.15)) / vec2(0.75, 0.55)) - 1.0, aa);
  return paint(c, vec3(0.30, 0.60, 0.28), length((uv - vec2(0.85, 1.2)) / vec2(0.6, 0.5)) - 1.0, aa);
}

vec3 picture(vec3 c, vec2 p, float aa) {
  const vec2 centre = kPictureCentre;
  const vec4 fades = r(14);
  const float aspect = mix(fades.y, fades.z, fades.x);
  const vec2 half_ = aspect >= 1.0 ? vec2(kPictureHalf, kPictureHalf / aspect) : vec2(kPictureHalf * aspect, kPictureHalf);
  c = paint(c, vec3(0.55, 0.35, 0.2), box(p, centre, half_ + 0.05, 0.03), aa);
  c = paint(c, vec3(0.85, 0.65, 0.3), box(p, centre, half_ + 0.025, 0.015), aa);
  if (box(p, centre, half_, 0.0) > 0.0) return c;
  const vec2 uv = (p - centre) / (2.0 * half_) * vec2(1.0, -1.0) + 0.5;
  if (r(0).w < 0.5) return paintedPicture(uv, aa / (2.0 * half_.y));
  const vec2 spot = chosenPictureSpot(uv);
  vec3 shown = texture(sampler2D(currentPicture, pictureLinear), spot).rgb;
  if (fades.x > 0.0) shown = mix(shown, texture(sampler2D(incomingPicture, pictureLinear), spot).rgb, fades.x);
  return shown;
}

// The mouse, kMouseGrow times its own units; its spots lie clear of the open leaf by the hinge.
const float kMouseGrow = 1.6;
vec3 mouse(vec3 c, vec2 p, float aa) {
  const vec4 m = r(15);
  const float spot = r(13).y;
  const vec2 base = kBigDoor + vec2(-0.06 + 0.045 * spot, -0.42 - 0.06 * m.w);
  const vec2 q = rotation(-m.z * 0.6) * (p - base - vec2(0.0, m.x)) / kMouseGrow;
  aa /= kMouseGrow;
  const float squash = 1.0 + 0.3 * clamp(m.y, 0.0, 1.0);
  const vec2 s = q * vec2(1.0 / squash, squash);
  const vec3 grey = vec3(0.62, 0.60, 0.62);
  c = paint(c, grey * 0.8, segment(s, vec2(-0.06, 0.02), vec2(-0.14, 0.08), 0.006), aa);
  c = paint(c, grey, length(s / vec2(0.07, 0.045) - vec2(0.0, 1.0)) - 1.0, aa);
  c = paint(c, grey, circle(s, vec2(0.07, 0.07), 0.032), aa);
  c = paint(c, vec3(0.95, 0.7, 0.75), circle(s, vec2(0.055, 0.11), 0.02), aa);
  c = paint(c, vec3(0.05), circle(s, vec2(0.085, 0.075), 0.006), aa);
  return paint(c, vec3(0.9, 0.5, 0.55), circle(s, vec2(0.102, 0.064), 0.007), aa);
}

vec3 bigDoor(vec3 c, vec2 p, float aa) {
  const vec2 q = p - kBigDoor;
  const vec2 half_ = vec2(0.3, 0.45);
  const float arch = min(box(q, vec2(0.0, -0.1), vec2(half_.x, half_.y - 0.1), 0.0), circle(q, vec2(0.0, half_.y - 0.2), half_.x));
  c = paint(c, vec3(0.42, 0.28, 0.16), arch - 0.05, aa);
  // The room inside: warm light and the friend of the moment fading to the next.
  c = paint(c, vec3(0.95, 0.82, 0.55) * (0.6 + 0.4 * r(16).x), arch, aa);
  if (arch < 0.0) {
    const vec4 who = r(25);
    const vec2 f = q - vec2(0.1, -0.05 + 0.02 * sin(r(16).y * 6.0));
    const vec3 before = friendFace(c, f, int(who.x + 0.5), 0.13, aa);
    const vec3 after = friendFace(c, f, int(who.y + 0.5), 0.13, aa);
    c = mix(before, after, who.z);
  }
  // The mouse is inside the doorway, behind the leaf, until it comes out in front of it.
  const bool mouseOut = r(15).w >= 0.5;
  if (!mouseOut) c = mouse(c, p, aa);
  // The door's leaf turns on its left hinge.
  const float angle = r(13).x;
  const float width = 2.0 * half_.x * cos(min(angle, 1.4));
  const vec2 leafQ = q - vec2(-half_.x + 0.5 * width, 0.0);
  const float leaf = max(arch, abs(leafQ.x) - 0.5 * width);
  const vec3 red = vec3(0.70, 0.22, 0.18) * (0.7 + 0.3 * cos(angle));
  c = paint(c, red * 0.75, leaf, aa);
  c = paint(c, red, max(leaf + 0.025, -arch - 0.025), aa);
  if (angle < 0.25) {
    // The knocker: a ring lifted on the beat, flashing as it knocks.
    const vec4 knock = r(12);
    const vec2 pin = vec2(0.05, 0.12);
    const vec2 ring = pin + rotation(knock.x * 1.6) * vec2(0.0, -0.09);
    const float glow = knock.y * (1.0 - knock.z);
    c = paint(c, vec3(0.9, 0.72, 0.3) + glow * 0.6, abs(circle(q, ring, 0.06)) - 0.012, aa);
    c = paint(c, vec3(0.9, 0.72, 0.3), circle(q, pin, 0.02), aa);
    c += vec3(1.0, 0.9, 0.6) * glow * 0.25 * exp(-length(q - ring) * 10.0);
  }
  return mouseOut ? mouse(c, p, aa) : c;
}

void main() {
  const vec4 view = r(0);
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * view.x, 1.0 - pictureCoordinate.y * 2.0) * view.y;
  const float aa = view.z;
  vec3 c = board(p, aa);
  const float sway = r(16).y;
  // Each pixel belongs to at most one little door, the nearest; the latch of the door to its left may reach over.
  const int column = clamp(int(floor((p.x - doorCentre(0).x + 0.5 * kColumnStep) / kColumnStep)), 0, 2);
  const int door = column + (p.y < 0.0 ? 3 : 0);
  if (p.x < 0.62) c = littleDoor(c, p, door, sway, aa);
  if (column > 0 && p.x - doorCentre(door - 1).x < 0.46) c = latch(c, p - doorCentre(door - 1), door - 1, aa);
  if (p.x > 0.62 && p.y > kDoorTop) c = picture(c, p, aa);
  if (p.x > 0.62 && p.y <= kDoorTop) c = bigDoor(c, p, aa);
  c *= 0.85 + 0.15 * r(16).x;
  colour = vec4(c, 1.0);
}
