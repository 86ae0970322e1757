/*
 * Describes the cabin painting as one festive framing row and one live row of 64 values, driven by
 * cabinAirLive through the full-signature hook. Its hearing builds a CabinHeard on the stack with
 * the section and the aspect of the picture now shown. A HeardScope points cabinHeard at that
 * record for the length of the base hear call.
 */
#include "places/vol8/CabinEffect.h"

#include "hearing/Hearing.h"
#include "painting/scenes/ParasolScene.h"
#include "places/vol8/CabinAir.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {
namespace {

constexpr char kSlug[] = "cabin";

const LiveThingRow* const* cabinRows() {
  static const LiveThingRow row = [] {
    LiveThingRow r = festiveRow(kSlug, 0, 64, "cabinAirFragment", wholePictureBox, 45);
    r.liveFull = cabinAirLive;
    r.wakeCount = 45;
    r.plateKernel = "cabinPlateKernel";
    r.wantsRandomTable = true;
    r.followsTrace = true;
    return r;
  }();
  static const LiveThingRow* const rows[] = {&row};
  return rows;
}

const FramingRow& cabinFraming() {
  static const FramingRow row = festiveFramingRow(kSlug, 2);
  return row;
}

}  // namespace

PaintingDescription cabinDescription() {
  PaintingDescription out;
  return festiveDescription(out, kSlug, &cabinFraming(), cabinRows(), 1);
}

CabinEffect::CabinEffect() : PaintingEffect(cabinDescription()) {}

void CabinEffect::hear(const Hearing& hearing) {
  // The aspect follows whether the wide picture is shown, so crossingReach measures against the
  // picture actually on screen.
  const CabinHeard heard{hearing.section, cabinAspect(widerShown())};
  const HeardScope<CabinHeard> scope(cabinHeard, &heard);
  PaintingEffect::hear(hearing);
}

std::unique_ptr<EffectModule> makeCabin() { return std::make_unique<CabinEffect>(); }

}  // namespace lum
