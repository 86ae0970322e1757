// The little doors on their painted board, shared by the two fragments of the place: the one that lets each
// quad of pixels skip a door none of them can see, and the one that asks every pixel on its own. The includer
// defines doorSeen(bool) before including this file. Board units: the picture is 2 * s high, x = 0 in its
// middle, y up; the eye stands 5 units in front of the board.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer LittleDoors { vec4 rows[34]; } block;
layout(set = 0, binding = 96) uniform texture2D firstPicture;
layout(set = 0, binding = 97) uniform texture2D secondPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kEye = 5.0;
const float kFace = 0.04;  // the panel's painted face above its hinge line

vec4 r(int i) { return block.rows[i]; }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
vec3 paint(vec3 c, vec3 p, float d, float aa) { return mix(c, p, fill(d, aa)); }
float circle(vec2 q, vec2 c, float radius) { return length(q - c) - radius; }
float box(vec2 q, vec2 h, float radius) {
  const vec2 d = abs(q) - h + radius;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - radius;
}

// A door's outline around its centre: 0 a plain panel, 1 one with an arched top, 2 a round one.
float doorShape(vec2 q, vec2 h, int shape) {
  if (shape == 2) return length(q) - h.x;
  float d = box(q, h, 0.03);
  if (shape == 1 && q.y > h.y - h.x) d = max(d, length(q - vec2(0.0, h.y - h.x)) - h.x);
  return d;
}

// The colour tables sit outside the functions so that a varying index reads them rather than copying them into
// each call.
const vec3 kPaints[6] = vec3[](vec3(0.86, 0.30, 0.26), vec3(0.97, 0.76, 0.25), vec3(0.26, 0.55, 0.84),
                                vec3(0.36, 0.70, 0.42), vec3(0.95, 0.52, 0.22), vec3(0.58, 0.40, 0.76));
vec3 doorPaint(int k) { return kPaints[clamp(k, 0, 5)]; }

const vec3 kRooms[6] = vec3[](vec3(0.99, 0.90, 0.70), vec3(0.80, 0.92, 0.98), vec3(0.92, 0.84, 0.98),
                               vec3(0.84, 0.96, 0.82), vec3(0.99, 0.84, 0.86), vec3(0.96, 0.96, 0.86));
vec3 roomPaint(int variant) { return kRooms[clamp(variant, 0, 5)]; }

const vec3 kTones[9] = vec3[](vec3(0.72, 0.50, 0.30), vec3(0.95, 0.65, 0.30), vec3(0.45, 0.75, 0.40),
                              vec3(0.95, 0.95, 0.92), vec3(0.60, 0.50, 0.75), vec3(1.00, 0.85, 0.30),
                              vec3(0.55, 0.70, 0.95), vec3(0.95, 0.55, 0.65), vec3(0.65, 0.65, 0.65));
// One of the nine friends: a round face with its own colour, ears and cheeks, `size` its head's radius.
vec3 friendFace(vec3 c, vec2 q, int who, float size, float aa) {
  const int w = clamp(who, 0, 8);
  const vec3 tone = kTones[w];
  const vec2 s = q / size;
  const float ear = (w % 3 == 0) ? min(circle(s, vec2(-0.72, 0.72), 0.38), circle(s, vec2(0.72, 0.72), 0.38))
                  : (w % 3 == 1) ? min(box(s - vec2(-0.5, 0.95), vec2(0.16, 0.42), 0.14),
                                       box(s - vec2(0.5, 0.95), vec2(0.16, 0.42), 0.14))
                                 : max(abs(s.x) - 0.9, abs(s.y - 0.7 + 0.6 * abs(s.x)) - 0.25);
  c = paint(c, tone * 0.8, ear * size, aa);
  c = paint(c, tone, circle(s, vec2(0.0), 1.0) * size, aa);
  c = paint(c, tone * 0.75 + 0.25, circle(s, vec2(0.0, -0.35), 0.42) * size, aa);
  c = paint(c, vec3(0.08), min(circle(s, vec2(-0.36, 0.18), 0.12), circle(s, vec2(0.36, 0.18), 0.12)) * size, aa);
  c = paint(c, vec3(1.0), min(circle(s, vec2(-0.32, 0.23), 0.04), circle(s, vec2(0.40, 0.23), 0.04)) * size, aa);
  c = paint(c, vec3(0.15, 0.08, 0.06), circle(s, vec2(0.0, -0.22), 0.1) * size, aa);
  c = paint(c, vec3(0.98, 0.55, 0.6), min(circle(s, vec2(-0.6, -0.2), 0.16), circle(s, vec2(0.6, -0.2), 0.16)) * size,
            aa * 4.0);
  return paint(c, vec3(0.3, 0.1, 0.08), (abs(length(s - vec2(0.0, -0.2)) - 0.28) - 0.04) * size
                                          + max(0.0, s.y + 0.3) * size * 2.0, aa);
}

vec3 pictureAt(vec2 q, vec2 h) {
  const vec4 row0 = r(0), row1 = r(1);
  const float hole = h.x / h.y;
  vec2 uv = q / (2.0 * h);
  const vec2 first = row1.x > hole ? vec2(hole / row1.x, 1.0) : vec2(1.0, row1.x / hole);
  vec3 c = texture(sampler2D(firstPicture, pictureLinear), chosenPictureSpot(0.5 + vec2(uv.x, -uv.y) * first)).rgb;
  if (row0.w > 0.0) {
    const vec2 second = row1.y > hole ? vec2(hole / row1.y, 1.0) : vec2(1.0, row1.y / hole);
    const vec2 spot = chosenPictureSpot(0.5 + vec2(uv.x, -uv.y) * second);
    c = mix(c, texture(sampler2D(secondPicture, pictureLinear), spot).rgb, row0.w);
  }
  return c;
}

// What stands in door k's opening: the picture, the deck's friend behind the picture door while no picture is
// ready, or the door's own friend in its lit little room, dancing when it is the newest one opened.
vec3 room(vec2 q, vec2 h, int k, float aa) {
  const vec4 looks = r(9 + k), dance = r(21 + k);
  const bool pictureDoor = k == int(r(1).z + 0.5);
  if (pictureDoor && r(0).z > 0.5) return pictureAt(q, h);
  const int variant = int(r(15 + k).w + 0.5);
  vec3 c = roomPaint(variant) * (0.55 + 0.45 * smoothstep(-h.y, h.y, q.y));
  c = mix(c, c * 0.75, smoothstep(0.0, 0.02, -q.y - h.y * 0.55));
  const float bob = dance.w * (0.05 * dance.y);
  const float lean = dance.w * 0.35 * dance.z;
  const vec2 f = mat2(cos(lean), sin(lean), -sin(lean), cos(lean)) * (q - vec2(0.0, -0.05 + bob));
  const int who = pictureDoor ? int(r(1).w + 0.5) : int(looks.w + 0.5);
  const float size = min(h.x, h.y) * (0.62 + 0.12 * dance.w * dance.x);
  return friendFace(c, f, who, size, aa);
}

// The swung panel of door k as the eye sees it through board point p: its face's colour and coverage.
vec4 panel(vec2 p, vec2 centre, vec2 h, int k, float angle, float aa) {
  const vec4 looks = r(9 + k);
  const int shape = int(looks.x + 0.5), side = int(looks.y + 0.5);
  const vec2 span = vec2(h.x, shape == 2 ? h.x : h.y) + 0.028;
  const vec2 across = side == 0 ? vec2(1.0, 0.0) : side == 1 ? vec2(-1.0, 0.0) : side == 2 ? vec2(0.0, -1.0)
                                                                                           : vec2(0.0, 1.0);
  const vec2 along = side < 2 ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
  const vec2 hinge = centre - across * (side < 2 ? span.x : span.y);
  const vec3 normal = vec3(-sin(angle) * across, cos(angle));
  const vec3 eye = vec3(0.0, 0.0, kEye);
  const vec3 ray = vec3(p, 0.0) - eye;
  const float towards = dot(ray, normal);
  if (abs(towards) < 1e-5) return vec4(0.0);
  const float t = (kFace - dot(eye - vec3(hinge, 0.0), normal)) / towards;
  const vec3 hit = eye + t * ray - vec3(hinge, 0.0);
  const float a = dot(hit, vec3(cos(angle) * across, sin(angle)));
  const vec2 shut = hinge + along * dot(hit.xy, along) + across * a;
  // A shade larger than its opening, so that no sliver of the room shows past a shut panel's edge.
  const float d = doorShape(shut - centre, h + 0.012, shape);
  const float cover = fill(d, aa);
  if (cover <= 0.0) return vec4(0.0);
  // The face turns from the light as it swings; its back, seen past a right angle, is painted like its front, a
  // shade paler, so that a door swung wide still reads as that door rather than a grey slab.
  const bool back = towards > 0.0;
  vec3 c = back ? mix(doorPaint(k), vec3(1.0), 0.15) : doorPaint(k);
  const vec2 local = shut - centre;
  c = paint(c, c * 0.78, abs(doorShape(local, h - 0.06, shape)) - 0.008, aa);
  if (!back) {
    const vec2 knob = -across * ((side < 2 ? h.x : h.y) - 0.07);
    c = paint(c, vec3(0.98, 0.86, 0.42), circle(local, knob, 0.028), aa);
    c = paint(c, vec3(1.0, 0.97, 0.85), circle(local, knob + vec2(-0.008, 0.008), 0.009), aa);
  }
  c *= 0.75 + 0.25 * abs(cos(angle)) + 0.1 * sin(angle) * dot(across, vec2(-0.6, 0.8));
  return vec4(c, cover);
}

vec3 boardColour(vec2 p, float aa) {
  const vec4 row2 = r(2);
  const float s = r(33).y;
  vec3 c = mix(vec3(0.80, 0.88, 0.92), vec3(0.96, 0.92, 0.84), smoothstep(-s, s, p.y));
  const float board = box(p, vec2(row2.x, row2.y), row2.z);
  c = mix(c, c * 0.7, fill(board - 0.04, 0.06));
  const float grain = sin(p.y * 42.0 + sin(p.x * 3.0) * 2.5) * 0.5 + 0.5;
  const vec3 wood = mix(vec3(0.93, 0.80, 0.60), vec3(0.88, 0.73, 0.52), grain * 0.6);
  c = paint(c, vec3(0.70, 0.50, 0.32), board, aa);
  c = paint(c, wood * (0.9 + 0.1 * row2.w), board + 0.035, aa);
  return c;
}

void main() {
  const vec4 size = r(33);
  const float pixel = r(0).y;
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * size.x, 1.0 - pictureCoordinate.y * 2.0) * size.y;
  const float aa = pixel;
  vec3 c = boardColour(p, aa);
  [[dont_unroll]] for (int k = 0; k < 6; ++k) {
    const vec4 place = r(3 + k);
    const vec2 h = place.zw;
    const vec2 q = p - place.xy;
    const vec4 reach = r(27 + k);
    const bool nearHole = all(lessThan(abs(q), h + 0.05));
    const bool inReach = all(greaterThanEqual(p, reach.xy)) && all(lessThanEqual(p, reach.zw));
    if (!doorSeen(nearHole || inReach)) continue;
    const int shape = int(r(9 + k).x + 0.5);
    const float angle = r(15 + k).x;
    const float hole = doorShape(q, h, shape);
    c = paint(c, vec3(0.55, 0.38, 0.24), hole - 0.03, aa);
    // The panel first: where it covers the opening whole, the room behind it is not worked out.
    const vec4 face = doorSeen(inReach) ? panel(p, place.xy, h, k, angle, aa) : vec4(0.0);
    if (hole < aa && face.a < 1.0) {
      // The room darkens towards its edges and under the swung panel's shadow.
      const float edge = smoothstep(-0.08, 0.0, hole);
      c = mix(c, room(q, h, k, aa) * (1.0 - 0.35 * edge * sin(min(angle, 1.57))), fill(hole, aa));
    }
    c = mix(c, face.rgb, face.a);
  }
  colour = vec4(c, 1.0);
}
