/*
 * Meshes the station hall's working figure, its mop, the floor machine and the pigeon's body into
 * part sets indexed by material, once. Rounded parts (body, shoes, head, cap, hands, pigeon) come
 * from surfaceNetMesh sampling a distance function over an axis-aligned box, with the grid step
 * multiplied by `coarser`. Hard parts are assembled from capsules, ellipsoids and vertical
 * cylinders. The body, shoes and hands are built around the joints of makeRig's rest rig, so
 * moving a rest joint moves their surfaces too. Several pieces share one slot's mesh and are
 * appended to it in call order.
 */
#include "places/vol5/DepartureFigureSets.h"

#include <algorithm>
#include <cmath>

#include "places/common/BirdMeshing.h"
#include "places/vol5/DepartureDistanceShapes.h"
#include "places/vol5/DepartureFigures.h"
#include "places/vol5/DepartureShapes.h"
#include "places/vol5/DepartureVectors.h"

namespace lum::DepartureFigures {
namespace {

using P = FigurePoint;
using namespace departure;
using DepartureShapes::addCapsule;
using DepartureShapes::addEllipsoid;
using DepartureShapes::addVerticalCylinder;

// Each value indexes FigurePartSet::meshes, so all must stay below kSlots (28).
enum Slot : int { kIron = 4, kWood = 12, kClothes = 17, kSkin = 18, kDark = 19, kMachine = 22, kPad = 23 };

// Normalises v; a length at or below 1e-9 returns +y instead of dividing by almost zero.
P unitOr(const P& v) {
  const float l = std::sqrt(dot(v, v));
  return l > 1e-9f ? mul(v, 1.0f / l) : P{0, 1, 0};
}

// A foot's ground frame: turned out from -z by about 12 degrees, its side pointing away from the other foot.
struct FootFrame {
  // `local` returns (distance along forward, the point's own height, distance along side) measured
  // from origin; addShoe puts origin on the floor, so the height needs no offset.
  P origin, forward, side;
  P local(const P& p) const {
    const P q = sub(p, origin);
    return {dot(forward, q), p[1], dot(side, q)};
  }
};

void addShoe(TriangleMesh& mesh, const P& ankle, float turn, float coarser) {
  // forward and side are perpendicular unit vectors (0.2084599² + 0.9780309² ≈ 1); `turn` negates
  // their x parts, so turn -1 mirrors the frame across x for the other foot.
  const FootFrame frame{{ankle[0], 0, ankle[2]}, {0.2084599f * turn, 0, -0.9780309f}, {0.9780309f * turn, 0, 0.2084599f}};
  // Other pieces share this slot's mesh, so the index of this shoe's first vertex limits the
  // texture pass below to its own vertices.
  const std::size_t first = mesh.vertices.size();
  // The sampled box reaches 0.25 ahead of the ankle toward -z and 0.11 behind it, 0.14 to each
  // side, and from just under the floor to 0.16 high.
  surfaceNetMesh(mesh, {ankle[0] - 0.14f, -0.012f, ankle[2] - 0.25f}, {ankle[0] + 0.14f, 0.16f, ankle[2] + 0.11f},
                 0.004f * coarser, [&](const P& p) { return shoeDistance(frame.local(p)); });
  // u and v are each vertex's forward and sideways distances in the foot frame, so the texture
  // turns with the foot.
  for (std::size_t v = first; v < mesh.vertices.size(); ++v) {
    const P local = frame.local(mesh.vertices[v].position);
    mesh.vertices[v].u = local[0];
    mesh.vertices[v].v = local[2];
  }
}

// The hand's frame: u runs from joint 14 to joint 15, w is the outward x direction with its u part
// removed, and n completes the frame. The distance function also gets the hand joint and the
// points 22%, 42% and 84% of the way from elbow to hand.
void addHand(TriangleMesh& mesh, const std::array<P, FigureRig::kBones>& joints, int side, float coarser) {
  HandFrame frame;
  frame.u = unitOr(sub(joints[15], joints[14]));
  const P outward{side == 0 ? -1.0f : 1.0f, 0, 0};
  frame.w = unitOr(sub(outward, mul(frame.u, dot(outward, frame.u))));
  // Swapping the cross product's order with the side makes the left frame (u, w, n) left-handed
  // and the right one right-handed.
  frame.n = side == 0 ? cross(frame.w, frame.u) : cross(frame.u, frame.w);
  const P& elbow = joints[10 + side];
  frame.hand = joints[12 + side];
  frame.p22 = add(elbow, mul(sub(frame.hand, elbow), 0.22f));
  frame.p42 = add(elbow, mul(sub(frame.hand, elbow), 0.42f));
  frame.p84 = add(elbow, mul(sub(frame.hand, elbow), 0.84f));
  P low, high;
  // The meshed box encloses the hand joint and the 22% point with 0.1 to spare on each axis; any
  // part of the surface outside it is not meshed.
  for (int a = 0; a < 3; ++a) {
    low[a] = std::min(frame.hand[a], frame.p22[a]) - 0.1f;
    high[a] = std::max(frame.hand[a], frame.p22[a]) + 0.1f;
  }
  surfaceNetMesh(mesh, low, high, 0.005f * coarser, [&](const P& p) { return handDistance(p, frame); });
}

void addCapsuleEven(TriangleMesh& mesh, const P& a, const P& b, float radius) { addCapsule(mesh, a, b, radius, radius); }

}  // namespace

// Everything is built in the rest rig's frame; the body box spans x ±0.44, y 0.02 to 1.58 and z
// -0.58 to 0.34, with a step of 0.008 × coarser.
void buildFigureAndMop(FigurePartSet& figure, FigurePartSet& mopHandle, FigurePartSet& mopHead, float coarser) {
  const std::array<P, FigureRig::kBones> joints = makeRig().joints;
  surfaceNetMesh(figure.meshes[kClothes], {-0.44f, 0.02f, -0.58f}, {0.44f, 1.58f, 0.34f}, 0.008f * coarser,
                 [&](const P& p) { return bodyDistance(p, joints); });
  // Joint 4 sits at x -0.13 and takes turn -1, so each shoe's side axis points away from the other
  // foot at x +0.13.
  addShoe(figure.meshes[kDark], joints[4], -1, coarser);
  addShoe(figure.meshes[kDark], joints[5], 1, coarser);
  addEllipsoid(figure.meshes[kPad], {0.12f, 0.8f, 0.118f}, {0.05f, 0.105f, 0.016f});
  surfaceNetMesh(figure.meshes[kSkin], {-0.13f, 1.37f, -0.315f}, {0.13f, 1.8f, -0.005f}, 0.005f * coarser,
                 headDistance);
  addEllipsoid(figure.meshes[kDark], {0, 1.672f, -0.111f}, {0.082f, 0.09f, 0.076f});
  surfaceNetMesh(figure.meshes[kDark], {-0.13f, 1.7f, -0.355f}, {0.13f, 1.81f, -0.025f}, 0.006f * coarser,
                 capDistance);
  addHand(figure.meshes[kSkin], joints, 0, coarser);
  addHand(figure.meshes[kSkin], joints, 1, coarser);

  // The mop stands at its own origin: a 1.5 wooden handle rises from it, and an iron collar hangs
  // 0.055 below it, widening from 0.022 to 0.026.
  addCapsuleEven(mopHandle.meshes[kWood], {0, 0, 0}, {0, 1.5f, 0}, 0.014f);
  addCapsule(mopHandle.meshes[kIron], {0, 0, 0}, {0, -0.055f, 0}, 0.022f, 0.026f);
  TriangleMesh& head = mopHead.meshes[kPad];
  addEllipsoid(head, {0, 0.04f, -0.03f}, {0.09f, 0.034f, 0.07f});
  // Sixteen strands fan from -1.25 to 1.25 radians (k / 15 hits both ends exactly). Each runs from
  // a 0.03 circle near the head out to `reach` toward -z. (7k) mod 5 runs 0, 2, 4, 1, 3, so
  // neighbouring strands differ in length: k = 1 reaches 0.2 + 0.01375 × 2 = 0.2275, and the
  // longest reaches 0.255.
  for (int k = 0; k < 16; ++k) {
    const float angle = -1.25f + 2.5f * float(k) / 15.0f;
    const float reach = 0.2f + 0.25f * 0.055f * float((7 * k) % 5);
    addCapsule(head, {0.03f * std::sin(angle), 0.05f, -(0.03f * std::cos(angle) + 0.025f)},
               {reach * std::sin(angle), 0.016f, -(reach * std::cos(angle) + 0.025f)}, 0.022f, 0.013f);
  }
}

// The base is stacked about the y axis at its own origin: a thin dark cylinder of radius 0.235 at
// the bottom, cylinders of radius 0.25 and 0.262 above it, then a 0.135 column up to 0.36 capped
// by an ellipsoid. The handle rises 1 from its own origin to a crossbar from -0.27 to 0.27, with
// dark grips over the outer parts.
void buildFloorMachine(FigurePartSet& machineHandle, FigurePartSet& machineBase) {
  std::array<TriangleMesh, FigurePartSet::kSlots>& base = machineBase.meshes;
  addVerticalCylinder(base[kDark], 0, 0, 0.235f, 0.004f, 0.04f);
  addVerticalCylinder(base[kMachine], 0, 0, 0.25f, 0.04f, 0.13f);
  addVerticalCylinder(base[kIron], 0, 0, 0.262f, 0.065f, 0.095f);
  addVerticalCylinder(base[kMachine], 0, 0, 0.135f, 0.12f, 0.36f);
  addEllipsoid(base[kMachine], {0, 0.36f, 0}, {0.135f, 0.05f, 0.135f});
  addCapsuleEven(base[kIron], {-0.1f, 0.3f, 0.11f}, {0.1f, 0.3f, 0.11f}, 0.022f);
  // The loop mirrors the iron struts and the dark ellipsoids at x ±0.15 across x = 0.
  for (float side : {-1.0f, 1.0f}) {
    addCapsuleEven(base[kIron], {0.1f * side, 0.3f, 0.11f}, {0.12f * side, 0.14f, 0.05f}, 0.014f);
    addCapsuleEven(base[kIron], {0.12f * side, 0.12f, 0.18f}, {0.15f * side, 0.075f, 0.29f}, 0.012f);
    addEllipsoid(base[kDark], {0.15f * side, 0.075f, 0.29f}, {0.022f, 0.055f, 0.055f});
  }
  std::array<TriangleMesh, FigurePartSet::kSlots>& handle = machineHandle.meshes;
  addCapsuleEven(handle[kIron], {0, 0, 0}, {0, 1, 0}, 0.018f);
  addCapsuleEven(handle[kIron], {-0.27f, 1, 0}, {0.27f, 1, 0}, 0.015f);
  addCapsuleEven(handle[kDark], {-0.13f, 1, 0}, {-0.27f, 1, 0}, 0.019f);
  addCapsuleEven(handle[kDark], {0.13f, 1, 0}, {0.27f, 1, 0}, 0.019f);
  addEllipsoid(handle[kMachine], {0, 0.93f, 0}, {0.05f, 0.06f, 0.035f});
  // A thin dark capsule runs from the crossbar's right end out to (0.5, 0.689, 1.162).
  addCapsuleEven(handle[kDark], {0.27f, 1, 0}, {0.5f, 0.689f, 1.162f}, 0.011f);
}

void buildPigeonBody(TriangleMesh& mesh, float coarser) {
  // The box is longer along z (-0.196 to 0.236) than across, and the grid step is 0.004 × coarser.
  surfaceNetMesh(mesh, {-0.076f, -0.076f, -0.196f}, {0.076f, 0.104f, 0.236f}, 0.004f * coarser, pigeonDistance);
}

}  // namespace lum::DepartureFigures
