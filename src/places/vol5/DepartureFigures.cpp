/*
 * Builds the figure's rest rig, binds mesh vertices to its bones, poses the bones each frame and
 * builds the pigeon's wing pieces. makeRig sets the joints, solving both elbows with twoBoneJoint,
 * and turns them into 16 capsule bones with parent links; skinWeights weights each vertex by its
 * distance outside those capsules. Posing must start with poseSpine, since poseArm reads bone 2's
 * transform for the shoulder and poseLegs reads bone 0's for the hips. Each limb's rotation comes
 * from alignFrames, which turns a rest pair of directions onto a posed pair, and turnedAbout pins
 * the bone's rest pivot to where its parent carries it.
 */
#include "places/vol5/DepartureFigures.h"

#include <algorithm>
#include <cmath>

#include "places/vol5/DepartureVectors.h"

namespace lum::DepartureFigures {
namespace {

using P = FigurePoint;
using namespace departure;

P lerp(const P& a, const P& b, float t) { return add(a, mul(sub(b, a), t)); }

constexpr float kTiny = 0.000000001f;
constexpr P kUp{0, 1, 0};

P unitOr(const P& v, const P& fallback, float least) {
  const float l = length(v);
  return l > least ? mul(v, 1.0f / l) : fallback;
}

// Row-major 3×3 product a·b; applied to a point, b acts first.
Rotation multiply(const Rotation& a, const Rotation& b) {
  Rotation r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  }
  return r;
}

// Row-major matrix times a column vector.
P rotate(const Rotation& r, const P& p) {
  return {r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[3] * p[0] + r[4] * p[1] + r[5] * p[2],
          r[6] * p[0] + r[7] * p[1] + r[8] * p[2]};
}

// Right-handed turns by `a` radians; for example, aboutY(π/2) sends +x to -z.
Rotation aboutX(float a) { return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}; }
Rotation aboutY(float a) { return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}; }
Rotation aboutZ(float a) { return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}; }

// Packs the rotation rows with the translation as each row's fourth entry, the BoneTransform
// layout; rotationOf reads the rotation back by skipping entries 3, 7 and 11.
BoneTransform transform(const Rotation& r, const P& t) {
  return {r[0], r[1], r[2], t[0], r[3], r[4], r[5], t[1], r[6], r[7], r[8], t[2]};
}
Rotation rotationOf(const BoneTransform& m) { return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}; }
P placed(const BoneTransform& m, const P& p) {
  return add(rotate(rotationOf(m), p), P{m[3], m[7], m[11]});
}
// The transform that turns by `r` about `pivot` and lands the pivot on `placed`.
BoneTransform turnedAbout(const Rotation& r, const P& pivot, const P& placed) {
  return transform(r, sub(placed, rotate(r, pivot)));
}

struct Frame {
  P primary, secondary, third;
};
// Gram–Schmidt: primary is p made unit, secondary is s with its primary part removed, and third is
// their cross product. A zero-length p, or an s along p, falls back to +y.
Frame frameOf(const P& p, const P& s) {
  Frame f;
  f.primary = unitOr(p, kUp, kTiny);
  f.secondary = unitOr(sub(s, mul(f.primary, dot(s, f.primary))), kUp, kTiny);
  f.third = cross(f.primary, f.secondary);
  return f;
}

// For each bone, how far p lies outside its capsule: the distance to the nearest point of segment
// a–b (with t clamped to 0..1), less the radius, floored at 0 so every point inside a capsule
// scores 0. The 1e-12 floor keeps a bone with a == b from dividing by zero.
std::array<float, FigureRig::kBones> outsideDistances(const FigureRig& rig, const P& p) {
  std::array<float, FigureRig::kBones> distances{};
  for (int j = 0; j < FigureRig::kBones; ++j) {
    const FigureBone& bone = rig.bones[j];
    const P ab = sub(bone.b, bone.a);
    const float t = std::clamp(dot(sub(p, bone.a), ab) / std::max(dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    distances[j] = std::max(0.0f, length(sub(p, add(bone.a, mul(ab, t)))) - bone.radius);
  }
  return distances;
}

// Only the nearest bone, its parent and its children compete, each weighted by exp(−(d / 0.045)²):
// d = 0 gives 1, and d = 0.045 gives about 0.37. Bone 0's parent is -1, which matches no index.
SkinWeights weightsAt(const FigureRig& rig, const P& p) {
  const std::array<float, FigureRig::kBones> distances = outsideDistances(rig, p);
  const int nearest = int(std::min_element(distances.begin(), distances.end()) - distances.begin());
  std::array<float, FigureRig::kBones> candidate{};
  for (int j = 0; j < FigureRig::kBones; ++j) {
    if (j == nearest || j == rig.bones[nearest].parent || rig.bones[j].parent == nearest) {
      const float x = distances[j] / 0.045f;
      candidate[j] = std::exp(-(x * x));
    }
  }
  SkinWeights weights;
  float sum = 0;
  // Takes up to four of the largest candidates in descending order, zeroing each once taken. It
  // stops at the first zero, leaving the remaining entries as bone 0 with weight 0.
  for (int pick = 0; pick < 4; ++pick) {
    const int best = int(std::max_element(candidate.begin(), candidate.end()) - candidate.begin());
    if (!(candidate[best] > 0)) break;
    weights.bones[pick] = std::uint8_t(best);
    weights.weights[pick] = candidate[best];
    sum += candidate[best];
    candidate[best] = 0;
  }
  // Far from every candidate the Gaussians underflow to 0, so the vertex binds wholly to the
  // nearest bone.
  if (!(sum > 0)) return SkinWeights{{std::uint8_t(nearest), 0, 0, 0}, {1, 0, 0, 0}};
  for (float& weight : weights.weights) weight /= sum;
  return weights;
}

// A wing piece's profiles along its span, W from 0 at the root to 1 at the tip.
struct WingPiece {
  // A spanStart below 0 starts the piece past its root, on the other side of x = 0. rows is the
  // number of span steps, length scales the span to x, and camber lifts the middle of the chord.
  float spanStart;
  int rows;
  float length;
  float camber;
};
constexpr WingPiece kPieces[2] = {{-0.22f, 6, 0.135f, 0.036f}, {-0.06f, 10, 0.205f, 0.016f}};

float leadingEdge(int piece, float w) { return piece == 0 ? -0.04f - 0.012f * w : 0.078f * std::pow(w, 1.6f) - 0.052f; }
float trailingEdge(int piece, float w) { return piece == 0 ? 0.088f - 0.006f * w : 0.082f - 0.046f * w * w; }
float thickness(int piece, float w) { return piece == 0 ? 2.6f * (0.0105f - 0.005f * w) : 2.6f * (0.0055f - 0.0035f * w); }
// u runs from 0 to 0.4 over the inner piece and from 0.4 to 1 over the outer one, so the texture
// carries across the join.
float wingU(int piece, float w) { return piece == 0 ? 0.4f * w : 0.4f + 0.6f * w; }

// v is the span, c the chord from the leading edge (0) to the trailing edge (1), and g is +1 for
// the upper surface or -1 for the lower. The profiles use max(v, 0), so the part of a piece inside
// the root keeps the root's profile. The thickness term (1 − c)√c is 0 at both edges, so the two
// surfaces meet there.
P wingPoint(int piece, int side, float v, float c, float g) {
  const float w = std::max(v, 0.0f);
  const float lead = leadingEdge(piece, w);
  return {kPieces[piece].length * v * float(side),
          g * (1 - c) * std::sqrt(c) * thickness(piece, w) + (1 - c) * c * kPieces[piece].camber,
          lead + c * (trailingEdge(piece, w) - lead)};
}

}  // namespace

// Places the middle joint of a chain of lengths `upper` and `lower` from root toward target. The
// span is clamped between |upper − lower| + 0.005 and 99.5% of full reach so a triangle always
// exists, and the law of cosines gives the angle at the root. For example, upper 0.325, lower
// 0.335 and a distance of 0.5 give c ≈ 0.749, so the joint sits 0.243 along the root–target line
// and 0.215 out toward the pole. Out of reach, the joint is placed for a chain stopping short
// along the line toward the target.
P twoBoneJoint(const P& root, const P& target, float upper, float lower, const P& pole) {
  const P d = sub(target, root);
  const float dist = std::max(length(d), 1e-6f);
  const P u = mul(d, 1.0f / dist);
  const float reach = (upper + lower) * 0.995f;
  const float shortest = std::fabs(upper - lower) + 0.005f;
  const float span = dist > reach ? reach : std::max(dist, shortest);
  const float c = std::clamp((span * span + upper * upper - lower * lower) / (2 * upper * span), -1.0f, 1.0f);
  const float along = c * upper;
  const float out = std::sqrt(std::max(0.0f, 1 - c * c)) * upper;
  // The bend direction is the pole with its part along the line removed; a pole along the line
  // falls back to the horizontal perpendicular (−u.z, 0, u.x).
  P bend = sub(pole, mul(u, dot(pole, u)));
  if (dot(bend, bend) < 1e-10f) bend = {-u[2], 0, u[0]};
  bend = unitOr(bend, kUp, 1e-9f);
  return add(add(root, mul(u, along)), mul(bend, out));
}

// Joints 0–7 are the legs' points (hips, knees, ankles, then the ends of the foot bones), and 8–13
// are shoulders, elbows and hands. Joints 14 and 15 end no bone and only give the hands' rest
// direction. The elbows are solved after the shoulders and hands they depend on.
FigureRig makeRig() {
  FigureRig rig;
  auto& j = rig.joints;
  j[0] = {-0.1f, 0.9f, 0};
  j[1] = {0.1f, 0.9f, 0};
  j[2] = {-0.12f, 0.5f, -0.1215f};
  j[3] = {0.12f, 0.5f, 0.0105f};
  j[4] = {-0.13f, 0.15f, -0.085f};
  j[5] = {0.13f, 0.15f, 0.155f};
  j[6] = {-0.135f, 0.04f, -0.205f};
  j[7] = {0.135f, 0.04f, 0.035f};
  j[8] = {-0.178f, 1.395f, -0.125f};
  j[9] = {0.178f, 1.395f, -0.125f};
  j[12] = {0.0211f, 1.086f, -0.558f};
  j[13] = {0.05f, 1.3f, -0.456f};
  j[14] = {0.07f, 1.5f, -0.36f};
  j[15] = {-0.093f, 0.12f, -1.02f};
  j[10] = twoBoneJoint(j[8], j[12], 0.325f, 0.335f, {-0.6f, -0.8f, 0.2f});
  j[11] = twoBoneJoint(j[9], j[13], 0.325f, 0.335f, {0.6f, -0.8f, 0.2f});

  auto& b = rig.bones;
  // The four spine bones chain 0 → 1 → 2 → 3, with bone 0 as the root (parent -1).
  b[0] = {{0, 0.96f, 0}, {0, 0.9f, 0}, {0, 1.03f, 0}, 0.14f, -1};
  b[1] = {{0, 1.03f, 0}, {0, 1.03f, 0}, {0, 1.2f, -0.06f}, 0.16f, 0};
  b[2] = {{0, 1.2f, -0.06f}, {0, 1.2f, -0.06f}, {0, 1.44f, -0.12f}, 0.17f, 1};
  b[3] = {{0, 1.46f, -0.115f}, {0, 1.46f, -0.115f}, {0, 1.76f, -0.175f}, 0.1f, 2};
  // A limb's pivot is the start of its capsule.
  const auto limb = [&](int bone, const P& a, const P& end, float radius, int parent) {
    b[bone] = {a, a, end, radius, parent};
  };
  for (int side = 0; side < 2; ++side) {
    limb(4 + side, j[0 + side], j[2 + side], 0.09f, 0);
    limb(6 + side, j[2 + side], j[4 + side], 0.075f, 4 + side);
    limb(8 + side, j[4 + side], j[6 + side], 0.06f, 6 + side);
    // The upper arms hang from bone 2, so they follow the spine's full twist and bend.
    limb(10 + side, j[8 + side], j[10 + side], 0.053f, 2);
    // The forearm capsule stops at 84% of the way from elbow to hand. The hand bone starts there
    // and runs 1.5 times the last 16%, to 108% of the way, past the hand joint.
    const P q = lerp(j[10 + side], j[12 + side], 0.84f);
    limb(12 + side, j[10 + side], q, 0.042f, 10 + side);
    limb(14 + side, q, add(q, mul(sub(j[12 + side], q), 1.5f)), 0.035f, 12 + side);
  }
  return rig;
}

// Fills `out` with one entry per vertex, in vertex order. Slot 19 vertices below 0.16 high bind
// wholly to foot bone 8 or 9 by the sign of x, so they move rigidly with one foot instead of
// blending across bones.
void skinWeights(const FigureRig& rig, const TriangleMesh& mesh, int slot, std::vector<SkinWeights>& out) {
  out.clear();
  out.reserve(mesh.vertices.size());
  for (const RayVertex& vertex : mesh.vertices) {
    const P& p = vertex.position;
    if (slot == 19 && p[1] < 0.16f) {
      out.push_back({{std::uint8_t(p[0] < 0 ? 8 : 9), 0, 0, 0}, {1, 0, 0, 0}});
      continue;
    }
    out.push_back(weightsAt(rig, p));
  }
}

// Returns G·Fᵀ, where F and G are the frames of (p1, s1) and (p2, s2). It turns p1's direction
// exactly onto p2's and carries s1 into the plane of p2 and s2.
Rotation alignFrames(const P& p1, const P& s1, const P& p2, const P& s2) {
  const Frame f = frameOf(p1, s1);
  const Frame g = frameOf(p2, s2);
  Rotation r{};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      r[i * 3 + k] = g.primary[i] * f.primary[k] + g.secondary[i] * f.secondary[k] + g.third[i] * f.third[k];
    }
  }
  return r;
}

// Twist and side bend are spread over the three bones at 28%, 61% and 100%, and bend at 0%, 40%
// and 100%; lean turns all three alike. Each bone turns about its rest pivot, placed where its
// parent's posed transform carries it, so the chain stays joined; `position` moves only the root.
void poseSpine(const FigureRig& rig, FigurePose& pose, const P& position, float twist, float sideBend, float bend,
               float lean) {
  const Rotation r0 = multiply(multiply(aboutY(0.28f * twist), aboutZ(0.2f * sideBend)), aboutX(lean));
  const Rotation r1 = multiply(multiply(aboutY(0.61f * twist), aboutZ(0.6f * sideBend)), aboutX(lean + 0.4f * bend));
  const Rotation r2 = multiply(multiply(aboutY(twist), aboutZ(sideBend)), aboutX(lean + bend));
  const P& p0 = rig.bones[0].pivot;
  pose.bones[0] = turnedAbout(r0, p0, add(position, p0));
  pose.bones[1] = turnedAbout(r1, rig.bones[1].pivot, placed(pose.bones[0], rig.bones[1].pivot));
  pose.bones[2] = turnedAbout(r2, rig.bones[2].pivot, placed(pose.bones[1], rig.bones[2].pivot));
}

// Solves the arm so the hand joint lands on `target` with the hand along `handleDirection`. A
// first elbow guess gives the forearm direction that fixes the hand's roll. The hand's turn then
// fixes where the wrist must be, and the elbow is solved again for that wrist, using the forearm's
// elbow-to-wrist length. handPoints records where the hand actually ends, which can differ from
// target when the chain cannot reach.
void poseArm(const FigureRig& rig, FigurePose& pose, int side, const P& target, const P& handleDirection) {
  const P shoulder = rig.bones[10 + side].pivot;
  const P elbow = rig.bones[10 + side].b;
  const P wrist = rig.bones[14 + side].pivot;
  const P hand = rig.joints[12 + side];
  // Both sides take the hand's rest direction from joints 14 and 15.
  const P rest = unitOr(sub(rig.joints[14], rig.joints[15]), kUp, kTiny);
  P s = placed(pose.bones[2], shoulder);
  const float upper = length(sub(elbow, shoulder));
  const float lower = length(sub(hand, elbow));
  const float d = length(sub(target, s));
  // Beyond 92% of full reach, the shoulder slides toward the target by the excess, at most 0.03;
  // for example, an excess of 0.01 moves it 0.01.
  if (d > 0.92f * (upper + lower)) {
    const P toward = d > kTiny ? mul(sub(target, s), 1.0f / d) : kUp;
    s = add(s, mul(toward, std::min(0.03f, d - 0.92f * (upper + lower))));
  }
  const P pole = side == 0 ? P{-0.6f, -0.8f, 0.2f} : P{0.6f, -0.8f, 0.2f};
  const P firstElbow = twoBoneJoint(s, target, upper, lower, pole);
  const Rotation handTurn = alignFrames(rest, sub(wrist, elbow), handleDirection, sub(target, firstElbow));
  const P placedWrist = sub(target, rotate(handTurn, sub(hand, wrist)));
  const P placedElbow = twoBoneJoint(s, placedWrist, upper, length(sub(wrist, elbow)), pole);
  const Rotation upperTurn = alignFrames(sub(elbow, shoulder), sub(wrist, shoulder), sub(placedElbow, s),
                                         sub(placedWrist, s));
  pose.bones[10 + side] = turnedAbout(upperTurn, shoulder, s);
  const Rotation foreTurn = alignFrames(sub(wrist, elbow), sub(shoulder, elbow), sub(placedWrist, placedElbow),
                                        sub(s, placedElbow));
  pose.bones[12 + side] = turnedAbout(foreTurn, elbow, placedElbow);
  const P carriedWrist = placed(pose.bones[12 + side], wrist);
  // The hand turns about the wrist where the forearm carries it, not about the solved wrist, so
  // the bones stay joined even when the two differ.
  pose.bones[14 + side] = turnedAbout(handTurn, wrist, carriedWrist);
  pose.handTargets[side] = target;
  pose.handPoints[side] = add(rotate(handTurn, hand), sub(carriedWrist, rotate(handTurn, wrist)));
}

// Each knee is solved from the hip, as posed bone 0 carries it, to the rest ankle, so the feet
// stay where they stood while the hips move or lean. The poles point toward -z and slightly
// outward. Foot bones 8 and 9 get the identity, so they keep their rest place.
void poseLegs(const FigureRig& rig, FigurePose& pose) {
  for (int c = 0; c < 2; ++c) {
    const P hip = rig.bones[4 + c].pivot;
    const P knee = rig.bones[4 + c].b;
    const P ankle = rig.bones[6 + c].b;
    const P h = placed(pose.bones[0], hip);
    const P pole = c == 0 ? P{-0.25f, 0, -1} : P{0.25f, 0, -1};
    const P k = twoBoneJoint(h, ankle, length(sub(knee, hip)), length(sub(ankle, knee)), pole);
    pose.bones[4 + c] = turnedAbout(alignFrames(sub(knee, hip), sub(ankle, hip), sub(k, h), sub(ankle, h)), hip, h);
    pose.bones[6 + c] = turnedAbout(alignFrames(sub(ankle, knee), sub(hip, knee), sub(ankle, k), sub(h, k)), knee, k);
    pose.bones[8 + c] = transform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
  }
}

// Appends an upper grid (g = +1) and then a lower one (g = −1), each of (rows + 1) × 9 vertices,
// with the span running from spanStart to 1 and the chord in eighths. Normals come from central
// differences 0.004 wide (the chord ones clamped at the edges) and are turned toward g's side of
// y. For example, the outer piece gives 2 × 11 × 9 = 198 vertices and 2 × 10 × 8 × 2 = 320
// triangles.
void buildWing(TriangleMesh& mesh, int piece, int side) {
  const WingPiece& shape = kPieces[piece];
  const auto base = std::uint32_t(mesh.vertices.size());
  for (float g : {1.0f, -1.0f}) {
    for (int r = 0; r <= shape.rows; ++r) {
      const float v = shape.spanStart + float(r) * (1 - shape.spanStart) / float(shape.rows);
      for (int j = 0; j <= 8; ++j) {
        const float c = float(j) / 8.0f;
        const P span = sub(wingPoint(piece, side, v + 0.004f, c, g), wingPoint(piece, side, v - 0.004f, c, g));
        const P chord = sub(wingPoint(piece, side, v, std::min(c + 0.004f, 1.0f), g),
                            wingPoint(piece, side, v, std::max(c - 0.004f, 0.0f), g));
        const P across = cross(chord, span);
        P normal = unitOr(across, {0, g, 0}, 1e-9f);
        if (length(across) > 1e-9f && normal[1] * g < 0) normal = mul(normal, -1);
        mesh.vertices.push_back({wingPoint(piece, side, v, c, g), normal, wingU(piece, std::max(v, 0.0f)), c});
      }
    }
  }
  // The second grid starts 9 × (rows + 1) vertices after the first. Each cell takes two triangles,
  // and a row is 9 vertices.
  for (std::uint32_t grid : {base, base + 9 * std::uint32_t(shape.rows + 1)}) {
    for (std::uint32_t r = 0; r < std::uint32_t(shape.rows); ++r) {
      for (std::uint32_t j = 0; j < 8; ++j) {
        const std::uint32_t v = grid + 9 * r + j;
        mesh.indices.insert(mesh.indices.end(), {v, v + 9, v + 10, v, v + 10, v + 1});
      }
    }
  }
}

}  // namespace lum::DepartureFigures
