#pragma once
// The formation's frame record: everything its fragment functions know of a frame, in one block of 1408 bytes,
// composed on the processor from the formation's parts. Places are metres in a frame that moves with the eye:
// x to the right, y up, z ahead, the eye at the origin.
#include <array>

#include "places/vol5/CoveredRects.h"

namespace lum {

struct FormationApproach;
struct FormationBands;
struct FormationDeparture;
struct FormationEye;
struct FormationFlight;
struct FormationJets;
struct FormationMusic;
struct FormationPass;
struct FormationTrails;

struct FormationFrame {
  float words[352] = {};
};
static_assert(sizeof(FormationFrame) == 1408);

// The parts a frame record is composed from.
struct FormationParts {
  const FormationBands& bands;
  const FormationTrails& trails;
  const FormationFlight& flight;
  const FormationApproach& approach;
  const FormationEye& eye;
  const FormationJets& jets;
  const FormationDeparture& departure;
  const FormationPass& pass;
  const FormationMusic& music;
};

// Word offsets of the record's rows.
namespace formationWords {
constexpr int kJetPlaces = 8, kEyeSide = 40, kDeparture = 44, kSmoke = 48, kGlow = 56, kPassingJets = 64,
              kPass = 80, kAttitudes = 84, kTrails = 116, kLeans = 308, kCovered = 316, kCoveredCount = 348;
}

FormationFrame composeFormationFrame(double aspect, double distance, const FormationParts& parts,
                                     const std::array<float, 8>& leans, const CoveredRects& covered);

}  // namespace lum
