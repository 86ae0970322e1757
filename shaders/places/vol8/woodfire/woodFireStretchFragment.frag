#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_control_flow_attributes : require
// The hearth composed smaller on the processor, stretched over the screen. A plain stretch steps the kettle's round
// outline in the small picture's pixels, so where the nearest four of them lie some on the kettle and some off it,
// or some on its round body and some on its spout, foot, handle or lid, each side is stretched from its own pixels
// alone and the sides are blended by how much of this screen pixel the kettle covers and which of its parts the
// pixel meets, which the pixel asks of the kettle itself: its outlines follow the kettle at the screen's pixels.
#include "woodFireView.glsl"
#include "woodFirePlace.glsl"
#include "woodFireKettle.glsl"
layout(std430, set = 0, binding = 16) readonly buffer View { WoodFireViewBlock view; };
layout(std430, set = 0, binding = 18) readonly buffer Scene { vec4 rows[142]; } scene;
layout(set = 0, binding = 96) uniform texture2D composed;
layout(set = 0, binding = 97) uniform texture2D roomColour;
layout(set = 0, binding = 98) uniform texture2D roomSecond;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kLid = 138;
// A sphere holding the kettle with its spout and its lid lifted by the hardest knock.
const vec3 kKettleMiddle = vec3(-0.3, 0.12, 0.45);
const float kKettleReach = 0.2;

const int kOffKettle = 0, kOnBody = 1, kOnOtherPart = 2;
const vec3 kBodyMiddle = vec3(-0.3, 0.085, 0.45), kBodyRadii = vec3(0.088, 0.085, 0.088);

// Whether a point on the kettle lies on its round body rather than on another of its parts.
bool onBody(vec3 p) { return abs(length((p - kBodyMiddle) / kBodyRadii) - 1.0) < 0.01; }

// The eye's ray through a picture point, in the eye's frame worked out once for the screen pixel.
vec3 rayIn(mat3 frame, vec2 picture) {
  const vec2 plane = vec2((2.0 * picture.x - 1.0) * view.aspect, 1.0 - 2.0 * picture.y) * view.lens;
  return normalize(frame[2] + plane.x * frame[0] + plane.y * frame[1]);
}

// What the small picture's pixel `texel` shows: off the kettle, its body, or another part, from its room pixel's
// `material` and the `distance` it met it at. Where the screen pixel lies `nearLid`, the lid or the knob, which
// the compose draws over the room, where the pixel's line meets them.
int kettlePartIn(ivec2 texel, vec2 size, mat3 frame, bool nearLid, float material, float distance) {
  const vec2 point = (vec2(texel) + 0.5) / size;
  vec3 facing;
  if (nearLid && kettleLidMet(view.eye, rayIn(frame, point), scene.rows[kLid], 1e9, facing) > 0.0) return kOnOtherPart;
  if (int(material * 16.0 + 0.5) != kCopper) return kOffKettle;
  return onBody(view.eye + rayIn(frame, point) * distance) ? kOnBody : kOnOtherPart;
}

// The kettle as the eye sees it: its foot stands sunk into the hearth stone, whose top lies 4 mm up, and the part
// below that is hidden in the stone. Without the stone the foot reaches lower on the screen than the small
// picture's pixels show it, and its edge there steps in their pixels.
float kettleAboveStone(vec3 p) { return max(kettleDistance(p), 0.004 - p.y); }

// How much of the screen pixel whose line is `ray`, `pixel` radians across, the kettle covers, and which part of it
// the line meets or passes nearest. Where the line passes by, the share the kettle would cover (up to a half);
// where it meets the round body, the share by how far inside its outline it meets it, so the body's edge is soft
// on both sides; elsewhere on the kettle, all of it.
float kettleCover(vec3 ray, float pixel, out int part) {
  vec3 facing;
  part = kOnOtherPart;
  if (kettleLidMet(view.eye, ray, scene.rows[kLid], 1e9, facing) > 0.0) return 1.0;
  const vec3 o = (view.eye - kBodyMiddle) / kBodyRadii, d = ray / kBodyRadii;
  const float along = -dot(o, d) / dot(d, d);
  const float body = 0.5 - (length(o + d * along) - 1.0) * 0.087 / (along * pixel);
  float t = max(sphereHit(view.eye, ray, kKettleMiddle, kKettleReach), 0.0), nearest = 1e9;
  [[dont_unroll]] for (int i = 0; i < 32; ++i) {
    const vec3 p = view.eye + ray * t;
    const float apart = kettleAboveStone(p);
    if (apart < 0.0002 * t) {
      part = onBody(p) ? kOnBody : kOnOtherPart;
      return part == kOnBody ? clamp(body, 0.5, 1.0) : 1.0;
    }
    if (apart / t < nearest) {
      nearest = apart / t;
      part = (length((p - kBodyMiddle) / kBodyRadii) - 1.0) * 0.08 <= apart + 1e-4 ? kOnBody : kOnOtherPart;
    }
    t += max(apart, 0.001);
    if (length(p - kKettleMiddle) > kKettleReach + 0.01 && i > 0) break;
  }
  return clamp(0.5 - nearest / pixel, 0.0, 0.5);
}

void main() {
  colour = texture(sampler2D(composed, linearClamp), pictureCoordinate);
  const float pixel = 2.0 * view.lens * fwidth(pictureCoordinate.y);
  const vec3 ray = viewRay(view, pictureCoordinate);
  if (sphereHit(view.eye, ray, kKettleMiddle, kKettleReach) < 0.0) return;
  const ivec2 size = textureSize(composed, 0);
  const vec2 at = pictureCoordinate * vec2(size) - 0.5;
  const vec2 f = fract(at);
  const mat3 frame = viewFrame(view);
  // The lid and its knob, lifted by a knock, lie within 8 cm of the lid's middle.
  const bool nearLid = sphereHit(view.eye, ray, vec3(-0.3, 0.176 + scene.rows[kLid].x, 0.45), 0.08) >= 0.0;
  // The room's materials and distances of the four small pixels a plain stretch blends here, in the gather's
  // order: (0, 1), (1, 1), (1, 0), (0, 0) from the lowest.
  const vec4 materials = textureGather(sampler2D(roomColour, linearClamp), pictureCoordinate, 3);
  const vec4 distances = textureGather(sampler2D(roomSecond, linearClamp), pictureCoordinate, 3);
  const ivec2 corners[4] = ivec2[4](ivec2(0, 1), ivec2(1, 1), ivec2(1, 0), ivec2(0, 0));
  vec3 sums[3] = vec3[3](vec3(0.0), vec3(0.0), vec3(0.0));
  float weights[3] = float[3](0.0, 0.0, 0.0);
  int sideOf[4];
  [[unroll]] for (int k = 0; k < 4; ++k) {
    const ivec2 texel = clamp(ivec2(floor(at)) + corners[k], ivec2(0), size - 1);
    sideOf[k] = kettlePartIn(texel, vec2(size), frame, nearLid, materials[k], distances[k]);
  }
  if (sideOf[0] == sideOf[1] && sideOf[1] == sideOf[2] && sideOf[2] == sideOf[3]) return;
  [[unroll]] for (int k = 0; k < 4; ++k) {
    const ivec2 texel = clamp(ivec2(floor(at)) + corners[k], ivec2(0), size - 1);
    const vec2 share = mix(1.0 - f, f, vec2(corners[k]));
    sums[sideOf[k]] += texelFetch(composed, texel, 0).rgb * share.x * share.y;
    weights[sideOf[k]] += share.x * share.y;
  }
  int part;
  const float cover = kettleCover(ray, pixel, part);
  const int other = kOnBody + kOnOtherPart - part;
  const vec3 room = weights[kOffKettle] > 0.0 ? sums[kOffKettle] / weights[kOffKettle] : colour.rgb;
  const vec3 kettle = weights[part] > 0.0    ? sums[part] / weights[part]
                      : weights[other] > 0.0 ? sums[other] / weights[other]
                                             : colour.rgb;
  colour = vec4(mix(room, kettle, cover), 1.0);
}
