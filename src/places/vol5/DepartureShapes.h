#pragma once
// The primitives the station hall and its figures are built from, each appending vertices (position, normal,
// texture u and v) and triangles to a mesh without touching what it holds: a quad, a box, a capsule between two
// points, a flat disc, an ellipsoid, an upright cylinder, and the barrel vault's inner band and the flat sides
// of its ribs. Metres, y up, the hall along z; sines and cosines in single precision.
#include <array>

#include "render/TriangleMesh.h"

namespace lum::DepartureShapes {

using Point = std::array<float, 3>;

void addQuad(TriangleMesh& mesh, const Point& a, const Point& b, const Point& c, const Point& d, const Point& normal);
void addBox(TriangleMesh& mesh, const Point& cornerOne, const Point& cornerTwo);
void addCapsule(TriangleMesh& mesh, const Point& a, const Point& b, float radiusA, float radiusB);
void addDisc(TriangleMesh& mesh, float x, float y, float z, float radius, float normalY);
void addEllipsoid(TriangleMesh& mesh, const Point& centre, const Point& radii);
void addVerticalCylinder(TriangleMesh& mesh, float x, float z, float radius, float bottom, float top);

// The vault's inner surface between z0 and z1, lowered by `inset`: a half ellipse across x, half-width 14 and
// rise 8 above y 14, in 64 steps.
void addVaultBand(TriangleMesh& mesh, float inset, float z0, float z1);
// The flat end of a rib at one z between two insets, facing `normalZ` (+1 or -1).
void addVaultBandSide(TriangleMesh& mesh, float inset0, float inset1, float z, float normalZ);

}  // namespace lum::DepartureShapes
