#pragma once
// The eye that watches the formation: it wanders beside the trail in legs of 4 to 11 seconds or more, to a
// place up to 55 metres to either side and either 60 to 105 metres above the formation's rest height or 115
// to 150 metres below it, banking while it moves sideways. Each leg's place is drawn from its number, so the
// path repeats from run to run with fixed seeds.
#include <cstdint>

namespace lum {

struct FormationEye {
  double offsetX = 0, offsetY = 0;
  double fromX = 0, fromY = 0;
  double toX = 0, toY = 0;
  double legClock = 0;
  double legLength = 0;
  std::int32_t legIndex = 0;
  double bank = 0;

  void step(double dt);

 private:
  void beginLeg();
};

}  // namespace lum
