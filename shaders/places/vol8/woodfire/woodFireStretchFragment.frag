#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_control_flow_attributes : require
// The hearth composed smaller on the processor, stretched over the screen. A plain stretch steps the kettle's round
// outline in the small picture's pixels, so where the nearest four of them lie some on the kettle and some off it,
// or some on its round body and some on its spout, foot, handle or lid, each side is stretched from its own pixels
// alone and the sides are blended by how much of this screen pixel the kettle covers, which of its parts the
// pixel meets and how near it lies to where the body and that part cross, which the pixel asks of the kettle
// itself: its outlines and the seams of its parts follow the kettle at the screen's pixels. The logs, their sawn
// ends and the chestnut pan are drawn the same way, each screen pixel by the things four lines through it meet.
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

const int kOffKettle = 0, kOnBody = 1, kOnOtherPart = 2, kOnSeam = 3;
// The room's normals are taken from the scene's distances 0.7 mm each way about a point, so a point of the kettle
// nearer than this to the seam where its body and a part fixed to it cross has a normal bent between the two and
// a light of neither.
const float kSeamReach = 0.0012;
const vec3 kBodyMiddle = vec3(-0.3, 0.085, 0.45), kBodyRadii = vec3(0.088, 0.085, 0.088);

// Whether a point on the kettle lies on its round body rather than on a part fixed to it: on the one it lies
// nearer, so that a point of the spout or foot just beside the seam where it enters the body stays the spout's or
// the foot's, and its colour is not stretched over the body.
bool onBody(vec3 p) { return kettleBodyDistance(p) <= kettleFittingsDistance(p); }

// How many screen pixels, each `pixel` radians across, the line `ray` that meets the kettle at `p`, `t` along it,
// passes from the seam where the body and a part fixed to it cross, where their two distances are equal: the
// distances' difference over how fast it changes across the screen while the met point slides over the surface
// it lies on, the body's when `metBody`.
float pixelsFromSeam(vec3 p, vec3 ray, float t, float pixel, bool metBody) {
  const float step = 0.0005;
  const vec3 taps[4] = vec3[4](vec3(1.0, -1.0, -1.0), vec3(-1.0, -1.0, 1.0), vec3(-1.0, 1.0, -1.0), vec3(1.0));
  vec3 bodySlope = vec3(0.0), fittingsSlope = vec3(0.0);
  [[unroll]] for (int k = 0; k < 4; ++k) {
    bodySlope += taps[k] * kettleBodyDistance(p + step * taps[k]);
    fittingsSlope += taps[k] * kettleFittingsDistance(p + step * taps[k]);
  }
  bodySlope /= 4.0 * step;
  fittingsSlope /= 4.0 * step;
  const vec3 facing = normalize(metBody ? bodySlope : fittingsSlope), apartSlope = bodySlope - fittingsSlope;
  // A step across the line, kept on the surface, also moves the met point along the line, the more the more
  // the surface is seen edge on.
  const vec3 overSurface = apartSlope - facing * dot(apartSlope, ray) / min(dot(facing, ray), -0.05);
  const float perPixel = length(overSurface - ray * dot(overSurface, ray)) * t * pixel;
  return abs(kettleBodyDistance(p) - kettleFittingsDistance(p)) / max(perPixel, 1e-7);
}

// How many screen pixels, each `pixel` radians across, the line `ray` passes outside the spout's outline (less than
// 0 inside it), and how far along it passes nearest (`along`).
float pixelsOutsideSpout(vec3 ray, float pixel, out float along) {
  const vec3 rod = kKettleSpoutEnd - kKettleSpoutStart, fromStart = view.eye - kKettleSpoutStart;
  const float rr = dot(rod, rod), rw = dot(rod, ray), ws = dot(ray, fromStart), rs = dot(rod, fromStart);
  const float onRod = clamp((rs - rw * ws) / max(rr - rw * rw, 1e-9), 0.0, 1.0);
  along = max(rw * onRod - ws, 1e-3);
  return (length(fromStart + ray * along - rod * onRod) - kKettleSpoutRadius) / (along * pixel);
}

// How many screen pixels the line `ray` that meets the kettle `met` along lies from the spout's outline where the
// spout stands before the body: inside it when the line meets the spout (`metBody` false), outside it when the
// line passes the spout and meets the body behind; far elsewhere.
float pixelsFromSpoutOutline(vec3 ray, float pixel, float met, bool metBody) {
  float along;
  const float outside = pixelsOutsideSpout(ray, pixel, along);
  if (metBody) return along < met ? max(outside, 0.0) : 1e9;
  return kettleSpoutDistance(view.eye + ray * met) <= kettleFittingsDistance(view.eye + ray * met) ? max(-outside, 0.0)
                                                                                                  : 1e9;
}

// The eye's ray through a picture point, in the eye's frame worked out once for the screen pixel.
vec3 rayIn(mat3 frame, vec2 picture) {
  const vec2 plane = vec2((2.0 * picture.x - 1.0) * view.aspect, 1.0 - 2.0 * picture.y) * view.lens;
  return normalize(frame[2] + plane.x * frame[0] + plane.y * frame[1]);
}

// What the small picture's pixel `texel` shows: off the kettle, its body, another part, or the seam between the
// body and a part fixed to it, whose light the stretch leaves out (else it spreads over three screen pixels as a
// dark notch), from its room pixel's `material` and the `distance` it met it at. Where the screen pixel lies
// `nearLid`, the lid or the knob, which the compose draws over the room, where the pixel's line meets them.
int kettlePartIn(ivec2 texel, vec2 size, mat3 frame, bool nearLid, float material, float distance) {
  const vec2 point = (vec2(texel) + 0.5) / size;
  vec3 facing;
  if (nearLid && kettleLidMet(view.eye, rayIn(frame, point), scene.rows[kLid], 1e9, facing) > 0.0) return kOnOtherPart;
  if (int(material * 16.0 + 0.5) != kCopper) return kOffKettle;
  const vec3 p = view.eye + rayIn(frame, point) * distance;
  const float apart = kettleBodyDistance(p) - kettleFittingsDistance(p);
  if (abs(apart) < kSeamReach) return kOnSeam;
  return apart <= 0.0 ? kOnBody : kOnOtherPart;
}

// The kettle as the eye sees it: its foot stands sunk into the hearth stone, whose top lies 4 mm up, and the part
// below that is hidden in the stone. Without the stone the foot reaches lower on the screen than the small
// picture's pixels show it, and its edge there steps in their pixels.
float kettleAboveStone(vec3 p) { return max(kettleDistance(p), 0.004 - p.y); }

// How much of the screen pixel whose line is `ray`, `pixel` radians across, the kettle covers, which part of it
// the line meets or passes nearest, and how far along it meets the body or a part fixed to it (`met`, else 0).
// Where the line passes by, the share the kettle would cover (up to a half); where it meets the round body, the
// share by how far inside its outline it meets it, so the body's edge is soft on both sides; elsewhere on the
// kettle, all of it.
float kettleCover(vec3 ray, float pixel, out int part, out float met) {
  vec3 facing;
  part = kOnOtherPart;
  met = 0.0;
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
      // The march stops short of the surface, by up to a quarter of a screen pixel where the surface faces the eye
      // and more where it is seen edge on; a few more steps near it.
      met = t + apart;
      [[unroll]] for (int k = 0; k < 3; ++k) met += kettleAboveStone(view.eye + ray * met);
      return part == kOnBody ? clamp(body, 0.5, 1.0) : 1.0;
    }
    if (apart / t < nearest) {
      nearest = apart / t;
      part = kettleBodyDistance(p) <= apart + 1e-4 ? kOnBody : kOnOtherPart;
    }
    t += max(apart, 0.001);
    if (length(p - kKettleMiddle) > kKettleReach + 0.01 && i > 0) break;
  }
  return clamp(0.5 - nearest / pixel, 0.0, 0.5);
}

// The light of the kettle's `side` about the screen pixel at `at` in the small picture, from the sixteen small
// pixels round it that show that side, each weighted by a tent two small pixels wide; `missing` when none do.
vec3 sideAround(int side, vec2 at, ivec2 size, mat3 frame, bool nearLid, vec3 missing) {
  const ivec2 first = ivec2(floor(at)) - 1;
  vec3 sum = vec3(0.0);
  float weight = 0.0;
  [[dont_unroll]] for (int i = 0; i < 16; ++i) {
    const ivec2 texel = clamp(first + ivec2(i & 3, i >> 2), ivec2(0), size - 1);
    const float material = texelFetch(roomColour, texel, 0).a, distance = texelFetch(roomSecond, texel, 0).a;
    if (kettlePartIn(texel, vec2(size), frame, nearLid, material, distance) != side) continue;
    const vec2 reach = max(2.0 - abs(vec2(first + ivec2(i & 3, i >> 2)) - at), 0.0);
    sum += texelFetch(composed, texel, 0).rgb * reach.x * reach.y;
    weight += reach.x * reach.y;
  }
  return weight > 0.0 ? sum / weight : missing;
}

// The light of the kettle's `side` at this screen pixel: from the nearest four small pixels that show it (their
// `sum` and `weight`), else, by a seam whose own small pixels the stretch leaves out (`bySeam`), from a little
// farther round, else `missing`.
vec3 sideLight(int side, vec3 sum, float weight, bool bySeam, vec2 at, ivec2 size, mat3 frame, bool nearLid,
               vec3 missing) {
  if (weight > 0.0) return sum / weight;
  return bySeam ? sideAround(side, at, size, frame, nearLid, missing) : missing;
}

// The kettle stretched at this screen pixel, when any of the four small pixels a plain stretch blends here shows
// it; false when none does.
bool kettleStretched(vec3 ray, float pixel, vec2 at, ivec2 size, mat3 frame, vec4 materials) {
  if (sphereHit(view.eye, ray, kKettleMiddle, kKettleReach) < 0.0) return false;
  const vec4 distances = textureGather(sampler2D(roomSecond, linearClamp), pictureCoordinate, 3);
  const vec2 f = fract(at);
  // The lid and its knob, lifted by a knock, lie within 8 cm of the lid's middle.
  const bool nearLid = sphereHit(view.eye, ray, vec3(-0.3, 0.176 + scene.rows[kLid].x, 0.45), 0.08) >= 0.0;
  const ivec2 corners[4] = ivec2[4](ivec2(0, 1), ivec2(1, 1), ivec2(1, 0), ivec2(0, 0));
  vec3 sums[4] = vec3[4](vec3(0.0), vec3(0.0), vec3(0.0), vec3(0.0));
  float weights[4] = float[4](0.0, 0.0, 0.0, 0.0);
  int sideOf[4];
  [[unroll]] for (int k = 0; k < 4; ++k) {
    const ivec2 texel = clamp(ivec2(floor(at)) + corners[k], ivec2(0), size - 1);
    sideOf[k] = kettlePartIn(texel, vec2(size), frame, nearLid, materials[k], distances[k]);
  }
  if (sideOf[0] == sideOf[1] && sideOf[1] == sideOf[2] && sideOf[2] == sideOf[3]) {
    if (sideOf[0] == kOffKettle) return false;
    if (sideOf[0] != kOnSeam) return true;
  }
  [[unroll]] for (int k = 0; k < 4; ++k) {
    const ivec2 texel = clamp(ivec2(floor(at)) + corners[k], ivec2(0), size - 1);
    const vec2 share = mix(1.0 - f, f, vec2(corners[k]));
    sums[sideOf[k]] += texelFetch(composed, texel, 0).rgb * share.x * share.y;
    weights[sideOf[k]] += share.x * share.y;
  }
  int part;
  float met;
  const float cover = kettleCover(ray, pixel, part, met);
  const int other = kOnBody + kOnOtherPart - part;
  const vec3 room = weights[kOffKettle] > 0.0 ? sums[kOffKettle] / weights[kOffKettle] : colour.rgb;
  const bool bySeam = weights[kOnSeam] > 0.0;
  const vec3 otherwise = weights[other] > 0.0 ? sums[other] / weights[other] : colour.rgb;
  const vec3 own = sideLight(part, sums[part], weights[part], bySeam, at, size, frame, nearLid, otherwise);
  // Near the seam where the spout, foot or handle enters the body, or the spout's outline before the body, the
  // part met takes the screen pixel by how far from the nearer its line passes, half of it on it, so that the
  // two meet smoothly rather than stepped.
  float ownShare = 1.0;
  if (met > 0.0 && (bySeam || (weights[kOnBody] > 0.0 && weights[kOnOtherPart] > 0.0))) {
    const float seam = pixelsFromSeam(view.eye + ray * met, ray, met, pixel, part == kOnBody);
    ownShare = clamp(0.5 + min(seam, pixelsFromSpoutOutline(ray, pixel, met, part == kOnBody)), 0.5, 1.0);
  }
  const vec3 across =
      ownShare < 1.0 ? sideLight(other, sums[other], weights[other], bySeam, at, size, frame, nearLid, own) : own;
  colour = vec4(mix(room, mix(across, own, ownShare), cover), 1.0);
  return true;
}

// The logs and the pan: which of them a point of the room with `material` shows, log i's bark (1 + 2i) or its sawn
// ends (2 + 2i), the pan, or the room behind them.
const int kBehindThings = 0, kPan = 7;

int thingAt(vec3 p, int material) {
  if (material == kIron) return kPan;
  if (material != kBark && material != kCutWood) return kBehindThings;
  int nearest = 0;
  float least = 1e9;
  [[unroll]] for (int i = 0; i < 3; ++i) {
    bool endGrain;
    const float d = logDistance(p, i, endGrain);
    if (d < least) {
      least = d;
      nearest = i;
    }
  }
  return 1 + 2 * nearest + (material == kCutWood ? 1 : 0);
}

int roomMaterial(float stored) { return int(stored * 16.0 + 0.5); }

// What the small picture's pixel `texel` shows of the logs and the pan, from its room pixel's material and the
// distance it met it at.
int thingIn(ivec2 texel, vec2 size, mat3 frame, float material, float distance) {
  const int met = roomMaterial(material);
  if (met != kBark && met != kCutWood && met != kIron) return kBehindThings;
  return thingAt(view.eye + rayIn(frame, (vec2(texel) + 0.5) / size) * distance, met);
}

// Which of the logs and the pan a thing is one of, as a bit of a set: log i's bark and sawn ends are bit i, the
// pan bit 3.
int thingBit(int thing) { return thing == kBehindThings ? 0 : 1 << ((thing - 1) >> 1); }

// How far a point lies from the nearest of the logs and the pan in the set `near`, and which of them that is, as
// the room's march tells them apart (`thingAt`).
float thingsDistance(vec3 p, int near, out int thing) {
  float d = 1e9;
  thing = kBehindThings;
  if ((near & thingBit(kPan)) != 0) {
    d = panDistance(p);
    thing = kPan;
  }
  [[unroll]] for (int i = 0; i < 3; ++i) {
    if ((near & (1 << i)) == 0) continue;
    bool endGrain;
    const float log = logDistance(p, i, endGrain);
    if (log < d) {
      d = log;
      thing = 1 + 2 * i + (endGrain ? 1 : 0);
    }
  }
  return d;
}

// What the eye's line `ray` meets of the logs and the pan in the set `near`, the ones the small pixels round it
// show, marched from `from` to `to` metres along it, where those small pixels met the room; a line that meets
// none of them so near passes them by to the room behind.
int thingMet(vec3 ray, int near, float from, float to) {
  float t = from;
  int thing = kBehindThings;
  [[dont_unroll]] for (int i = 0; i < 32 && t < to; ++i) {
    const float d = thingsDistance(view.eye + ray * t, near, thing);
    if (d < 0.0004 * t) return thing;
    t += d;
  }
  return kBehindThings;
}

// The light of `thing` about the screen pixel at `at` in the small picture: from the nearest four small pixels
// that show it (`things`, each weighted as a plain stretch weighs it, a little at least, so that one of them the
// screen pixel lies on the far side of still counts), else from the sixteen round it, each weighted by a tent two
// small pixels wide, else `missing`.
vec3 thingLight(int thing, int things[4], vec3 lights[4], vec2 at, ivec2 size, mat3 frame, vec3 missing) {
  const ivec2 corners[4] = ivec2[4](ivec2(0, 1), ivec2(1, 1), ivec2(1, 0), ivec2(0, 0));
  const vec2 f = fract(at);
  vec3 sum = vec3(0.0);
  float weight = 0.0;
  [[unroll]] for (int k = 0; k < 4; ++k) {
    const vec2 share = mix(1.0 - f, f, vec2(corners[k]));
    if (things[k] != thing) continue;
    sum += lights[k] * (share.x * share.y + 1e-3);
    weight += share.x * share.y + 1e-3;
  }
  if (weight > 0.0) return sum / weight;
  const ivec2 first = ivec2(floor(at)) - 1;
  [[dont_unroll]] for (int i = 0; i < 16; ++i) {
    const ivec2 texel = clamp(first + ivec2(i & 3, i >> 2), ivec2(0), size - 1);
    const float material = texelFetch(roomColour, texel, 0).a, distance = texelFetch(roomSecond, texel, 0).a;
    if (thingIn(texel, vec2(size), frame, material, distance) != thing) continue;
    const vec2 reach = max(2.0 - abs(vec2(first + ivec2(i & 3, i >> 2)) - at), 0.0);
    sum += texelFetch(composed, texel, 0).rgb * reach.x * reach.y;
    weight += reach.x * reach.y;
  }
  return weight > 0.0 ? sum / weight : missing;
}

// The logs and the pan stretched at this screen pixel, where the four small pixels a plain stretch blends here
// show more than one of them or the room behind: four lines through the screen pixel, set in a turned square, are
// each given the light of what they meet from the small pixels that show the same, so that the logs' outlines,
// the edges of their sawn ends and the pan's rim and handle follow the things at the screen's pixels, softened by
// how many of the four lines meet each.
void stretchThings(vec2 screenPixel, vec2 at, ivec2 size, mat3 frame, vec4 materials) {
  // A picture not enlarged has no steps larger than the screen's pixels.
  if (any(greaterThan(screenPixel * vec2(size), vec2(0.75)))) return;
  const ivec4 met = ivec4(materials * 16.0 + 0.5);
  if (!any(equal(met, ivec4(kBark))) && !any(equal(met, ivec4(kCutWood))) && !any(equal(met, ivec4(kIron)))) return;
  const vec4 distances = textureGather(sampler2D(roomSecond, linearClamp), pictureCoordinate, 3);
  // Four small pixels of one material met within a centimetre of each other show one thing.
  const float nearest = min(min(distances.x, distances.y), min(distances.z, distances.w));
  const float farthest = max(max(distances.x, distances.y), max(distances.z, distances.w));
  if (all(equal(met, met.xxxx)) && farthest - nearest < 0.01) return;
  const ivec2 corners[4] = ivec2[4](ivec2(0, 1), ivec2(1, 1), ivec2(1, 0), ivec2(0, 0));
  int things[4];
  vec3 lights[4];
  int near = 0;
  [[unroll]] for (int k = 0; k < 4; ++k) {
    const ivec2 texel = clamp(ivec2(floor(at)) + corners[k], ivec2(0), size - 1);
    things[k] = thingIn(texel, vec2(size), frame, materials[k], distances[k]);
    lights[k] = texelFetch(composed, texel, 0).rgb;
    near |= thingBit(things[k]);
  }
  if (things[0] == things[1] && things[1] == things[2] && things[2] == things[3]) return;
  // The things these small pixels met lie within a few centimetres of where the screen pixel's lines meet them.
  const float from = max(nearest - 0.05, 0.0), to = min(farthest + 0.05, 8.0);
  const vec2 lines[4] = vec2[4](vec2(0.125, 0.375), vec2(0.375, -0.125), vec2(-0.125, -0.375), vec2(-0.375, 0.125));
  vec3 sum = vec3(0.0);
  [[unroll]] for (int k = 0; k < 4; ++k) {
    const int thing = thingMet(rayIn(frame, pictureCoordinate + lines[k] * screenPixel), near, from, to);
    sum += thingLight(thing, things, lights, at, size, frame, colour.rgb);
  }
  colour = vec4(sum * 0.25, 1.0);
}

void main() {
  colour = texture(sampler2D(composed, linearClamp), pictureCoordinate);
  const vec2 screenPixel = fwidth(pictureCoordinate);
  const float pixel = 2.0 * view.lens * screenPixel.y;
  const ivec2 size = textureSize(composed, 0);
  const vec2 at = pictureCoordinate * vec2(size) - 0.5;
  const mat3 frame = viewFrame(view);
  // The room's materials of the four small pixels a plain stretch blends here, in the gather's order: (0, 1),
  // (1, 1), (1, 0), (0, 0) from the lowest; their distances are gathered in the same order where they are needed.
  const vec4 materials = textureGather(sampler2D(roomColour, linearClamp), pictureCoordinate, 3);
  if (kettleStretched(viewRay(view, pictureCoordinate), pixel, at, size, frame, materials)) return;
  stretchThings(screenPixel, at, size, frame, materials);
}
