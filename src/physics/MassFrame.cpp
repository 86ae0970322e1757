#include "physics/MassFrame.h"

#include <cmath>

namespace lum {
namespace {

btMatrix3x3 outer(const btVector3& a, const btVector3& b) {
  return btMatrix3x3(a.x() * b.x(), a.x() * b.y(), a.x() * b.z(), a.y() * b.x(), a.y() * b.y(), a.y() * b.z(),
                     a.z() * b.x(), a.z() * b.y(), a.z() * b.z());
}

btMatrix3x3 scaled(const btMatrix3x3& m, btScalar s) { return m.scaled(btVector3(s, s, s)); }

btMatrix3x3 sum(const btMatrix3x3& a, const btMatrix3x3& b) {
  return btMatrix3x3(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}

}  // namespace

void MassFrame::addBox(const btVector3& halfExtents, const btVector3& centre) {
  const btVector3 h = halfExtents.absolute();
  const btScalar v = 8 * h.x() * h.y() * h.z();
  const btMatrix3x3 own(v * h.x() * h.x() / 3, 0, 0, 0, v * h.y() * h.y() / 3, 0, 0, 0, v * h.z() * h.z() / 3);
  volume_ += v;
  moment_ += v * centre;
  second_ = sum(second_, sum(own, scaled(outer(centre, centre), v)));
}

// The second moment of a tetrahedron with one corner at the origin and edges a, b, c is
// det / 120 · (Σ_i e_i e_iᵀ + (Σ_i e_i)(Σ_i e_i)ᵀ) with det = a · (b × c); shifting its corner to `a` adds the
// parallel-axis terms.
void MassFrame::addTetrahedron(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& d) {
  const btVector3 e1 = b - a;
  const btVector3 e2 = c - a;
  const btVector3 e3 = d - a;
  const btScalar det = e1.dot(e2.cross(e3));
  const btScalar v = std::fabs(det) / 6;
  const btScalar sign = det < 0 ? -1 : 1;
  const btVector3 edgeSum = e1 + e2 + e3;
  const btMatrix3x3 local = scaled(
      sum(sum(sum(outer(e1, e1), outer(e2, e2)), outer(e3, e3)), outer(edgeSum, edgeSum)), sign * det / 120);
  const btVector3 centroidOffset = edgeSum / 4;
  // Σ over the solid of (a + q)(a + q)ᵀ = local + a (V q̄)ᵀ + (V q̄) aᵀ + V a aᵀ.
  const btVector3 firstLocal = v * centroidOffset;
  volume_ += v;
  moment_ += v * a + firstLocal;
  second_ = sum(second_, sum(sum(local, outer(a, firstLocal)), sum(outer(firstLocal, a), scaled(outer(a, a), v))));
}

bool MassFrame::principal(btScalar density, btTransform& frame, btVector3& inertia) const {
  if (!(volume_ > 0)) return false;
  const btVector3 centre = moment_ / volume_;
  const btMatrix3x3 spread = sum(second_, scaled(outer(centre, centre), -volume_));
  const btScalar trace = spread[0][0] + spread[1][1] + spread[2][2];
  btMatrix3x3 tensor = sum(btMatrix3x3(trace, 0, 0, 0, trace, 0, 0, 0, trace), scaled(spread, -1));
  tensor = scaled(tensor, density);
  btMatrix3x3 rotation;
  rotation.setIdentity();
  tensor.diagonalize(rotation, btScalar(1e-9), 32);
  inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
  frame = btTransform(rotation, centre);
  return true;
}

}  // namespace lum
