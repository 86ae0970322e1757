#pragma once
// Mass, centre of mass and principal inertia of solid parts at a uniform density, summed from each part's
// volume and its first and second moments. The library takes a body's frame at its centre of mass along its
// principal axes; `frame` is that frame in the body's own coordinates, so the world keeps it as the offset
// between the body's origin and what the library moves.
#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace lum {

class MassFrame {
 public:
  // A solid box of these half extents, unturned, centred at `centre`.
  void addBox(const btVector3& halfExtents, const btVector3& centre);
  // A solid tetrahedron.
  void addTetrahedron(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& d);

  btScalar volume() const { return volume_; }
  // The principal frame and the inertia about its axes, for `density`; false when the volume is not positive.
  bool principal(btScalar density, btTransform& frame, btVector3& inertia) const;

 private:
  btScalar volume_ = 0;
  btVector3 moment_{0, 0, 0};  // the integral of p over the solid
  btMatrix3x3 second_{0, 0, 0, 0, 0, 0, 0, 0, 0};  // the integral of p pᵀ over the solid
};

}  // namespace lum
