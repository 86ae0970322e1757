/*
 * Splits a painting into lamp groups, stops and a smoothing choice, all read from its framing and
 * description. lampGroupNames builds the group list, and lampGroupCount and namedGroupCount reduce
 * it to the counts the blocks use. paintingStops and stopParameters give each stop its view.
 * smoothingChoice fills a SmoothingChoice, and chooseTracedGuides reads that choice's smooths flag
 * afterwards, so it must be called second.
 */
#include "painting/LampGroups.h"

#include <algorithm>
#include <cmath>

#include "painting/EyeSwing.h"
#include "painting/ShaderNames.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr int kMostStops = 4;
// Applied to rows[0][3] of a swing stop's parameters, after the eye has been turned; stops that
// are not swings never use it.
constexpr float kSwingWidening = 1.07f;

// Only a lamp whose on field is exactly 1 counts as lit. An empty free-lamp list gives false.
bool anyLampLit(const Framing& framing) {
  return std::any_of(framing.freeLamps.begin(), framing.freeLamps.end(),
                     [](const FramingLamp& lamp) { return lamp.on == 1; });
}

// The framing seen from camera s: its eye, look point and lens, and its focus where the camera gives one.
Framing cameraView(const Framing& framing, int stop) {
  // Starting from a full copy means every field the camera does not set, such as the groups, stays
  // the framing's.
  Framing view = framing;
  const FramingCamera& camera = framing.cameras[static_cast<std::size_t>(stop)];
  view.eye = camera.eye;
  view.look = camera.look;
  view.focalLength = camera.focalLength;
  // A negative camera focus means the camera gives none, so the framing's own focus stays.
  if (camera.focus >= 0) view.focus = camera.focus;
  return view;
}

}  // namespace

std::vector<std::string> lampGroupNames(const Framing& framing) {
  std::vector<std::string> names = framing.groups;
  if (names.empty()) names.emplace_back("all");
  // Names past the cap are cut from the end, so the first ones in the framing's order survive.
  if (names.size() > static_cast<std::size_t>(kMostLampGroups)) names.resize(kMostLampGroups);
  // "free" is only added below the cap, so a framing already at the cap gets no free group even
  // with lit lamps. For example, 3 named groups and one lit lamp give 4 names.
  if (anyLampLit(framing) && names.size() < static_cast<std::size_t>(kMostLampGroups)) names.emplace_back("free");
  return names;
}

int lampGroupCount(const Framing& framing) {
  // With no named groups the count is 1, even though lampGroupNames may return "all" and "free".
  if (framing.groups.empty()) return 1;
  return std::clamp(static_cast<int>(lampGroupNames(framing).size()), 1, kMostLampGroups);
}

int namedGroupCount(const Framing& framing) {
  // Unlike lampGroupCount, this clamps the framing's own list and ignores "free". For example, 20
  // named groups give 15.
  return framing.groups.empty() ? 0 : std::clamp(static_cast<int>(framing.groups.size()), 1, 15);
}

int paintingStops(bool swings, std::size_t cameras) {
  if (swings) return 3;
  // For example, 6 cameras give 4 stops, while 1 camera or none give 1.
  return cameras >= 2 ? static_cast<int>(std::min<std::size_t>(cameras, kMostStops)) : 1;
}

PaintingParameters& stopParameters(PaintingParameters& out, const Framing& framing, int stop, bool swings,
                                   float lampGroup, int namedGroups) {
  if (swings) {
    paintingParameters(out, framing, lampGroup, namedGroups);
    turnEye(out, swingStopDegrees(stop));
    out.rows[0][3] *= kSwingWidening;
    return out;
  }
  // A stop past the camera list falls back to the framing's own view rather than indexing past the
  // cameras.
  if (framing.cameras.size() >= 2 && stop < static_cast<int>(framing.cameras.size())) {
    return paintingParameters(out, cameraView(framing, stop), lampGroup, namedGroups);
  }
  return paintingParameters(out, framing, lampGroup, namedGroups);
}

SmoothingChoice smoothingChoice(const PaintingDescription& description, std::string_view traceFragment,
                                bool picturesShown) {
  SmoothingChoice choice;
  // The pictures beside the program come finished: a shipped painting showing them neither smooths nor traces.
  choice.smooths = !paintingStem(traceFragment).empty() && description.smooths && !(description.shipped && picturesShown);
  // Only the shipped-and-shown case traces nothing; a painting that simply does not ask to smooth
  // still traces.
  choice.tracesNone = !choice.smooths && description.shipped && picturesShown;
  if (choice.smooths) {
    choice.guideFragment = stemmedName(traceFragment, "GuideFragment");
    choice.smoothFragment = stemmedName(traceFragment, "SmoothFragment");
  }
  return choice;
}

void chooseTracedGuides(SmoothingChoice& choice, std::string_view traceFragment, bool processor,
                        RenderDevice& device) {
  choice.tracedGuidesFragment.clear();
  // Cleared first, so a reused choice never keeps a fragment picked for an earlier device or
  // painting.
  if (!choice.smooths || !processor) return;
  std::string fragment = stemmedName(traceFragment, "TraceAndGuidesFragment");
  // The fragment is named only when the device holds it; otherwise the field stays empty.
  if (device.hasFunction(fragment)) choice.tracedGuidesFragment = std::move(fragment);
}

}  // namespace lum
