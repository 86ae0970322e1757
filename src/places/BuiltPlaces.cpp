/*
 * Gathers the place makers of all eight volumes into one list, built on the first call and kept
 * for the rest of the program.
 */
#include "places/BuiltPlaces.h"

#include <vector>

#include "painting/Volume6Makers.h"
#include "places/vol1/Volume1Makers.h"
#include "places/vol2/Volume2Makers.h"
#include "places/vol3/Volume3Makers.h"
#include "places/vol4/Volume4Makers.h"
#include "places/vol5/Volume5Makers.h"
#include "places/vol7/Volume7Makers.h"
#include "places/vol8/Volume8Makers.h"

namespace lum {

std::span<const PlaceMaker> builtPlaceMakers() {
  // The lambda runs once, on the first call, so every later call returns a span over the same
  // vector. Makers appear in volume order, 1 through 8.
  static const std::vector<PlaceMaker> makers = [] {
    std::vector<PlaceMaker> all;
    for (auto volume : {volume1Makers(), volume2Makers(), volume3Makers(), volume4Makers(), volume5Makers(),
                        volume6Makers(), volume7Makers(), volume8Makers()}) {
      all.insert(all.end(), volume.begin(), volume.end());
    }
    return all;
  }();
  return makers;
}

}  // namespace lum
