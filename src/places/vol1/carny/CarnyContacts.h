#pragma once
// Notices hard hits on the stall's porcelain: a new touch involving a watched body (a whole plate or cup) whose
// bodies meet at 2.4 m/s or more along the contact normal marks the watched bodies as struck. The stall takes the
// struck list after every world step and breaks those pieces.
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "physics/PhysicsRecords.h"

namespace lum {

class CarnyContacts final : public ContactWatcher {
 public:
  static constexpr float kBreakingSpeed = 2.4f;

  void contactAdded(const ContactAdded& contact) override;

  // Changed only between world steps.
  void watch(std::uint32_t body) { watched_.insert(body); }
  void forget(std::uint32_t body) { watched_.erase(body); }
  bool watches(std::uint32_t body) const { return watched_.count(body) != 0; }

  // Moves the struck bodies, in the order they were struck, into `into` (emptied first).
  void takeStruck(std::vector<std::uint32_t>& into);

 private:
  std::unordered_set<std::uint32_t> watched_;
  // The step calls back on the thread that steps the world; the lock keeps the list sound all the same.
  std::mutex mutex_;
  std::vector<std::uint32_t> struck_;
};

}  // namespace lum
