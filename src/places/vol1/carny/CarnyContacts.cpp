/*
 * Takes a contact as a hit when the bodies' relative velocity along its normal reaches the
 * breaking speed, and queues whichever of them are watched.
 */
#include "places/vol1/carny/CarnyContacts.h"

#include <cmath>

namespace lum {

void CarnyContacts::contactAdded(const ContactAdded& contact) {
  const bool first = watches(contact.first);
  const bool second = watches(contact.second);
  if (!first && !second) return;
  const Vec3f& a = contact.firstVelocity;
  const Vec3f& b = contact.secondVelocity;
  const Vec3f& n = contact.normal;
  const float closing = (a.x - b.x) * n.x + (a.y - b.y) * n.y + (a.z - b.z) * n.z;
  // The absolute value makes the normal's sign irrelevant.
  if (std::fabs(closing) < kBreakingSpeed) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (first) struck_.push_back(contact.first);
  if (second) struck_.push_back(contact.second);
}

void CarnyContacts::takeStruck(std::vector<std::uint32_t>& into) {
  into.clear();
  const std::lock_guard<std::mutex> lock(mutex_);
  // The swap leaves struck_ holding the emptied vector.
  into.swap(struck_);
}

}  // namespace lum
