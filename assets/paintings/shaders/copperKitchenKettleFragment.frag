#version 460
#extension GL_GOOGLE_include_directive : require
// The kettle swinging on its chain from the crane's arm as the bass rocks it, and its steam: puffs that leave the
// spout, rise and drift as they thin, more and stronger as the whole spread of the music swells. The swinging
// kettle is the traced kettle itself, each point of it carried to where the swing takes it, so that it keeps the
// fire's light and the copper's sheen it was traced with; what it leaves is filled with what lay beside it.
#include "paintingLive.glsl"
#include "paintingUnder.glsl"
#include "paintingPrimitives.glsl"
#include "copperKitchenKettle.glsl"

const int kettle = 1, hood = 7;
// The swing at the fullest rock, in radians about the arm.
const float kSwing = 0.13;

vec3 kettleSize() { return thingSize(kettle); }
vec3 pivot() { return vec3(0.0, frame.rows[15 + hood].y + 1.12 - frame.rows[15 + kettle].y, 0.0); }

float kettleAndChain(vec3 p) {
  const vec3 size = kettleSize();
  return min(kettleShape(p, size), kettleChain(p, size, pivot()));
}

// Where a ray in the kettle's frame first meets the kettle or its chain, or a negative distance.
float meetKettle(vec3 o, vec3 w) {
  const vec3 size = kettleSize(), top = pivot();
  const float back = kettleBack(size), e = kettleScale(size);
  const vec3 low = vec3(-0.16 * e - 0.01, 0.3 * e, back - 0.16 * e), high = vec3(0.22 * e + 0.01, top.y + 0.01, back + 0.16 * e);
  const vec3 inverse = 1.0 / w;
  const vec3 t0 = (low - o) * inverse, t1 = (high - o) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  float t = max(max(max(near.x, near.y), near.z), 0.0);
  const float leave = min(min(far.x, far.y), far.z);
  if (t > leave) return -1.0;
  for (int i = 0; i < 72 && t <= leave; ++i) {
    const float d = kettleAndChain(o + w * t);
    if (d < 0.0006) return t;
    t += max(d, 0.0008);
  }
  return -1.0;
}

// A point and a way in the world, into the kettle's frame, swung back by `angle` about the arm.
vec3 swungBack(vec3 p, float angle) {
  const vec3 local = p - frame.rows[15 + kettle].xyz - pivot();
  const float c = cos(angle), s = sin(angle);
  return vec3(c * local.x + s * local.y, -s * local.x + c * local.y, local.z) + pivot();
}
// A point of the kettle's frame, swung out by `angle` about the arm, in the world.
vec3 swungOut(vec3 local, float angle) {
  const vec3 p = local - pivot();
  const float c = cos(angle), s = sin(angle);
  return frame.rows[15 + kettle].xyz + vec3(c * p.x - s * p.y, s * p.x + c * p.y, p.z) + pivot();
}
vec3 wayBack(vec3 w, float angle) {
  const float c = cos(angle), s = sin(angle);
  return vec3(c * w.x + s * w.y, -s * w.x + c * w.y, w.z);
}

// Whether the traced picture shows the kettle at rest at a picture point.
bool restingAt(vec2 at) {
  const vec3 eye = frame.rows[0].xyz;
  return meetKettle(eye - frame.rows[15 + kettle].xyz, viewThrough(at)) >= 0.0;
}

// What lay beside the resting kettle on this row of the picture: the nearest point to the left or right of this
// one that the traced kettle does not cover.
vec3 besideKettle() {
  const vec2 step = vec2(1.5 / liveSize().x, 0.0);
  for (int i = 1; i <= 20; ++i) {
    for (int side = -1; side <= 1; side += 2) {
      const vec2 at = pictureCoordinate + step * float(i * side);
      if (!restingAt(at)) return pictureUnder(at + step * float(side));
    }
  }
  return pictureUnder(pictureCoordinate);
}

// The steam's cover at this pixel, 0..1.
float steam(float rock) {
  const float strength = clamp(liveValue(4), 0.0, 1.0), presence = clamp(liveValue(5), 0.0, 1.0);
  if (presence <= 0.001) return 0.0;
  const vec3 size = kettleSize();
  const float time = liveValue(7), e = kettleScale(size), back = kettleBack(size);
  float cover = 0.0;
  // The spout's mouth, carried with the kettle as it swings.
  const vec3 mouth = swungOut(vec3(0.19 * e, 0.6 * e + 0.02, back), rock * kSwing);
  for (int i = 0; i < 8; ++i) {
    const float age = fract(time * 0.6 + float(i) / 8.0);
    const vec3 puff = mouth + vec3(0.08 * age + 0.03 * sin(float(i) * 2.3 + time), 0.35 * age * (0.5 + strength), 0.0);
    const vec3 seen = seenAt(puff);
    if (seen.z <= 0.0) continue;
    const float radius = max((0.02 + 0.07 * age) / metresAPixel(seen.z), 2.0);
    const float d = length((pictureCoordinate - seen.xy) * liveSize());
    const float puffCover = (1.0 - smoothstep(0.2 * radius, radius, d)) * (1.0 - age) * (0.25 + 0.55 * strength);
    cover = 1.0 - (1.0 - cover) * (1.0 - puffCover);
  }
  return cover * presence;
}

void main() {
  if (frame.rows[15 + kettle].w <= 0.0) discard;
  const float rock = clamp(liveValue(0), -1.0, 1.0), angle = rock * kSwing;
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  // The ray swung back with the kettle meets the kettle at rest where the swinging kettle is.
  const vec3 from = swungBack(eye, angle), along = wayBack(way, angle);
  // At rest the traced kettle is where it hangs: only the steam is drawn.
  const bool swinging = abs(angle) > 2e-4;
  const float met = swinging ? meetKettle(from, along) : -1.0;
  vec3 drawn;
  bool drawnHere = true;
  if (met >= 0.0) {
    const vec3 atRest = thingWorld(kettle, from + along * met);
    drawn = pictureUnder(seenAt(atRest).xy);
  } else if (swinging && restingAt(pictureCoordinate)) {
    drawn = besideKettle();
  } else {
    drawn = pictureUnder(pictureCoordinate);
    drawnHere = false;
  }
  const float cover = steam(rock);
  if (!drawnHere && cover < 0.01) discard;
  colour = vec4(mix(drawn, vec3(0.8, 0.79, 0.76), cover), 1.0);
}
