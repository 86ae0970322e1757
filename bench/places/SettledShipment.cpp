/*
 * Lets a traced place be timed at rest by handing it a finished picture instead of tracing one.
 * The constructor points two environment variables at a temporary folder, and opened() clears them
 * once the place has read them (the destructor does too). ship() then writes a kept file of
 * uniform grey for the film the place traces at the asked picture size. After the first frames,
 * atRest() checks that the bake took that picture up and traced no further pass. The order is
 * construct, open the place, opened(), ship(), draw, atRest().
 */
#include "SettledShipment.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effect/LivePlace.h"
#include "places/traced/TracedPlace.h"
#include "rays/KeptFile.h"
#include "rays/RaysKeeper.h"
#include "rays/SettleThreshold.h"

namespace lum::bench {
namespace {

constexpr const char* kShippedVariable = "LUM_RAYS_SHIPPED_FOLDER";
constexpr const char* kShaderKeyVariable = "LUM_RAYS_KEY_SHADERS";
// Built for longer than any place's settle seconds, so the pace gives it nothing more to trace.
constexpr double kSecondsBuilt = 600;
// Written into the shipped progress; atRest() compares both the rays a pixel and the passes
// against it, so a place that traced on shows a different pass count.
constexpr std::uint64_t kRaysAPixel = 1024;

const TracedPlace* tracedPlaceOf(const win::LivePlace& place) {
  return dynamic_cast<const TracedPlace*>(&place.effect());
}

}  // namespace

// set_ starts true so opened() and the destructor unset the variables only once.
SettledShipment::SettledShipment() : set_(true) {
  setenv(kShippedVariable, folder_.path().c_str(), 1);
  setenv(kShaderKeyVariable, "1", 1);
}

SettledShipment::~SettledShipment() { opened(); }

void SettledShipment::opened() {
  if (!set_) return;
  unsetenv(kShippedVariable);
  unsetenv(kShaderKeyVariable);
  set_ = false;
}

bool SettledShipment::ship(const win::LivePlace& place, PixelSize picture, std::string& why) const {
  const TracedPlace* traced = tracedPlaceOf(place);
  if (traced == nullptr) {
    why = "it does not trace";
    return false;
  }
  const FrameEncoder encoder{nullptr, picture, nullptr};
  const PixelSize tracedPicture = traced->tracedEncoder(encoder).size;
  const RaysSize film = traced->tracedSize(encoder);
  RaysPlaceKeeper asking = traced->keeper();
  // A single aspect, the traced picture's width over height (600 by 400 gives 1.5), so the key
  // matches the one the place looks up.
  asking.aspects.assign(1, float(tracedPicture.width) / float(tracedPicture.height));
  const RaysKeptKey key = asking.keyFor(0, film.width, film.height);
  // The film is 640 by 360, for example, which gives 230,400 pixels and 921,600 floats of RGBA.
  const std::size_t pixels = std::size_t{film.width} * film.height;
  const std::vector<float> rgba(pixels * 4, 0.25f);
  const std::vector<std::uint8_t> records = keptRecords(rgba.data(), pixels);
  const RaysProgress progress{kRaysAPixel, kRaysAPixel, kSecondsBuilt, 0, 1, kRaysAPixel};
  if (!writeKeptFile(traced->keeper().shipped.pathFor(key, film), keptHeaderOf(key, progress, records), records)) {
    why = "its picture could not be written into " + traced->keeper().shipped.folder;
    return false;
  }
  return true;
}

bool SettledShipment::atRest(const win::LivePlace& place, std::string& why) {
  const TracedPlace* traced = tracedPlaceOf(place);
  if (traced == nullptr) {
    why = "it does not trace";
    return false;
  }
  const RaysBake& bake = traced->bake();
  if (bake.progress.raysPerPixel != kRaysAPixel || !bakeRests(bake)) {
    why = "it does not rest on its finished picture";
    return false;
  }
  if (bake.progress.passes != kRaysAPixel) {
    why = "it traced on after taking its finished picture up";
    return false;
  }
  return true;
}

}  // namespace lum::bench
