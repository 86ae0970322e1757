/*
 * Describes the two bay-window paintings, each with one live row built by bayRow and its own
 * festive framing row, and gives both effects one hearing. bayWindowHear copies the hearing's rate
 * and section into a local BayHeard. A HeardScope points bayHeard at that record for the length of
 * the base PaintingEffect::hear call.
 */
#include "places/vol8/BayWindowEffects.h"

#include "hearing/Hearing.h"
#include "places/vol8/BayWindow.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {
namespace {

constexpr char kTree[] = "baytree";
constexpr char kArizona[] = "bayarizona";

// Both rows share the tree's plate kernel, a wake count of 3 and the random table. They differ
// only in slug, value count, fragment name, function and fragment value count.
LiveThingRow bayRow(const char* slug, std::uint32_t values, const char* fragment, LiveFunction live,
                    std::int32_t fragmentValues) {
  LiveThingRow r = festiveRow(slug, 0, values, fragment, bayBox, fragmentValues);
  r.live = live;
  r.wakeCount = 3;
  r.plateKernel = "bayTreePlateKernel";
  r.wantsRandomTable = true;
  return r;
}

const FramingRow& treeFraming() {
  static const FramingRow row = festiveFramingRow(kTree, 2);
  return row;
}
const FramingRow& arizonaFraming() {
  static const FramingRow row = festiveFramingRow(kArizona, 2);
  return row;
}

}  // namespace

void bayWindowHear(PaintingEffect& effect, const Hearing& hearing) {
  // The record lives on this stack frame. The scope is declared after it, so the scope is
  // destroyed first and bayHeard is never left pointing at a dead record.
  const BayHeard heard{hearing.rate, hearing.section};
  const HeardScope<BayHeard> scope(bayHeard, &heard);
  // The qualified call reaches the base directly. Calling the virtual hear through the reference
  // would re-enter the derived override and recurse.
  effect.PaintingEffect::hear(hearing);
}

PaintingDescription bayTreeDescription() {
  static const LiveThingRow row = bayRow(kTree, 11, "bayTreeLiveFragment", bayTreeLive, 9);
  static const LiveThingRow* const rows[] = {&row};
  PaintingDescription out;
  return festiveDescription(out, kTree, &treeFraming(), rows, 1);
}

PaintingDescription bayArizonaDescription() {
  static const LiveThingRow row = bayRow(kArizona, 27, "bayArizonaLiveFragment", bayArizonaLive, 17);
  static const LiveThingRow* const rows[] = {&row};
  PaintingDescription out;
  return festiveDescription(out, kArizona, &arizonaFraming(), rows, 1);
}

BayTreeEffect::BayTreeEffect() : PaintingEffect(bayTreeDescription()) {}
void BayTreeEffect::hear(const Hearing& hearing) { bayWindowHear(*this, hearing); }

BayArizonaEffect::BayArizonaEffect() : PaintingEffect(bayArizonaDescription()) {}
void BayArizonaEffect::hear(const Hearing& hearing) { bayWindowHear(*this, hearing); }

std::unique_ptr<EffectModule> makeBayTree() { return std::make_unique<BayTreeEffect>(); }
std::unique_ptr<EffectModule> makeBayArizona() { return std::make_unique<BayArizonaEffect>(); }

}  // namespace lum
