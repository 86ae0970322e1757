#version 460
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
// A sandpit seen from the side under a warm sky: a wooden frame holding the sand, the heap on the left, the dig
// hole in the middle. A yellow toy backhoe on the right swings its boom, stick and bucket; a red dump truck with
// a blue bed waits under the bucket, drives to the heap and tips. Thrown grains fly, a row of little flags
// flutters on a string, found toys ride along and rest on the heap, and the user's picture stands on a sign
// when one is chosen. Scene units: x across (the pit spans -1.9..1.9), y up, the sand's rim at -0.4.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Backhoe { vec4 groups[80]; } block;
layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D incomingPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kLeft = -1.9;
const float kColumn = 0.0296875;

vec4 g(int i) { return block.groups[i]; }
float column(int k) { return block.groups[48 + k / 4][k % 4]; }
mat2 rotation(float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)); }
float hash(vec2 n) { return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453); }
float fill(float d, float aa) { return 1.0 - smoothstep(-aa, aa, d); }
vec3 paint(vec3 c, vec3 p, float d, float aa) { return mix(c, p, fill(d, aa)); }
float circle(vec2 q, vec2 c, float r) { return length(q - c) - r; }
float box(vec2 q, vec2 c, vec2 h, float r) {
  const vec2 d = abs(q - c) - h + r;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
}
float segment(vec2 q, vec2 a, vec2 b, float r) {
  const vec2 pa = q - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0)) - r;
}

float sandAt(float x) {
  const float q = (x - kLeft) / kColumn - 0.5;
  const int i = clamp(int(floor(q)), 0, 127);
  const int j = min(i, 126) + 1;
  const float f = clamp(q - float(i), 0.0, 1.0);
  return mix(column(i), column(j), f) - 0.4;
}

vec3 sky(vec2 p, float idle, float song) {
  const vec3 tints[3] = vec3[](vec3(0.55, 0.78, 0.98), vec3(0.62, 0.74, 0.96), vec3(0.70, 0.80, 0.93));
  const vec3 day = mix(vec3(1.0, 0.93, 0.80), tints[int(song) % 3], smoothstep(-0.4, 1.0, p.y));
  const vec3 dusk = mix(vec3(0.55, 0.45, 0.55), vec3(0.20, 0.24, 0.42), smoothstep(-0.4, 1.0, p.y));
  vec3 c = mix(day, dusk, 0.65 * idle);
  const vec2 sun = vec2(1.25, 0.7);
  c += vec3(1.0, 0.8, 0.45) * (0.7 * fill(length(p - sun) - 0.12, 0.01) + 0.3 * exp(-3.0 * length(p - sun)));
  for (int i = 0; i < 3; ++i) {
    const vec2 cloud = vec2(-1.3 + 1.1 * float(i) + 0.02 * g(0).z, 0.62 + 0.08 * float(i % 2));
    const float d = min(min(circle(p, cloud, 0.09), circle(p, cloud + vec2(0.1, -0.02), 0.07)),
                        circle(p, cloud - vec2(0.1, 0.02), 0.065));
    c = mix(c, vec3(1.0), 0.8 * fill(d, 0.02));
  }
  return c;
}

vec3 sandpit(vec3 c, vec2 p, float aa, float song) {
  const float top = sandAt(p.x);
  const vec3 sandTints[3] = vec3[](vec3(0.93, 0.78, 0.50), vec3(0.95, 0.74, 0.52), vec3(0.90, 0.80, 0.55));
  if (p.y < top + aa) {
    const float depth = top - p.y;
    const float speck = hash(floor(p * 260.0));
    vec3 sand = sandTints[int(song) % 3] * (0.82 + 0.1 * speck) * mix(1.0, 0.72, clamp(depth / 0.5, 0.0, 1.0));
    sand = mix(sand, sand * 0.8, smoothstep(-0.3, -0.2, p.x) * (1.0 - smoothstep(0.2, 0.26, p.x)) * 0.6);
    sand += vec3(0.08, 0.06, 0.02) * (1.0 - smoothstep(0.0, 0.02, depth));
    c = mix(c, sand, fill(p.y - top, aa));
  }
  // The wooden frame: two posts and a plank along the front.
  const vec3 wood = vec3(0.62, 0.40, 0.22);
  c = paint(c, wood * (0.9 + 0.1 * hash(floor(p * vec2(6.0, 60.0)))), box(p, vec2(0.0, -0.86), vec2(2.1, 0.14), 0.02), aa);
  c = paint(c, wood * 0.8, box(p, vec2(-1.93, -0.55), vec2(0.05, 0.22), 0.02), aa);
  c = paint(c, wood * 0.8, box(p, vec2(1.93, -0.55), vec2(0.05, 0.22), 0.02), aa);
  return c;
}

vec3 flags(vec3 c, vec2 p, float aa) {
  const float y0 = 0.86;
  const float sag = 0.05 * (1.0 - pow(p.x / 1.6, 2.0));
  c = paint(c, vec3(0.35, 0.3, 0.28), abs(p.y - (y0 - sag)) - 0.003, aa);
  const vec3 tints[4] = vec3[](vec3(0.95, 0.3, 0.3), vec3(0.98, 0.8, 0.2), vec3(0.3, 0.7, 0.95), vec3(0.4, 0.85, 0.45));
  for (int i = 0; i < 8; ++i) {
    const float x = -1.4 + 0.4 * float(i);
    const vec2 hang = vec2(x, y0 - 0.05 * (1.0 - pow(x / 1.6, 2.0)));
    const float swing = 0.6 * g(12 + i / 4)[i % 4];
    const vec2 q = rotation(-swing) * (p - hang);
    const float d = max(max(q.y, -q.y - 0.12 + abs(q.x) * 1.6), abs(q.x) - 0.06);
    c = paint(c, tints[i % 4], d, aa);
  }
  return c;
}

vec3 toy(vec3 c, vec2 p, vec4 place, float aa) {
  if (place.z < 0.0) return c;
  const int code = int(place.z + 0.5) % 64;
  const vec3 tints[5] = vec3[](vec3(0.95, 0.25, 0.3), vec3(0.25, 0.55, 0.95), vec3(0.35, 0.8, 0.4),
                               vec3(0.98, 0.8, 0.2), vec3(0.75, 0.4, 0.9));
  const vec3 tint = tints[min(code / 4, 4)];
  const vec2 q = rotation(-place.w) * (p - place.xy);
  float d;
  const int kind = code % 4;
  if (kind == 0) {
    d = circle(q, vec2(0.0), 0.035);
  } else if (kind == 1) {
    d = box(q, vec2(0.0), vec2(0.032), 0.006);
  } else if (kind == 2) {
    const float a = atan(q.y, q.x);
    d = length(q) - 0.028 - 0.014 * cos(5.0 * a);
  } else {
    d = min(circle(q, vec2(-0.012, -0.006), 0.026), circle(q, vec2(0.022, 0.02), 0.016));
  }
  c = paint(c, tint * 0.55, d - 0.004, aa);
  return paint(c, tint + 0.15 * fill(circle(q, vec2(-0.01, 0.012), 0.012), aa), d, aa);
}

vec3 truck(vec3 c, vec2 p, float aa) {
  const vec4 t = g(6);
  const float ty = -0.12 + 0.02 * t.y;
  const vec2 hinge = vec2(t.x - 0.3, ty - 0.1);
  const vec3 red = vec3(0.86, 0.18, 0.16);
  // Chassis, cab and window.
  c = paint(c, vec3(0.25), box(p, vec2(t.x - 0.08, ty - 0.16), vec2(0.27, 0.025), 0.01), aa);
  c = paint(c, red, box(p, vec2(t.x + 0.15, ty - 0.05), vec2(0.07, 0.1), 0.025), aa);
  c = paint(c, vec3(0.7, 0.88, 0.98), box(p, vec2(t.x + 0.17, ty + 0.0), vec2(0.04, 0.035), 0.01), aa);
  // The bed, turned about its rear hinge, with its load of sand.
  const vec2 q = rotation(-t.z) * (p - hinge);
  const float load = g(7).x;
  c = paint(c, vec3(0.93, 0.76, 0.46) * (0.9 + 0.1 * hash(floor(q * 200.0))), box(q, vec2(0.17, 0.012 + 0.04 * load), vec2(0.15, 0.04 * load), 0.01) + (load > 0.01 ? 0.0 : 1.0), aa);
  const float bed = min(min(box(q, vec2(0.18, 0.0), vec2(0.18, 0.012), 0.005), box(q, vec2(0.355, 0.05), vec2(0.012, 0.06), 0.005)),
                        box(q, vec2(0.005, 0.04), vec2(0.008, 0.045), 0.004));
  c = paint(c, vec3(0.22, 0.45, 0.85), bed, aa);
  // Wheels with a turning hub mark.
  for (int i = 0; i < 2; ++i) {
    const vec2 w = vec2(t.x - 0.22 + 0.32 * float(i), ty - 0.21);
    c = paint(c, vec3(0.12), circle(p, w, 0.07), aa);
    c = paint(c, vec3(0.75), circle(p, w, 0.03), aa);
    c = paint(c, vec3(0.3), circle(p, w + 0.02 * vec2(cos(t.w), sin(t.w)), 0.008), aa);
  }
  return c;
}

vec3 pour(vec3 c, vec2 p, float aa) {
  const vec4 a = g(8), b = g(9);
  if (a.y <= 0.01) return c;
  const float x = a.z + 0.01 * sin(40.0 * p.y + 6.0 * g(7).y);
  const float width = 0.012 + 0.02 * a.y;
  const float inside = step(b.y, p.y) * step(p.y, a.w);
  return mix(c, vec3(0.93, 0.76, 0.46) * (0.85 + 0.15 * hash(floor(p * 150.0))), inside * fill(abs(p.x - x) - width, aa));
}

vec3 backhoe(vec3 c, vec2 p, float aa) {
  const vec4 arm = g(4);
  const vec2 pivot = g(9).zw;
  const vec3 yellow = vec3(0.98, 0.76, 0.12);
  const float bob = 0.02 * g(11).x;
  // Body, cab with its window, the tracks.
  c = paint(c, vec3(0.2), box(p, vec2(0.62, -0.35), vec2(0.3, 0.045), 0.045), aa);
  for (int i = 0; i < 5; ++i) c = paint(c, vec3(0.45), circle(p, vec2(0.38 + 0.12 * float(i), -0.35), 0.025), aa);
  c = paint(c, yellow, box(p, vec2(0.6, -0.24 + bob), vec2(0.3, 0.07), 0.03), aa);
  c = paint(c, yellow * 0.92, box(p, vec2(0.72, -0.06 + bob), vec2(0.13, 0.14), 0.04), aa);
  c = paint(c, vec3(0.68, 0.87, 0.98), box(p, vec2(0.7, -0.02 + bob), vec2(0.09, 0.08), 0.02), aa);
  c = paint(c, vec3(0.3), circle(p, vec2(0.98, 0.06 + bob), 0.018), aa);
  c = paint(c, vec3(0.3), box(p, vec2(0.98, -0.05 + bob), vec2(0.008, 0.1), 0.004), aa);
  // Boom, stick and the bucket at the pin.
  const vec2 elbow = arm.xy, pin = arm.zw;
  c = paint(c, yellow * 0.7, segment(p, pivot, elbow, 0.034), aa);
  c = paint(c, yellow, segment(p, pivot, elbow, 0.026), aa);
  c = paint(c, yellow * 0.7, segment(p, elbow, pin, 0.026), aa);
  c = paint(c, yellow * 0.95, segment(p, elbow, pin, 0.019), aa);
  c = paint(c, vec3(0.25), circle(p, pivot, 0.018), aa);
  c = paint(c, vec3(0.25), circle(p, elbow, 0.014), aa);
  const vec4 bucket = g(5);
  const vec2 q = rotation(-bucket.z) * (p - pin);
  const float shell = max(max(length(q - vec2(0.06, 0.02)) - 0.08, -q.x), q.y - 0.06);
  const float scoop = max(length(q - vec2(0.06, 0.02)) - 0.062, q.y - 0.06);
  c = paint(c, vec3(0.3), shell, aa);
  c = paint(c, mix(vec3(0.2), vec3(0.93, 0.76, 0.46), step(0.05, bucket.w)), max(scoop, -q.x + 0.005), aa);
  c = paint(c, vec3(0.6), max(segment(q, vec2(0.15, 0.0), vec2(0.1, 0.0), 0.008), -1.0), aa);
  return paint(c, vec3(0.25), circle(p, pin, 0.012), aa);
}

vec3 sign(vec3 c, vec2 p, float aa) {
  if (g(1).w < 0.5) return c;
  const vec4 pictures = g(2);
  const float lift = 0.1 * smoothstep(0.0, 1.0, g(11).z / 0.003);
  const vec2 centre = vec2(1.35, 0.05 + lift);
  const float width = 0.34;
  const vec2 half_ = vec2(width, width / max(pictures.y, 0.3)) * 0.5;
  c = paint(c, vec3(0.55, 0.36, 0.2), box(p, vec2(centre.x, -0.25), vec2(0.015, 0.3), 0.005), aa);
  c = paint(c, vec3(0.62, 0.40, 0.22), box(p, centre, half_ + 0.025, 0.015), aa);
  if (box(p, centre, half_, 0.0) > 0.0) return c;
  const vec2 uv = chosenPictureSpot((p - centre) / (2.0 * half_) * vec2(1.0, -1.0) + 0.5);
  vec3 picture = texture(sampler2D(currentPicture, pictureLinear), uv).rgb;
  if (pictures.w > 0.5) picture = mix(picture, texture(sampler2D(incomingPicture, pictureLinear), uv).rgb, pictures.x);
  return picture;
}

void main() {
  const vec4 view = g(0);
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * view.x, 1.0 - pictureCoordinate.y * 2.0) / view.w;
  const float aa = view.y;
  const float idle = 1.0 - g(11).w;
  const float song = g(10).x;
  vec3 c = sky(p, idle, song);
  // Each part is only worked out over the band of the picture it can cover.
  if (p.y > 0.6) c = flags(c, p, aa);
  if (p.x > 1.0) c = sign(c, p, aa);
  if (abs(p.x - g(6).x) < 0.5 && p.y < 0.3) c = truck(c, p, aa);
  if (p.x > -1.1 && p.y < 0.75) c = backhoe(c, p, aa);
  if (p.y < -0.18) c = sandpit(c, p, aa, song);
  c = pour(c, p, aa);
  if (p.y < 0.45) {
    [[dont_unroll]] for (int i = 0; i < 10; ++i) {
      if (abs(p.x - g(14 + i).x) < 0.08) c = toy(c, p, g(14 + i), aa);
    }
  }
  [[dont_unroll]] for (int i = 0; i < 24; ++i) {
    const vec4 grain = g(24 + i);
    if (grain.w > 0.5 && abs(p.x - grain.x) < 0.04) c = paint(c, vec3(0.85, 0.66, 0.38), circle(p, grain.xy, grain.z), aa);
  }
  colour = vec4(c * (1.0 - 0.25 * idle), 1.0);
}
