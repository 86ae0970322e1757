/*
 * Drives one progressive ray bake per traced place, with a keeper that can take up kept or shipped
 * pictures and a pace that sets each frame's pixel budget. `createTraced` wires the device, bake
 * and keeper together. Each frame, `hearTraced` updates the keeper's clock and trains the pace.
 * `encodeTraced` then looks for a shipped bake before it works out the traced size and aspect,
 * lets the keeper take a picture up, and traces the frame's pass. Sizes depend on what the keeper
 * could take up, so size, aspect and settings are worked out again every frame.
 */
#include "places/traced/TracedPlace.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "rays/PlateExport.h"
#include "rays/RayPlaceHint.h"
#include "rays/SettleThreshold.h"
#include "rays/TracedSize.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"

namespace lum {

namespace {

constexpr std::uint64_t kNoLampLimit = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::string_view TracedPlace::hint() {
  // Stored in a member so the returned view stays valid until the next call.
  hint_ = rayPlaceHint(keeper_);
  return hint_;
}

float TracedPlace::readiness() { return bakeReadiness(bake_); }

BakeProgress TracedPlace::bakeProgress() { return bakeProgressOf(bake_); }

RaysPassSettings TracedPlace::traceSettings() const {
  // Built on the plate settings, so the two differ only in the four fields set below.
  RaysPassSettings settings = plateSettings();
  // The budget comes from the pace, given the seconds built so far and the bake's current film
  // size.
  settings.pixelBudget = pace_.pixelsThisFrame(bake_.progress.seconds, RaysSize{bake_.width, bake_.height, 1});
  settings.bandsMost = scene_.frameBands;
  settings.limitByRays = 1;
  settings.secondsWanted = placeSettleThreshold(scene_.place, 1.0);
  return settings;
}

RaysPassSettings TracedPlace::plateSettings() const {
  RaysPassSettings settings;
  settings.headerValue = scene_.bounces;
  settings.raysPerPass = 1;
  settings.divisor = scene_.divisor;
  settings.smooth = 1;
  settings.bandsMost = kMostPartsASweep;
  return settings;
}

RenderTarget* TracedPlace::bestOnScreen() const {
  RenderTarget* best = bake_.bestPicture();
  // Before the bake has a best picture, the one it shows stands in.
  return best != nullptr ? best : bake_.shownPicture();
}

bool TracedPlace::couldTakeUp() const {
  // A shipped picture always counts; the place's own kept one counts only when the place runs
  // without its own clock or a keep was asked for.
  return keeper_.shipped.canTakeUp() || (keeper_.own.canTakeUp() && (!keeper_.ownClock || keeper_.keepAsked));
}

PixelSize TracedPlace::tracedPictureFor(PixelSize picture) const {
  const PixelSize kept = scene_.keepsLargerTrace ? keptTracedSize(picture, tracedPicture_) : picture;
  // A processor traces the window's own size: the shared large sizes are only worth their cost for a picture
  // shipped at one of them, which is taken up whole rather than traced.
  if (processor_ && !keeper_.shipped.canTakeUp()) return kept;
  // A journey that snaps only for kept pictures keeps the unsnapped size when nothing could be
  // taken up; otherwise the size snaps to the shared large sizes, 32:9 included when the scene
  // asks for it.
  return scene_.snapsOnlyForKept && !couldTakeUp() ? kept : tracedPictureSize(kept, scene_.snapsSuperWide);
}

float TracedPlace::tracedAspect(PixelSize picture, float aspect) const {
  if (!scene_.snapsOnlyForKept || !couldTakeUp()) return aspect;
  const PixelSize traced = tracedPictureFor(picture);
  // A zero traced height falls back to the window's aspect.
  return traced.height != 0 ? float(traced.width) / float(traced.height) : aspect;
}

FrameEncoder TracedPlace::tracedEncoder(const FrameEncoder& encoder) const {
  FrameEncoder traced = encoder;
  traced.size = tracedPictureFor(encoder.size);
  return traced;
}

RaysSize TracedPlace::tracedSize(const FrameEncoder& encoder) const {
  const PixelSize size = tracedPictureFor(encoder.size);
  return filmSizeFor(size.width, size.height, scene_.divisor);
}

bool TracedPlace::createTraced(const EffectContext& context, const char* guideFragment, const char* smoothFragment) {
  device_ = context.device;
  processor_ = context.tier.processor;
  pace_ = TracePace::startingFor(processor_);
  // Pictures are taken up through the frame's passes, which the render device records and submits on its own
  // queue, so the device stands for both handles; the context's reserved handles are always empty and would
  // leave the keeper unable to take anything up.
  queue_ = device_;
  if (!bake_.create(device_, scene_.traceFragment, RaysSmoothing{guideFragment, smoothFragment, 0})) return false;
  bake_.carriesOnlyShown = true;
  bake_.smoothingShowsFrom = 2;
  keeper_.device = device_;
  keeper_.queue = device_;
  const std::string resources = context.bundle != nullptr ? context.bundle->resourcesFolder() : std::string();
  const std::string caches = context.bundle != nullptr ? context.bundle->cachesFolder() : std::string();
  // With a keep variable, pictures of earlier runs are skipped unless that variable is set;
  // without one, they are skipped when the not-kept variable is set.
  const bool notKept = scene_.keepVariable != nullptr ? std::getenv(scene_.keepVariable) == nullptr
                                                      : std::getenv(scene_.notKeptVariable) != nullptr;
  keeper_.open(resources, caches, scene_.set, scene_.place, scene_.pictures, scene_.key, scene_.bounces, notKept,
               std::string(scene_.tag) + ": " + scene_.place, scene_.shaderKeyFile);
  return true;
}

void TracedPlace::hearTraced(const Hearing& hearing, double step) {
  keeper_.clockNow = hearing.clock;
  // A negative failureSeenAt marks a failure not yet seen, so this records the clock of the first
  // frame that sees it.
  if (keeper_.fetchFailed && keeper_.failureSeenAt < 0) keeper_.failureSeenAt = hearing.clock;
  // Paused frames are not learned from, and learning stops once the bake has built for
  // kLearningSeconds.
  if (!hearing.paused && bake_.progress.seconds < TracePace::kLearningSeconds) pace_.learn(hearing.gpuSeconds, step);
}

void TracedPlace::encodeTraced(const FrameEncoder& encoder, float aspect, double step, const void* uniforms,
                               std::size_t bytes) {
  lookForShippedBake();
  takeUpAndTrace(encoder, aspect, step, uniforms, bytes);
}

void TracedPlace::lookForShippedBake() {
  // A shipped bake found now is taken up into a fresh film, while the picture built so far stays on screen
  // until the new one shows.
  if (keeper_.lookForShipped() && bake_.shows()) bake_.freshStartAsked = true;
}

void TracedPlace::takeUpAndTrace(const FrameEncoder& encoder, float aspect, double step, const void* uniforms,
                                 std::size_t bytes) {
  // The size and aspect are read once the shipped bake was looked for: a bake found may make them snap.
  const FrameEncoder traced = tracedEncoder(encoder);
  const float tracedAt = tracedAspect(encoder.size, aspect);
  const RaysPassSettings settings = traceSettings();
  // The keeper may take a kept picture up into the bake before this frame's pass is encoded on it.
  keeper_.takeUp(bake_, 0, traced, settings, tracedAt, tracedSize(encoder), uniforms, bytes);
  bake_.encodeWithoutBinds(traced, settings, tracedAt, step, uniforms, bytes);
  // Remembered after tracing, for keptTracedSize to compare the next frame's picture with.
  tracedPicture_ = traced.size;
}

void TracedPlace::keepPlate(const void* uniforms, std::size_t bytes) {
  // plateWritten_ takes the result of raysKeepPlateNoBinds, so a plate that failed is tried again
  // on a later call; an unsized bake or an empty folder writes nothing.
  if (plateWritten_ || bake_.width == 0 || bake_.height == 0) return;
  const std::string folder = plateFolder(scene_.set, scene_.place, RaysSize{bake_.width, bake_.height, 1});
  if (folder.empty()) return;
  const std::array<RaysPlateGroup, 1> groups = {{{&bake_, plateSettings(), uniforms, bytes}}};
  plateWritten_ = raysKeepPlateNoBinds(device_, queue_, folder, scene_.place, scene_.traceFragment,
                                       scene_.plateFragment, groups, kNoLampLimit);
}

void TracedPlace::bakeStatistics(std::vector<StatLine>& lines) const {
  addCountStat(lines, "paths traced", bake_.totalRays);
  addCountStat(lines, "pictures taken up from an earlier run", keeper_.takenUp);
  addCountStat(lines, "kept files not taken up", keeper_.own.notTakenUp);
  addCountStat(lines, "files kept this run", keeper_.own.keptCount());
  addCountStat(lines, "keepings that failed", keeper_.own.failedCount());
  addCountStat(lines, "rays a pixel", bake_.progress.raysPerPixel);
  addRealStat(lines, "seconds building", bake_.progress.seconds);
  addCountStat(lines, "pixels a frame", pace_.shownBudget());
  addRealStat(lines, "share of the pace", paceShare(bake_.progress.seconds));
  // Whether the bake's picture rests, as 1 or 0.
  addCountStat(lines, "picture rests", bakeRests(bake_) ? 1 : 0);
  addRealStat(lines, "gpu busy, of a frame", pace_.busyShare);
  addCountStat(lines, "frames late", pace_.framesLate);
}

}  // namespace lum
