// The raker's poses (stroke, standing, carrying, shouldering, holding the rake up), the blends between them,
// and the figure of 16 points they make, with the arms bent by a two-bone reach and the feet lifted over the
// boom.
#include <algorithm>
#include <cmath>

#include "places/vol8/CranberryMath.h"
#include "places/vol8/CranberryRaker.h"

namespace lum {
namespace {

using cranberry::clamp01;
using cranberry::smooth;

RakerVector operator+(RakerVector p, RakerVector q) { return {p.a + q.a, p.up + q.up, p.d + q.d}; }
RakerVector operator-(RakerVector p, RakerVector q) { return {p.a - q.a, p.up - q.up, p.d - q.d}; }
// toward blends linearly: c = 0 gives p and c = 1 gives q.
RakerVector operator*(float s, RakerVector p) { return {s * p.a, s * p.up, s * p.d}; }
float dot(RakerVector p, RakerVector q) { return p.a * q.a + p.up * q.up + p.d * q.d; }
float lengthOf(RakerVector p) { return std::sqrt(dot(p, p)); }
RakerVector normalise(RakerVector p) { return (1.0f / lengthOf(p)) * p; }
RakerVector toward(RakerVector p, RakerVector q, float c) { return p + c * (q - p); }

// The same helpers for points in world metres.
FigurePoint operator+(FigurePoint p, FigurePoint q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
FigurePoint operator-(FigurePoint p, FigurePoint q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
FigurePoint operator*(float s, FigurePoint p) { return {s * p.x, s * p.y, s * p.z}; }
float dot(FigurePoint p, FigurePoint q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
float lengthOf(FigurePoint p) { return std::sqrt(dot(p, p)); }

RakerVector chestOf(const CranberryPose& pose) {
  // The chest sits 0.5 m from the hips, tipped forward by lean from upright: lean 0.22 puts it
  // 0.109 forward and 0.488 up.
  return {pose.hips.a + 0.5f * std::sin(pose.lean), pose.hips.up + 0.5f * std::cos(pose.lean), pose.hips.d};
}

// Every value of `p`, the yaw included, moved toward `t`'s by `c`.
CranberryPose toward(const CranberryPose& p, const CranberryPose& t, float c) {
  CranberryPose out;
  // The yaw is blended without wrapping, so a blend from 0 to π passes through π/2.
  out.yaw = p.yaw + c * (t.yaw - p.yaw);
  out.hips = toward(p.hips, t.hips, c);
  out.lean = p.lean + c * (t.lean - p.lean);
  out.footA = p.footA + c * (t.footA - p.footA);
  out.footB = p.footB + c * (t.footB - p.footB);
  out.handA = toward(p.handA, t.handA, c);
  out.handB = toward(p.handB, t.handB, c);
  out.butt = toward(p.butt, t.butt, c);
  out.head = toward(p.head, t.head, c);
  out.bodyContact = p.bodyContact + c * (t.bodyContact - p.bodyContact);
  out.footContactA = p.footContactA + c * (t.footContactA - p.footContactA);
  out.footContactB = p.footContactB + c * (t.footContactB - p.footContactB);
  return out;
}

// Upper arm 0.3 m, forearm 0.31 m; the elbow bends toward `pole`.
void reach(FigurePoint shoulder, FigurePoint target, FigurePoint pole, FigurePoint& elbow, FigurePoint& hand) {
  const FigurePoint v = target - shoulder;
  const float length = lengthOf(v);
  const FigurePoint dir = length > 0.000001f ? (1.0f / length) * v : FigurePoint{0, 1, 0};
  // The distance is clamped to just under the 0.61 m arm, so the two bones always meet. The law of
  // cosines gives along = (n² + 0.09 − 0.0961) / (2n), and h is the elbow's distance off the
  // shoulder-to-hand line. For n = 0.5: along 0.244, h 0.175. The bend direction is the pole's
  // part across that line, and it falls back to up when the two are parallel.
  const float n = std::clamp(length, 0.011f, 0.609f);
  hand = shoulder + n * dir;
  const float along = (n * n - 0.0061f) / (2.0f * n);
  const float h = std::sqrt(std::max(0.0f, 0.09f - along * along));
  FigurePoint bend = pole - dot(pole, dir) * dir;
  const float bendLength = lengthOf(bend);
  bend = bendLength > 0.000001f ? (1.0f / bendLength) * bend : FigurePoint{0, 1, 0};
  elbow = shoulder + along * dir + h * bend;
}

float footContact(const FigurePoint& foot, float boomReach, float boomHalfWidth) {
  // Works like boomGap but for the foot's own slope and depth: 1 within 0.2 m of the boom's depth,
  // 0 beyond 0.34 m.
  const float k = (foot.x / foot.z) / std::max(boomHalfWidth, 0.0001f);
  const float boomDepth = boomReach * (1.0f + 0.6f * std::max(0.0f, 1.0f - k * k));
  return 1.0f - smooth(clamp01((std::fabs(boomDepth - foot.z) - 0.2f) / 0.14f));
}

}  // namespace

// r goes from standing (0) to full reach (1): the hips move 12 cm forward and lean grows to 0.52.
// The shaft runs from the back hand through the front hand and is kept pointing down by at least
// 0.25 before it is normalised. t is chosen so that the head's height comes to exactly 0.5 + lift,
// the water's surface plus lift. The butt sits 0.22 m behind the back hand.
CranberryPose CranberryRaker::strokePose(float r, float lift) const {
  CranberryPose pose;
  pose.yaw = heading;
  pose.hips = {-0.06f + 0.12f * r, 0.95f, 0};
  pose.lean = 0.22f + 0.3f * r;
  pose.footA = 0.24f + 0.06f * r;
  pose.footB = -0.18f + 0.04f * r;
  const RakerVector c = chestOf(pose);
  pose.handA = {c.a + 0.3f + 0.16f * r, c.up - 0.4f + 0.04f * r, -0.07f};
  pose.handB = {c.a + 0.04f + 0.1f * r, c.up - 0.17f, 0.1f};
  const RakerVector shaft = pose.handA - pose.handB;
  RakerVector u = lengthOf(shaft) > 0.000001f ? normalise(shaft) : RakerVector{0, -1, 0};
  if (u.up > -0.25f) {
    u.up = -0.25f;
    u = normalise(u);
  }
  const float t = (pose.handA.up - 0.5f - lift) / -u.up;
  pose.head = pose.handA + t * u;
  pose.butt = pose.handB - 0.22f * u;
  return pose;
}

// p is the step's progress: the hips bob 2.5 cm, peaking mid-step. The stepping foot swings from
// −0.3 to 0.25. The standing foot slides back by length × p, because his position moves forward
// under the hips. The rake lies along the line from the front hand through the shoulder, with its
// head 0.95 m behind the shoulder.
CranberryPose CranberryRaker::carryPose(float p) const {
  CranberryPose pose;
  pose.yaw = heading;
  pose.hips = {0, 0.95f + 0.025f * std::sin(cranberry::kPi * p), 0};
  pose.lean = 0.08f;
  const float stepping = -0.3f + 0.55f * smooth(clamp01(p));
  const float standing = 0.25f - length * p;
  pose.footA = stepFoot ? stepping : standing;
  pose.footB = stepFoot ? standing : stepping;
  const RakerVector c = chestOf(pose);
  pose.handA = c + RakerVector{0.28f, -0.05f, -0.12f};
  pose.handB = c + RakerVector{0.02f, -0.55f, 0.22f};
  const RakerVector shoulder = c + RakerVector{0, 0.07f, -0.17f};
  const RakerVector u = normalise(shoulder - pose.handA);
  pose.butt = pose.handA - 0.2f * u;
  pose.head = shoulder + 0.95f * u;
  return pose;
}

CranberryPose CranberryRaker::shoulderPose() const {
  // The carrying pose at the start of a step, with the feet set apart. It is used near the boom,
  // in turning and in settling.
  CranberryPose pose = carryPose(0);
  pose.footA = -0.3f;
  pose.footB = 0.25f;
  return pose;
}

CranberryPose CranberryRaker::heldPose(float swing) const {
  CranberryPose pose;
  pose.yaw = heading;
  pose.hips = {0, 0.95f, 0};
  pose.footA = 0.24f;
  pose.footB = -0.18f;
  // When shaking, the rake stands upright in the raised hand, tilted by swing. Otherwise it is
  // held level overhead between both hands, its head 1 m past the front hand.
  if (shake) {
    pose.lean = -0.02f;
    const RakerVector c = chestOf(pose);
    pose.handA = c + RakerVector{0.04f, -0.55f, -0.24f};
    pose.handB = c + RakerVector{0.05f, 0.55f, 0.15f};
    const RakerVector u = normalise({std::sin(swing), std::cos(swing), 0.05f});
    pose.butt = pose.handB - 0.25f * u;
    pose.head = pose.handB + 1.25f * u;
  } else {
    pose.lean = -0.04f;
    const RakerVector c = chestOf(pose);
    pose.handA = c + RakerVector{0.3f, 0.48f, -0.08f};
    pose.handB = c + RakerVector{-0.22f, 0.48f, 0.08f};
    const RakerVector u = normalise(pose.handA - pose.handB);
    pose.butt = pose.handB - 0.25f * u;
    pose.head = pose.handA + u;
  }
  return pose;
}

CranberryPose CranberryRaker::workingPose() const {
  // w pulls every stage toward the shouldered pose as the boom nears.
  const float w = smooth(boomNearness());
  const float s = smooth(clamp01(static_cast<float>(progress)));
  const CranberryPose standing = strokePose(0, 0);
  switch (walkState) {
    case 0: {
      if (!strokeActive) return standing;
      const float q = static_cast<float>(std::min(1.0, progress));
      const bool reaching = q < 0.5f;
      const float h = reaching ? 2 * q : 2 * q - 1;
      const float e = smooth(clamp01(h));
      // Reach follows effort out and back over the stroke. A 0.07 lift arcs over the outgoing half
      // when side is false and over the return when it is true.
      const float lift = reaching != side ? 0.07f * std::sin(cranberry::kPi * h) : 0.0f;
      return toward(strokePose(effort * (reaching ? e : 1 - e), lift), shoulderPose(), w);
    }
    case 1: {
      const float t = std::max(w, s);
      CranberryPose pose = toward(standing, shoulderPose(), t);
      // The yaw turns linearly by max(w, s).
      pose.yaw = turnFrom + t * (turnTo - turnFrom);
      return pose;
    }
    case 2:
      return carryPose(static_cast<float>(progress));
    default: {
      CranberryPose pose = toward(toward(shoulderPose(), standing, s), shoulderPose(), w);
      pose.yaw = heading;
      return pose;
    }
  }
}

CranberryPose CranberryRaker::pose() const {
  // Raising blends from the pose saved at beginRaise, and lowering blends back into the working
  // pose.
  const float c = smooth(clamp01(raiseProgress));
  switch (raiseState) {
    case 1:
      return toward(savedPose, heldPose(0), c);
    case 2:
      return heldPose(shakeOffset);
    case 3:
      return toward(heldPose(0), workingPose(), c);
    default:
      return workingPose();
  }
}

CranberryFigure CranberryRaker::figureOf(const CranberryPose& pose, float heightOffset) const {
  // Each point of his frame is turned by yaw about the vertical and then moved to (position,
  // heightOffset − 0.5, 62).
  const float cosYaw = std::cos(pose.yaw);
  const float sinYaw = std::sin(pose.yaw);
  const auto turn = [&](RakerVector v) {
    return FigurePoint{v.a * cosYaw - v.d * sinYaw, v.up, v.a * sinYaw + v.d * cosYaw};
  };
  const auto place = [&](RakerVector v) {
    return FigurePoint{position, heightOffset - 0.5f, kDepth} + turn(v);
  };
  CranberryFigure f;
  const RakerVector chest = chestOf(pose);
  f[0] = place(pose.hips);
  f[1] = place(chest);
  const RakerVector spine = chest - pose.hips;
  const RakerVector up = lengthOf(spine) > 0.000001f ? normalise(spine) : RakerVector{0, 1, 0};
  f[2] = place(chest + 0.21f * up + RakerVector{0.04f, 0, 0});
  f[3] = place(pose.hips + RakerVector{0, 0, -0.1f});
  f[4] = place(pose.hips + RakerVector{0, 0, 0.1f});
  f[5] = place({pose.hips.a + pose.footA, 0.5f, -0.1f});
  f[6] = place({pose.hips.a + pose.footB, 0.48f, 0.1f});
  // Near the boom the feet straddle it, 0.36 m either side of depth 62, with the nearer foot
  // staying nearer. footContact lifts a foot by up to 0.32 m.
  if (pose.bodyContact > 0) {
    const float c = smooth(std::min(1.0f, pose.bodyContact));
    const bool aNearer = f[5].z <= f[6].z;
    f[5].z += c * ((aNearer ? kDepth - 0.36f : kDepth + 0.36f) - f[5].z);
    f[6].z += c * ((aNearer ? kDepth + 0.36f : kDepth - 0.36f) - f[6].z);
  }
  f[5].y += 0.32f * smooth(clamp01(pose.footContactA));
  f[6].y += 0.32f * smooth(clamp01(pose.footContactB));
  f[7] = place(chest + RakerVector{0, 0, -0.19f});
  f[8] = place(chest + RakerVector{0, 0, 0.19f});
  // The elbow poles turn with the yaw, so the elbows bend back, down and out from the body.
  reach(f[7], place(pose.handA), turn({-0.3f, -1, -0.6f}), f[9], f[11]);
  reach(f[8], place(pose.handB), turn({-0.6f, -1, 0.5f}), f[10], f[12]);
  f[13] = place(pose.butt);
  f[14] = place(pose.head);
  FigurePoint low = f[0], high = f[0];
  for (std::size_t i = 1; i < kCentre; ++i) {
    low = {std::min(low.x, f[i].x), std::min(low.y, f[i].y), std::min(low.z, f[i].z)};
    high = {std::max(high.x, f[i].x), std::max(high.y, f[i].y), std::max(high.z, f[i].z)};
  }
  // The centre of the box around the other 15 points.
  f[kCentre] = 0.5f * (low + high);
  return f;
}

float CranberryRaker::boundingRadius(const CranberryFigure& figure) {
  float largest = 0;
  for (std::size_t i = 0; i < kCentre; ++i) largest = std::max(largest, lengthOf(figure[i] - figure[kCentre]));
  return largest + 0.58f;
}

// Without a boom there is one pass and no contact. With one, bodyContact is 1 within 0.7 m of the
// boom and 0 beyond 1.3 m. A first figure places the feet, their contact is measured there, and a
// second figure applies the lifts.
CranberryFigure CranberryRaker::figure(float heightOffset) const {
  CranberryPose pose = this->pose();
  pose.bodyContact = 0;
  pose.footContactA = 0;
  pose.footContactB = 0;
  if (boomReach <= 0) return figureOf(pose, heightOffset);
  pose.bodyContact = 1.0f - smooth(clamp01((std::fabs(boomGap()) - 0.7f) / 0.6f));
  const CranberryFigure first = figureOf(pose, heightOffset);
  pose.footContactA = footContact(first[5], boomReach, boomHalfWidth);
  pose.footContactB = footContact(first[6], boomReach, boomHalfWidth);
  return figureOf(pose, heightOffset);
}

}  // namespace lum
