#pragma once
// The twelve solid shapes the 1906 arrival's crowd is put together from: two bodies, the arm segments, a hand,
// hair, three heads and three hats. Every shape is turned on a lathe from a short profile, its pieces appended
// as numbered parts (the part rides in the texture coordinate u as 2 x part + u), some bent by a shaping
// function. All of it runs once, on the processor, while the place is created.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "places/vol5/DepartureVectors.h"
#include "render/TriangleMesh.h"

namespace lum::ArrivalShapes {

using Vector3 = departure::Vector3;

struct ProfilePoint {
  float y = 0;
  float r = 0;
};

using Shaping = std::function<Vector3(const Vector3&)>;

// The shape numbers, in the order the place makes them.
enum Number : std::uint32_t {
  kMan,
  kWoman,
  kUpperArm,
  kForearm,
  kHand,
  kHair,
  kHead0,
  kHead1,
  kHead2,
  kCap,
  kCurledBrim,
  kWideBrim,
  kCount
};

TriangleMesh lathe(std::span<const ProfilePoint> profile, int segments, float xScale, float zScale);
TriangleMesh roundedCone(float topHeight, float bottomRadius, float topRadius);
TriangleMesh ellipsoid(float rx, float ry, float rz, int rings, int segments);
TriangleMesh limb(float length, float bottomRadius, float topRadius, float swellPlace, float swellSize);

void appendPart(TriangleMesh& shape, const TriangleMesh& piece, int part, const Vector3& offset = {}, float angle = 0);
TriangleMesh reshape(TriangleMesh mesh, const Shaping& shaping);
Vector3 shapeBack(const Vector3& p);
Vector3 shapeSkull(const Vector3& p);
TriangleMesh cutHairline(const TriangleMesh& mesh);
// One byte a triangle: 1 no nearby vertex in front of its plane, 2 none nearby behind, 4 none of the shape in
// front, 8 none of the shape behind; 0 for a triangle of no area.
std::vector<std::uint8_t> triangleFlags(const TriangleMesh& mesh, float reachA, float reachB);

TriangleMesh figure(bool woman);
TriangleMesh upperArm();
TriangleMesh forearm();
TriangleMesh hand();
TriangleMesh hair();
TriangleMesh head(int variant);
TriangleMesh hat(int kind);

// Every shape in its number's order.
TriangleMesh make(std::uint32_t number);

}  // namespace lum::ArrivalShapes
