#version 460
#extension GL_GOOGLE_include_directive : require
// The Potter's Wheel on screen: the traced studio, and on the wheel's turning head the live pot thrown by the
// music, its glaze painted in bands by the melody, lit by the light traced around the wheel. While a finished pot
// is lifted away to the shelves it rises out of the picture above the fresh lump.
#include "wheelScene.glsl"
#include "filmShoulder.glsl"
// Rows: 0 aspect, the wheel's angle, the live pot's march factor, the picture's height; 1 to 4 the live pot;
// 5 and 6 the lifted pot (height, belly, lip, wall; shoulder, base); 7 its rise, its march factor, whether it
// shows, whether the probe is bound; 8 to 11 the live glaze; 12 to 15 the lifted pot's glaze.
layout(std430, set = 0, binding = 16) readonly buffer WheelShow { vec4 rows[16]; } block;
layout(set = 0, binding = 96) uniform texture2D studioPicture;
layout(set = 0, binding = 97) uniform texture2D probePicture;
layout(set = 0, binding = 160) uniform sampler wheelLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec2 octahedralPoint(vec3 way) {
  vec3 w = way / (abs(way.x) + abs(way.y) + abs(way.z));
  vec2 p = w.xz;
  if (w.y < 0.0) p = (1.0 - abs(p.yx)) * sign(p);
  return p * 0.5 + 0.5;
}

vec3 probeLight(vec3 way) {
  if (block.rows[7].w < 0.5) return vec3(0.35, 0.33, 0.3);
  return textureLod(sampler2D(probePicture, wheelLinear), octahedralPoint(normalize(way)), 0.0).rgb;
}

// The light a surface with this normal gathers: a few ways about it, as a soft lobe.
vec3 probeDiffuse(vec3 normal) {
  const vec3 side = normalize(abs(normal.y) < 0.9 ? cross(normal, vec3(0, 1, 0)) : cross(normal, vec3(1, 0, 0)));
  const vec3 other = cross(normal, side);
  vec3 sum = probeLight(normal) * 2.0;
  for (int k = 0; k < 4; ++k) {
    const float a = float(k) * PI * 0.5;
    sum += probeLight(normal + 0.8 * (side * cos(a) + other * sin(a)));
  }
  return sum / 6.0;
}

vec3 turnAbout(vec3 v, float angle) {
  const float c = cos(angle), s = sin(angle);
  return vec3(c * v.x - s * v.z, v.y, s * v.x + c * v.z);
}

struct Seen {
  float t;
  vec3 normal;   // in the studio's frame
  vec3 local;    // the point in the pot's turning frame
  bool inside;
};

Seen potSeen(Pot pot, vec3 foot, float angle, float march, vec3 way) {
  Seen seen = Seen(-1.0, vec3(0.0, 1.0, 0.0), vec3(0.0), false);
  // Turning about the pot's upright axis brings no line nearer to it: a line wide of the pot's reach misses it.
  const vec2 o = kEye.xz - foot.xz, w = way.xz;
  const float b = dot(o, w);
  if (b * b - dot(w, w) * (dot(o, o) - kPotReach * kPotReach) <= 0.0) return seen;
  const vec3 origin = turnAbout(kEye - foot, -angle), along = turnAbout(way, -angle);
  vec3 normal;
  bool inside;
  const float t = potMeet(pot, origin, along, march, normal, inside);
  if (t <= 0.0) return seen;
  seen.t = t;
  seen.normal = turnAbout(normal, angle);
  seen.local = origin + along * t;
  seen.inside = inside;
  return seen;
}

vec3 glazeAt(int firstRow, float y, float height) {
  const int band = clamp(int(y / max(height, 1e-4) * 16.0), 0, 15);
  return potGlaze(block.rows[firstRow + band / 4][band % 4]).rgb;
}

float coverAt(int firstRow, float y, float height) {
  const int band = clamp(int(y / max(height, 1e-4) * 16.0), 0, 15);
  return potGlaze(block.rows[firstRow + band / 4][band % 4]).a;
}

vec3 shadePot(Seen seen, Pot pot, int glazeRow, vec3 way) {
  const float height = potHeight(pot);
  const float y = seen.local.y;
  const float around = atan(seen.local.z, seen.local.x);
  // Wet clay with the throwing lines the fingers leave, and a few marks that show the wheel turning.
  vec3 clay = kClay * (0.94 + 0.03 * sin(y * 700.0) + 0.025 * sin(3.0 * around + y * 40.0));
  const float cover = coverAt(glazeRow, y, height);
  vec3 albedo = mix(clay, glazeAt(glazeRow, y, height), cover);
  if (seen.inside) albedo *= 0.3;
  const vec3 n = seen.normal;
  vec3 light = albedo * probeDiffuse(n) * 1.4;
  const vec3 at = kEye + way * seen.t;
  const vec3 toLamp = kLamp - at;
  const float lampCos = max(dot(n, normalize(toLamp)), 0.0);
  light += albedo * kLampLight * lampCos / max(dot(toLamp, toLamp), 0.05) * 0.35;
  const float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, -way), 0.0), 5.0);
  const float shine = mix(0.35, 0.9, cover) * fresnel + 0.03 * cover;
  light += probeLight(reflect(way, n)) * shine;
  const vec3 half_ = normalize(normalize(toLamp) - way);
  light += kLampLight * pow(max(dot(n, half_), 0.0), mix(40.0, 160.0, cover)) * mix(0.15, 0.6, cover);
  return light;
}

// Where a point of the picture lies on the plane one unit before the eye, to the right and up.
vec2 viewPlanePoint(vec2 point, float aspect) {
  return vec2((point.x - 0.5) * 2.0 * kHalfView * aspect, (0.5 - point.y) * 2.0 * kHalfView);
}

// The way from the eye through a place on that plane, of no particular length: it grows evenly across the
// picture, so the ways through a grid of points are one way and steps.
vec3 eyeAim(vec2 planePoint) { return kForward + kRight * planePoint.x + kUp * planePoint.y; }

// The upright column that holds the whole wheel, a little wider and taller than it.
const float kWheelBoundRadius = 0.39;
const float kWheelBoundTop = 0.5;

// Where the column that holds the wheel falls on the plane one unit before the eye: the least and most places of
// the corners of the box about it. Made of constants only, so it is worked out once when the shader is built.
vec4 wheelOnViewPlane() {
  vec4 box = vec4(1e9, 1e9, -1e9, -1e9);
  for (int k = 0; k < 8; ++k) {
    const vec3 offset = vec3(k & 1, (k >> 1) & 1, k >> 2) * 2.0 - 1.0;
    const vec3 at = vec3(kWheel.x + offset.x * kWheelBoundRadius, offset.y > 0.0 ? kWheelBoundTop : 0.0,
                         kWheel.z + offset.z * kWheelBoundRadius) - kEye;
    const vec2 seen = vec2(dot(at, kRight), dot(at, kUp)) / dot(at, kForward);
    box = vec4(min(box.xy, seen), max(box.zw, seen));
  }
  return box;
}

// Whether a place on that plane may show the wheel: most of the picture is far from it and is spared the search
// for its outlines.
bool nearTheWheel(vec2 planePoint) {
  const vec4 box = wheelOnViewPlane();
  return all(greaterThanEqual(planePoint, box.xy)) && all(lessThanEqual(planePoint, box.zw));
}

// A line from the eye along `aim` (going down) as seen from above the wheel's axis: its squared distance from the
// axis at s·aim is c + s·(2b + a·s), nearest at s = lowest; it reaches a height h at s = (h − eye)·perHeight.
struct AxisLine {
  float a, b, c, lowest, perHeight;
};

AxisLine axisLine(vec3 aim) {
  const vec2 o = kEye.xz - kWheel.xz, w = aim.xz;
  const float a = dot(w, w), b = dot(o, w);
  return AxisLine(a, b, dot(o, o), -b / max(a, 1e-12), 1.0 / min(aim.y, -1e-6));
}

float axisDistance2(AxisLine line, float s) { return line.c + s * (2.0 * line.b + line.a * s); }

// Whether the line comes within `radius` of the axis between two heights, the higher first.
bool passesWithin(AxisLine line, float high, float low, float radius) {
  const float sHigh = (high - kEye.y) * line.perHeight, sLow = (low - kEye.y) * line.perHeight;
  return axisDistance2(line, clamp(line.lowest, sHigh, sLow)) <= radius * radius;
}

// How the line meets a round part of the wheel standing between two heights: `kind` and a half on its flat top,
// `kind` on its round side, 0 when it misses.
float partMet(AxisLine line, float high, float low, float radius, float kind) {
  const float sHigh = (high - kEye.y) * line.perHeight, sLow = (low - kEye.y) * line.perHeight;
  const float radius2 = radius * radius;
  if (axisDistance2(line, sHigh) <= radius2) return kind + 0.5;
  return axisDistance2(line, clamp(line.lowest, sHigh, sLow)) <= radius2 ? kind : 0.0;
}

// Which part of the wheel a line from the eye going down meets first: 0 none, 1 its body, 2 the splash pan's rim,
// 3 the head, each a half more on its flat top than on its round side. The eye is above the wheel, so a line going
// down passes the parts' heights in turn from the head's down, and the highest part it comes near is the one met.
float wheelPartMet(AxisLine line) {
  const float head = partMet(line, kWheel.y, 0.44, kHeadRadius, 3.0);
  const float rim = partMet(line, 0.44, 0.36, 0.36, 2.0);
  const float body = partMet(line, 0.36, 0.0, 0.3, 1.0);
  return head > 0.0 ? head : rim > 0.0 ? rim : body;
}

float wheelPartMet(vec3 aim) { return aim.y < 0.0 ? wheelPartMet(axisLine(aim)) : 0.0; }

// The traced studio at a point of the picture. The studio is traced smaller than the window, so the wheel's
// outlines would step along its coarse pixels: about the wheel, of the four traced pixels around the point only
// those that lie wholly on the same part of the wheel as the point itself (all four corners meeting it) are
// blended, or failing those the ones most on it, so that the outline follows the window's own pixels.
vec3 studioAt(vec2 uv, vec2 planePoint, float aspect) {
  const vec3 aim = eyeAim(planePoint);
  float part = 0.0, same[9];
  vec2 size, corner;
  vec3 cornerAim, across, down;
  // The search is for the four traced pixels about the point that an outline may cross: near the wheel, and only
  // when the two far corners of the four, on a grid of three by three corners, do not both meet the point's part
  // (when they do, no outline worth the search crosses the four and they blend as they are).
  bool search = false;
  if (nearTheWheel(planePoint) && aim.y < 0.0) {
    const AxisLine line = axisLine(aim);
    if (passesWithin(line, kWheelBoundTop, 0.0, kWheelBoundRadius)) {
      part = wheelPartMet(line);
      size = vec2(textureSize(sampler2D(studioPicture, wheelLinear), 0));
      corner = floor(uv * size - 0.5);
      cornerAim = eyeAim(viewPlanePoint(corner / size, aspect));
      across = kRight * 2.0 * kHalfView * aspect / size.x;
      down = -kUp * 2.0 * kHalfView / size.y;
      same[0] = wheelPartMet(cornerAim) == part ? 1.0 : 0.0;
      same[8] = wheelPartMet(cornerAim + 2.0 * (across + down)) == part ? 1.0 : 0.0;
      search = same[0] + same[8] < 2.0;
    }
  }
  if (!search) return texture(sampler2D(studioPicture, wheelLinear), uv).rgb;
  for (int k = 1; k < 8; ++k) {
    same[k] = wheelPartMet(cornerAim + float(k % 3) * across + float(k / 3) * down) == part ? 1.0 : 0.0;
  }
  const vec2 f = uv * size - 0.5 - corner;
  // The four traced pixels blended as the filter would blend them, and weighted by how much of each lies on the
  // point's part.
  vec3 blend = vec3(0.0), sum = vec3(0.0);
  float weights = 0.0;
  for (int k = 0; k < 4; ++k) {
    const ivec2 offset = ivec2(k & 1, k >> 1);
    const int first = offset.y * 3 + offset.x;
    const float on = same[first] + same[first + 1] + same[first + 3] + same[first + 4];
    const vec2 weight2 = mix(1.0 - f, f, vec2(offset));
    const vec2 texel = clamp(corner + vec2(offset), vec2(0.0), size - 1.0);
    const vec3 traced = texelFetch(sampler2D(studioPicture, wheelLinear), ivec2(texel), 0).rgb;
    blend += traced * (weight2.x * weight2.y);
    // A traced pixel wholly on the part counts far above one only partly on it.
    const float w = (weight2.x * weight2.y + 1e-3) * (on == 4.0 ? 1.0 : on * on * 1e-3);
    sum += traced * w;
    weights += w;
  }
  return weights > 0.0 ? sum / weights : blend;
}

// A filmic curve from the traced light to the screen's colour.
vec3 tone(vec3 light) {
  return filmShoulder(light * 1.6);
}

Pot livePot() { return Pot(block.rows[1], block.rows[2], block.rows[3], block.rows[4]); }

Pot liftedPot() {
  return Pot(block.rows[5], vec4(0.0), vec4(0.0), vec4(block.rows[6].xy, 0.0, 0.0));
}

void main() {
  const vec2 uv = pictureCoordinate;
  const float aspect = max(block.rows[0].x, 1e-3);
  const vec3 way = wheelEyeWay(uv, aspect);
  const vec2 planePoint = viewPlanePoint(uv, aspect);
  vec3 light = studioAt(uv, planePoint, aspect);
  const float angle = block.rows[0].y;
  const Pot live = livePot();
  Seen seen = potSeen(live, kWheel, angle, block.rows[0].z, way);
  // The wheel's head turning under the pot: its spokes of slip, and the pot's shadow at its foot.
  if (way.y < 0.0 && nearTheWheel(planePoint)) {
    const float t = (kWheel.y - kEye.y) / way.y;
    const vec3 p = kEye + way * t - kWheel;
    const float r = length(p.xz);
    if (r < kHeadRadius && (seen.t < 0.0 || t < seen.t)) {
      const float spoke = abs(sin(2.0 * (atan(p.z, p.x) - angle)));
      const float foot = potRadius(live, 0.0);
      const float shadow = 1.0 - 0.55 * exp(-max(r - foot, 0.0) * 30.0);
      light *= shadow * (0.85 + 0.15 * smoothstep(0.0, 0.15, spoke));
    }
  }
  if (seen.t > 0.0) light = shadePot(seen, live, 8, way);
  if (block.rows[7].z > 0.5) {
    const Pot lifted = liftedPot();
    const Seen high = potSeen(lifted, kWheel + vec3(0.0, block.rows[7].x, 0.0), angle, block.rows[7].y, way);
    if (high.t > 0.0 && (seen.t < 0.0 || high.t < seen.t)) light = shadePot(high, lifted, 12, way);
  }
  colour = vec4(tone(light), 1.0);
}
