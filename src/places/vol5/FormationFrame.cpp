/*
 * Composes one frame record from the formation's parts, placing everything relative to the eye and
 * the rest height. Per jet it blends station and out positions, adds manoeuvre, band, shape,
 * approach, burst and loop offsets, and fills its place, smoke, glow, trail, attitude and lean
 * rows; then come the eye, departure, passing jets, pass and covered rectangles. Words left
 * unwritten keep the record's zero start.
 */
#include "places/vol5/FormationFrame.h"

#include <algorithm>
#include <cmath>

#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationEye.h"
#include "places/vol5/FormationFlight.h"
#include "places/vol5/FormationJets.h"
#include "places/vol5/FormationMusic.h"
#include "places/vol5/FormationPasses.h"
#include "places/vol5/FormationTrails.h"

namespace lum {
namespace {

using namespace formationWords;

// The pose of jet j's manoeuvre under way, or all zero.
ManoeuvrePose poseOf(const FormationJets& jets, int j) {
  const std::size_t i = std::size_t(j);
  // The kind is chosen by the same formula the jets fly with, and its share is capped at 1.
  if (jets.manoeuvreClock[i] < 0) return ManoeuvrePose{0, 0, 0, 0, 0, 0, 0};
  const int type = (3 * j + jets.manoeuvreCount[i]) % FormationJets::kManoeuvres;
  return formationManoeuvre(type, std::min(1.0, jets.manoeuvreClock[i] / FormationJets::manoeuvreLength(type)));
}

// The figure's own glow: during a climb, and while the formation makes up the ground a loop lost.
double figureGlow(const FormationFlight& flight) {
  if (flight.figure == kClimb) {
    const double length = FormationFlight::figureLength(kClimb, flight.figureSize);
    // Ramps up over a climb's first 0.3 s and down over its last 0.5 s.
    return std::clamp(std::min(2 * (length - flight.figureClock), flight.figureClock / 0.3), 0.0, 1.0);
  }
  // Full once the loop's catch-up speed reaches 20 m/s.
  if (flight.figure == kLoop) return std::clamp(flight.loopCatchUp / 20, 0.0, 1.0);
  return 0;
}

}  // namespace

FormationFrame composeFormationFrame(double aspect, double distance, const FormationParts& parts,
                                     const std::array<float, 8>& leans, const CoveredRects& covered) {
  const FormationFlight& flight = parts.flight;
  const FormationEye& eye = parts.eye;
  const FormationJets& jets = parts.jets;
  const FormationTrails& trails = parts.trails;
  const FormationFraming framing = formationFraming(aspect);
  FormationFrame frame;
  float* w = frame.words;
  w[0] = float(aspect);
  // Wrapping keeps the float small so its fractional metres survive the conversion.
  w[1] = float(std::fmod(distance, 102400.0));
  w[2] = float(std::fmod(distance, 384000.0));
  // Share of the 14 m between trail samples run since the last one, held below 1.
  w[3] = trails.primed ? float(std::clamp((distance - trails.lastSampleDistance) / 14, 0.0, 0.999)) : 0.0f;
  w[4] = float(0.183756 + (eye.offsetY - (flight.figureHeight - flight.rest)) / framing.d);
  const double position = parts.approach.position;
  // The formation fades out between 1200 and 2600 metres ahead of its station.
  w[5] = !parts.approach.flying && position >= FormationApproach::kGone
             ? 0.0f
             : float(1 - formationEase((position - 1200) / 1400));
  // A flash at 1 makes this 2.1 times the presence.
  w[6] = float((1 + 1.1 * flight.flash) * parts.approach.presence);
  w[7] = float(flight.figureRoll);
  const double stations = (flight.figureHeight - flight.rest) - eye.offsetY - 34;
  const double burst = parts.departure.burstOffset;
  const double burstBank = 1.25 * std::clamp(parts.departure.burstSpeed / 60, -1.0, 1.0);
  // The flight-path angle: the loop's own angle, or the climb rate against 220 m/s forward.
  const double path = flight.figure == kLoop ? flight.loopAngle : std::atan(flight.climbRate / 220);
  const double glow = figureGlow(flight);
  for (int j = 0; j < 8; ++j) {
    const std::size_t i = std::size_t(j);
    const ManoeuvrePose pose = poseOf(jets, j);
    const double o = formationEase(jets.outBlend[i]);
    // Jets with no side yet alternate, even ones left and odd ones right.
    const double side = jets.side[i] != 0 ? jets.side[i] : (j % 2 == 0 ? -1 : 1);
    const double half = j < 4 ? -1 : 1;
    // The eased out blend moves a jet from its 18 m spaced station to 90 m beside the out line;
    // the burst pushes jets 0 to 3 and 4 to 7 apart.
    const double x = (1 - o) * (framing.x0 + 18 * j) + o * (framing.x1 + 90 * side) + pose.sideOffset +
                     half * burst - eye.offsetX;
    const double y = jets.above[i] + pose.upOffset + parts.bands.height[i] * flight.bandWeight + stations + 0.3 * burst;
    // loopBack is never positive, so in a loop the formation falls back in z until it is made up.
    const double z = framing.z0 - 19 * j + parts.music.shapeLead(j) + position + jets.ahead[i] + flight.loopBack;
    float* place = w + kJetPlaces + 4 * j;
    place[0] = float(x);
    place[1] = float(y);
    place[2] = float(z);
    place[3] = float(path);
    w[kSmoke + j] = float((1 + jets.smokeOff[i]) * flight.bandWeight);
    // Glow shows only above 0.55 and is full at 1.
    w[kGlow + j] = float(formationEase((std::max(glow, double(parts.bands.glow[i])) - 0.55) / 0.45));
    double reach = 30;
    for (int k = 0; k < FormationTrails::kSamples; ++k) {
      const double height = trails.primed ? trails.samples[i][std::size_t(k)] - flight.rest - eye.offsetY : y;
      w[kTrails + 24 * j + k] = float(height);
      // Reach is 30 plus the furthest a sample strays from the jet's height; unprimed trails copy
      // y, so it stays 30.
      reach = std::max(reach, 30 + std::abs(height - y));
    }
    float* attitude = w + kAttitudes + 4 * j;
    attitude[0] = float(pose.roll - half * burstBank + flight.rollAngle(j));
    attitude[1] = float(jets.pitch[i] + pose.extraPitch);
    // 0 until a jet is a quarter out, then 1 ahead of its station or 2 behind it.
    attitude[2] = o <= 0.25 ? 0.0f : (jets.ahead[i] >= 0 ? 1.0f : 2.0f);
    attitude[3] = float(reach);
    w[kLeans + j] = leans[i];
  }
  w[kEyeSide] = float(eye.offsetX);
  w[kEyeSide + 1] = float(-eye.offsetX / framing.d);
  w[kEyeSide + 2] = float(eye.bank);
  w[kDeparture] = float(parts.departure.departureClock);
  w[kDeparture + 1] = float(std::max(0.0, position));
  w[kDeparture + 2] = float(burst);
  const PassSight sight = parts.pass.sight();
  for (int m = 0; m < 4; ++m) {
    const PassingJet& jet = sight.jets[std::size_t(m)];
    // Empty slots are skipped, leaving their words 0.
    if (jet.kind == 0) continue;
    float* passing = w + kPassingJets + 4 * m;
    passing[0] = float(jet.x - eye.offsetX);
    passing[1] = float(jet.height - flight.rest - eye.offsetY);
    passing[2] = float(jet.z);
    passing[3] = jet.kind;
  }
  w[kPass] = float(sight.directionX);
  w[kPass + 1] = float(sight.directionZ);
  w[kPass + 2] = float(sight.reach);
  w[kPass + 3] = float(sight.fade);
  // Rectangles past kMost are dropped, and the count written is the clamped one.
  for (std::uint64_t r = 0; r < std::min(covered.count, CoveredRects::kMost); ++r) {
    for (int corner = 0; corner < 4; ++corner) w[kCovered + 4 * r + corner] = float(covered.rects[r][corner]);
  }
  w[kCoveredCount] = float(std::min(covered.count, CoveredRects::kMost));
  return frame;
}

}  // namespace lum
