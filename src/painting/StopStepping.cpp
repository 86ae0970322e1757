#include "painting/StopStepping.h"

namespace lum {
namespace {

constexpr std::uint64_t kFarEvery = 4;  // one step in four goes to a far stop

}  // namespace

int StopStepping::next(int traced, int shown, bool turnBelowZero, const std::function<bool(int)>& settled) {
  if (groups < 1) return 0;
  if (swings) return nextSwung(turnBelowZero);
  if (cameras) return nextCamera(traced, shown, settled);
  return (traced + 1) % groups;
}

int StopStepping::nextSwung(bool turnBelowZero) {
  if (stops < 2) return 0;
  const int firstNear = turnBelowZero ? 0 : 1;
  ++stepCount;
  if (stops > 2 && stepCount % kFarEvery == 0) {
    farTurn = (farTurn + 1) % (groups * (stops - 2));
    // The far stops are those not near, in order.
    int farIndex = farTurn / groups, stop = -1;
    for (int s = 0; s < stops; ++s) {
      if (s == firstNear || s == firstNear + 1) continue;
      if (farIndex-- == 0) {
        stop = s;
        break;
      }
    }
    return stop < 0 ? 0 : stop * groups + farTurn % groups;
  }
  nearTurn = (nearTurn + 1) % (2 * groups);
  const int stop = nearTurn < groups ? firstNear : firstNear + 1;
  return stop * groups + nearTurn % groups;
}

// The camera shown first, then the others in turn; within a camera, after the traced bake's place, round its
// groups: the first bake not settled.
int StopStepping::nextCamera(int traced, int shown, const std::function<bool(int)>& settled) const {
  const int total = stops * groups;
  for (int c = 0; c < stops; ++c) {
    const int camera = (shown + c) % stops;
    const bool inCamera = traced / groups == camera;
    const int after = inCamera ? traced % groups : groups - 1;
    for (int k = 1; k <= groups; ++k) {
      const int bake = camera * groups + (after + k) % groups;
      if (!settled(bake)) return bake;
    }
  }
  return (traced + 1) % total;
}

}  // namespace lum
