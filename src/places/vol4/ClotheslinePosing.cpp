/*
 * Turns each flier's flight state into posed vertices for the fliers' buffer. swallowPose and
 * hawkPose blend a glide pose towards a flap pose by the flapping weight. birdJoints then chains
 * affine 3x4 matrices from the body down each wing and about each tail half. appendPosed runs
 * every model vertex through its part's joint and then a frame mapping. poseSwallows and poseHawk
 * clear the output list first, so each call leaves only this frame's birds in it.
 */
#include "places/vol4/ClotheslinePosing.h"

#include <cmath>
#include <numbers>

#include "places/vol4/ClotheslineModel.h"

namespace lum {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The joints of one kind of bird.
struct BirdBuild {
  FlightVector shoulder;  // on the +x side
  float hinge;            // the outer section's root along the inner section's span
  FlightVector tailPivot;
  float materialOffset;
};

constexpr BirdBuild kSwallowBuild = {{0.011f, 0.009f, -0.022f}, 0.045f, {0.0f, 0.0f, 0.036f}, 24.0f};
constexpr BirdBuild kHawkBuild = {{0.05f, 0.035f, -0.06f}, 0.27f, {0.0f, 0.0f, 0.15f}, 28.0f};

JointMatrix fromColumns(const FlightVector& x, const FlightVector& y, const FlightVector& z, const FlightVector& t) {
  JointMatrix m;
  for (int r = 0; r < 3; ++r) m[r] = {x[r], y[r], z[r], t[r]};
  return m;
}

// Composes two affine matrices as if each had a bottom row of 0 0 0 1. The 3x3 parts multiply, and
// a's translation is added to b's turned translation, so product(a, b) applies b first and then a.
JointMatrix product(const JointMatrix& a, const JointMatrix& b) {
  JointMatrix m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      m[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + (c == 3 ? a[r][3] : 0.0f);
    }
  }
  return m;
}

JointMatrix moveBy(const FlightVector& v) { return fromColumns({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, v); }

JointMatrix turnX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return fromColumns({1, 0, 0}, {0, c, s}, {0, -s, c}, {0, 0, 0});
}

JointMatrix turnY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return fromColumns({c, 0, -s}, {0, 1, 0}, {s, 0, c}, {0, 0, 0});
}

JointMatrix turnZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return fromColumns({c, s, 0}, {-s, c, 0}, {0, 0, 1}, {0, 0, 0});
}

// Joint 0 is the body, 1 and 2 the +x wing's inner and outer sections, 3 and 4 the -x wing's, and
// 5 and 6 the tail halves. appendPosed moves model part i by joint i, so the model's parts follow
// this order. All seven entries are written on every call, so a reused BirdJoints needs no
// clearing.
void birdJoints(BirdJoints& joints, const BirdPlace& place, const BirdPose& pose, const BirdBuild& build) {
  const FlightVector& h = place.heading;
  const FlightVector& u = place.up;
  const FlightVector right = {h[1] * u[2] - h[2] * u[1], h[2] * u[0] - h[0] * u[2], h[0] * u[1] - h[1] * u[0]};
  joints[0] = fromColumns(right, u, {-h[0], -h[1], -h[2]}, place.position);
  const FlightVector& pivot = build.tailPivot;
  // b is the wing's side, +1 or -1. Multiplying the shoulder x, the hinge, the sweeps and the
  // raises by b mirrors one wing into the other, while the pitch is shared by both.
  for (const float b : {1.0f, -1.0f}) {
    const std::size_t first = b > 0.0f ? 1 : 3;
    const JointMatrix inner =
        product(product(product(product(joints[0], moveBy({b * build.shoulder[0], build.shoulder[1],
                                                            build.shoulder[2]})),
                                        turnY(-b * pose.innerSweep)),
                                turnZ(b * pose.innerRaise)),
                        turnX(pose.pitch));
    joints[first] = inner;
    joints[first + 1] =
        product(product(product(inner, moveBy({b * build.hinge, 0.0f, 0.0f})), turnZ(b * pose.outerRaise)),
                turnY(-b * pose.outerSweep));
    // Moving to the pivot, turning about y and moving back turns the tail half about the pivot
    // rather than the body's origin; b spreads the two halves in opposite directions.
    joints[b > 0.0f ? 5 : 6] = product(product(product(joints[0], moveBy(pivot)), turnY(b * pose.tail)),
                                       moveBy({-pivot[0], -pivot[1], -pivot[2]}));
  }
}

// The arrays are ordered innerRaise, outerRaise, outerSweep, innerSweep; pitch and tail stay 0 for
// the caller to set.
BirdPose blended(const std::array<float, 4>& glide, const std::array<float, 4>& flap, float flapping) {
  BirdPose pose;
  pose.innerRaise = glide[0] + flapping * (flap[0] - glide[0]);
  pose.outerRaise = glide[1] + flapping * (flap[1] - glide[1]);
  pose.outerSweep = glide[2] + flapping * (flap[2] - glide[2]);
  pose.innerSweep = glide[3] + flapping * (flap[3] - glide[3]);
  return pose;
}

// With w 1 a point is moved by the joint's translation; with w 0 a normal is only turned.
FlightVector transformed(const JointMatrix& m, const FlightVector& p, float w) {
  FlightVector out;
  for (int r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3] * w;
  return out;
}

// Appends every vertex of the model, each part moved by its joint, from the frame of flight to the world.
template <class ToWorld>
void appendPosed(PartEntries& posed, const BirdModel& model, const BirdJoints& joints, float materialOffset,
                 const ToWorld& toWorld) {
  for (std::size_t part = 0; part < model.size(); ++part) {
    for (const RayVertex& v : model[part].vertices) {
      const FlightVector p = toWorld(transformed(joints[part], v.position, 1.0f), 1.0f);
      const FlightVector n = toWorld(transformed(joints[part], v.normal, 0.0f), 0.0f);
      posed.push_back({p[0], p[1], p[2], v.u + materialOffset});
      posed.push_back({n[0], n[1], n[2], 0.0f});
    }
  }
}

}  // namespace

BirdPose swallowPose(const ClotheslineSwallow& s) {
  // The downstroke takes the first 45% of the phase and the upstroke the rest, with stroke running
  // 0 to 1 within each; m eases from 0 to 1, and l rises to 1 and falls back. For flapPhase 0.225,
  // stroke is 0.5, m is 0.5 and l is 1, so the inner raise is 0.85 - 0.775 = 0.075. At l = 0 the
  // two poses meet, so the wing has no jump where the strokes turn.
  const bool down = s.flapPhase < 0.45f;
  const float stroke = down ? s.flapPhase / 0.45f : (s.flapPhase - 0.45f) / 0.55f;
  const float a = kPi * stroke;
  const float m = 0.5f - 0.5f * std::cos(a);
  const float l = std::sin(a);
  const std::array<float, 4> flap = down ? std::array<float, 4>{0.85f - 1.55f * m, 0.1f * l, 0.2f, 0.05f}
                                         : std::array<float, 4>{1.55f * m - 0.7f, -0.8f * l, 0.2f + 0.55f * l,
                                                                0.05f + 0.25f * l};
  const float d = s.dive;
  const std::array<float, 4> glide = {-0.06f - 0.04f * d, 0.05f + 0.05f * d, 0.35f + 0.6f * d, 0.1f + 0.45f * d};
  BirdPose pose = blended(glide, flap, s.flapping);
  pose.pitch = s.flapping * (down ? -0.15f : 0.25f) * l;
  pose.tail = s.spread;
  return pose;
}

BirdPose hawkPose(const HawkFlight& hawk) {
  const bool down = hawk.flapPhase < 0.5f;
  // Each half of the phase maps to a in 0..pi. For phase 0.75, a is pi/2, k is 0.5 and j is 1, so
  // the upstroke's inner raise is 0.05, halfway from -0.45 to 0.55.
  const float a = 2.0f * kPi * (down ? hawk.flapPhase : hawk.flapPhase - 0.5f);
  const float k = 0.5f - 0.5f * std::cos(a);
  const float j = std::sin(a);
  const std::array<float, 4> flap = down ? std::array<float, 4>{0.55f - k, 0.06f * j, 0.05f, 0.0f}
                                         : std::array<float, 4>{k - 0.45f, -0.4f * j, 0.05f + 0.3f * j, 0.1f * j};
  BirdPose pose = blended({0.13f, -0.11f, 0.04f, -0.02f}, flap, hawk.flapping);
  pose.pitch = hawk.flapping * (down ? -0.1f : 0.12f) * j;
  pose.tail = hawk.wingLift;
  return pose;
}

void swallowJoints(BirdJoints& joints, const BirdPlace& place, const BirdPose& pose) {
  birdJoints(joints, place, pose, kSwallowBuild);
}

void hawkJoints(BirdJoints& joints, const BirdPlace& place, const BirdPose& pose) {
  birdJoints(joints, place, pose, kHawkBuild);
}

void poseSwallows(PartEntries& posed, const BirdModel& model, const std::array<ClotheslineSwallow, 3>& swallows) {
  posed.clear();
  BirdJoints joints;
  for (const ClotheslineSwallow& s : swallows) {
    swallowJoints(joints, {s.position, s.heading, s.up}, swallowPose(s));
    // Swallows fly in the homestead frame, so w picks homesteadPoint for points and
    // homesteadDirection for normals.
    appendPosed(posed, model, joints, kSwallowBuild.materialOffset, [](const FlightVector& v, float w) {
      return w > 0.0f ? homesteadPoint(v[0], v[1], v[2]) : homesteadDirection(v[0], v[1], v[2]);
    });
  }
}

void poseHawk(PartEntries& posed, const BirdModel& model, const HawkFlight& hawk, bool inTheSky) {
  posed.clear();
  if (!inTheSky) return;
  BirdJoints joints;
  hawkJoints(joints, {hawk.position, hawk.heading, hawk.up}, hawkPose(hawk));
  appendPosed(posed, model, joints, kHawkBuild.materialOffset, [](const FlightVector& v, float) { return v; });
}

}  // namespace lum
