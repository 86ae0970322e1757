#include "cloth/ClothRecords.h"

#include <cstring>

namespace lum {

ClothCollider clothPlane(const std::array<float, 3>& normal, float offset) {
  ClothCollider collider;
  collider.kind = kClothPlaneCollider;
  // The record's bytes 16 and 32 lie 12 and 28 bytes into the data that follows the kind.
  std::memcpy(collider.data.data() + 12, normal.data(), sizeof normal);
  std::memcpy(collider.data.data() + 28, &offset, sizeof offset);
  return collider;
}

}  // namespace lum
