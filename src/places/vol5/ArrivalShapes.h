#pragma once
// The twelve solid shapes the 1906 arrival's crowd is put together from: two bodies, the arm segments, a hand,
// hair, three heads and three hats. Every shape is turned on a lathe from a short profile, its pieces appended
// as numbered parts (the part rides in the texture coordinate u as 2 x part + u), some bent by a shaping
// function. All of it runs once, on the processor, while the place is created.
#include <algorithm>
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

// How finely the shapes are turned. Coarse on a device that draws with the processor: there a figure covers a
// few dozen pixels of a picture of 640 by 360's pixels and the processor shades and bins every triangle of the
// crowd itself, so each shape takes half the segments around and about half the steps along its profile. The
// arms keep their own: raised before the eye they are the crowd's largest moving shapes, and their long
// facets would shadow themselves.
struct Fineness {
  bool coarse = false;
  // Half the segments, rounded up to a multiple of four so that a shape still reaches its widest and deepest.
  int around(int segments) const { return coarse ? std::max(8, (segments / 2 + 3) / 4 * 4) : segments; }
  int along(int rings) const { return coarse ? std::max(4, rings / 2) : rings; }
};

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
TriangleMesh roundedCone(float topHeight, float bottomRadius, float topRadius, Fineness fineness = {});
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

TriangleMesh figure(bool woman, Fineness fineness = {});
TriangleMesh upperArm();
TriangleMesh forearm();
TriangleMesh hand(Fineness fineness = {});
TriangleMesh hair(Fineness fineness = {});
TriangleMesh head(int variant, Fineness fineness = {});
TriangleMesh hat(int kind, Fineness fineness = {});

// Every shape in its number's order.
TriangleMesh make(std::uint32_t number, Fineness fineness = {});

}  // namespace lum::ArrivalShapes
