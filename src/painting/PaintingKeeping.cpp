// A painting's keeping: the keys its lamp groups' pictures are kept under, the keepers opened, a kept picture taken
// up, pictures kept while the painting runs and at its closing, and the plates written where asked.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/Log.h"
#include "painting/PaintingEffect.h"
#include "painting/PaintingEffectShared.h"
#include "painting/NearestKept.h"
#include "painting/PaintingKeys.h"
#include "painting/PlateWriter.h"
#include "rays/FilmSize.h"
#include "rays/KeptKey.h"
#include "rays/PlateExport.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "win/AppBundle.h"
#include "win/BakesLookup.h"

namespace lum {

using painting_detail::isSet;
using painting_detail::kBlockBytes;

namespace {

constexpr std::uint32_t kBounces = 6;
// Kept sizes tried, nearest first, for a group with nothing kept at the traced size.
constexpr std::size_t kNearestSizesTried = 4;

}  // namespace

RaysKeptKey PaintingEffect::groupKey(int bake, std::uint32_t width, std::uint32_t height) const {
  RaysKeptKey key = keyTemplate_;
  key.sceneHash = keptHash(&blocks_[static_cast<std::size_t>(bake)], kBlockBytes);
  key.width = width;
  key.height = height;
  key.groupIndex = static_cast<std::uint32_t>(bake);
  return key;
}

bool PaintingEffect::openKeepers(const EffectContext& context, bool bakesFound, const std::string& bakesFolder) {
  const std::string resources = context.bundle->resourcesFolder();
  std::uint64_t shaderKey = paintingShaderKey(resources, name_);
  if (shaderKey != 0 && isSet("LUM_PAINTING_OTHER_SHADERS")) shaderKey ^= 1;
  keyTemplate_.name = name_;
  keyTemplate_.framingHash = byteHash(framingText_);
  if (models_) keyTemplate_.framingHash = framingHashWithModels(keyTemplate_.framingHash, models_->sceneHash);
  keyTemplate_.shaderKey = shaderKey;
  keyTemplate_.dice = seedsHash(groupCount_);
  keyTemplate_.groupCount = static_cast<std::uint32_t>(bakes_.size());
  keyTemplate_.bounces = kBounces;
  keyTemplate_.part = -1;
  const char* keptFolder = std::getenv("LUM_PAINTING_KEPT_FOLDER");
  // The kept pictures live in the bundle's kept folder, or where this computer keeps caches when it has none.
  std::string root = keptFolder != nullptr ? keptFolder : context.bundle->keptFolder();
  if (keptFolder == nullptr && root.empty()) root = context.bundle->cachesFolder();
  const bool notKept = isSet("LUM_PAINTING_NOT_KEPT") ||
                       !tracedWidthAllowsKeeping(std::getenv("LUM_PAINTING_TRACED_WIDTH"), keptFolder);
  // No baked pictures ship with this program: a painting without them keeps what it traces, so that its next
  // opening at the same size is quick.
  const bool keeps = keepAsked_ || !bakesFound;
  // A kept file names its painting in at most 39 bytes: a longer name keeps nothing and takes nothing up.
  const bool keyWellFormed = !name_.empty() && name_.size() < 40 && groupCount_ >= 1;
  const std::string folder =
      notKept || shaderKey == 0 || !keyWellFormed ? std::string() : keptFolderPath(root, "paintings", name_);
  chooseWiderPicture(context, folder);
  // The cast follows the traced size, which the wider picture changes.
  if (widerShown_ && !openCastFor(nullptr)) return false;
  const std::string label = std::string(kTag) + ": " + name_;
  // A keeper takes up only with a device and a queue at hand. Its pictures go up through the frame's passes,
  // which the render device records and submits on its own queue, so the device stands for both; the
  // context's reserved handles are always empty and would leave a keeper that does not keep unable to take up.
  own_.open(device_, device_, folder, label, keeps && !folder.empty());
  const std::string& pictures = widerShown_ ? wideFolder_ : bakesFolder;
  if (bakesFound || !pictures.empty()) shipped_.open(device_, device_, pictures, label + " (downloaded)", false);
  // Pictures not beside the program yet may be downloaded while the painting runs: it asks where they are.
  const bool downNamed = isSet("LUM_PAINTING_DOWN_FOLDER");
  const bool lookupOffered = (widerShown_ ? widePictureBakesHook : paintingBakesHook) != nullptr;
  poll_ = PicturePoll{};
  poll_.on = pictures.empty() && !folder.empty() && description_.shipped && !(keptFolder != nullptr && !downNamed) &&
             (lookupOffered || downNamed);
  // A painting that may not trace here opens only where every group can take its picture up.
  if (liveForbidden_ && !picturesTakeUp(pictures, !folder.empty())) return false;
  if (keepAsked_) {
    logOut("%s: %s: kept in \"%s\"; keeps=%d, shaders=%016" PRIx64 ", framing=%016" PRIx64 ".\n", kTag,
           name_.c_str(), own_.folder.c_str(), own_.canTakeUp() ? 1 : 0, shaderKey, keyTemplate_.framingHash);
  }
  if (const char* every = std::getenv("LUM_PAINTING_KEPT_EVERY")) {
    const double seconds = std::atof(every);
    if (seconds > 0) keepEvery_ = seconds;
  }
  return true;
}

// Whether every bake's picture beside the program fits its key at the traced size, for a painting that may
// not trace live; says why not.
bool PaintingEffect::picturesTakeUp(const std::string& pictures, bool keptFolderUsable) const {
  if (!keptFolderUsable) {
    logErr("%s: %s: its baked pictures are beside the program but cannot be taken up here.\n", kTag, name_.c_str());
    return false;
  }
  const std::string sized = pictures + "/" + sizeTag(tracedWidth_, tracedHeight_) + "/";
  for (std::size_t b = 0; b < bakes_.size(); ++b) {
    const RaysKeptKey key = groupKey(static_cast<int>(b), tracedWidth_, tracedHeight_);
    const std::string path = sized + keptFileName(key);
    if (!RaysKeeper::headerFits(path, key)) {
      logErr("%s: %s: refused: its baked picture %s cannot be taken up here, and a baked place is never traced "
             "live here.\n", kTag, name_.c_str(), path.c_str());
      return false;
    }
  }
  return true;
}

// The group's kept picture at the traced size, else at its first sweep's size, taken up once a traced size.
void PaintingEffect::takeUpKept(const FrameEncoder& encoder, std::size_t b) {
  RaysKeeper::Kept& kept = kept_[b];
  if (kept.triedWidth == tracedWidth_ && kept.triedHeight == tracedHeight_) return;
  kept.triedWidth = tracedWidth_, kept.triedHeight = tracedHeight_;
  RaysBake& bake = *bakes_[b];
  const float aspect = static_cast<float>(tracedWidth_) / static_cast<float>(tracedHeight_);
  const std::int32_t small = sweepDivisor(bake);
  const std::array<std::int32_t, 2> divisors = {1, small};
  for (std::size_t i = 0; i < (small == 1 ? 1u : 2u); ++i) {
    const std::int32_t divisor = divisors[i];
    // A step of no time sets the bake's pictures up at the size without tracing.
    RaysPassSettings settings;
    settings.divisor = divisor;
    bake.encodeWithoutBinds(encoder, settings, aspect, 0.0, &blocks_[b], kBlockBytes);
    const RaysSize size = filmSizeFor(tracedWidth_, tracedHeight_, divisor);
    const RaysKeptKey key = groupKey(static_cast<int>(b), size.width, size.height);
    const bool own = own_.canTakeUp() && own_.takeUp(bake, kept, key, size, *encoder.passes);
    const bool shipped = !own && shipped_.canTakeUp() && shipped_.takeUp(bake, kept, key, size, *encoder.passes);
    if (!own && !shipped) continue;
    shippedTakenUp_ += shipped ? 1 : 0;
    // A group taken up settled is never traced again, so its picture is developed from the film now.
    if (bake.film) bake.develop(*encoder.passes, *bake.film);
    smoothWhole(encoder, b);
    const std::uint64_t rays = bake.progress.raysPerPixel;
    fewestRaysTakenUp_ = takenUp_ == 0 ? rays : std::min(fewestRaysTakenUp_, rays);
    ++takenUp_;
    kept.passes = bake.progress.passes;
    FirstSweep& first = firstSweeps_[b];
    first.keptWidth = size.width;
    first.divisor = divisor;
    secondsTakenUp_[b] = bake.progress.seconds;
    logOut("%s: %s: group %d of %d taken up at %u by %u: %" PRIu64 " rays a pixel, %.1f seconds of building.\n",
           kTag, name_.c_str(), groupOf(b) + 1, groupCount_, size.width, size.height, rays, bake.progress.seconds);
    return;
  }
  takeUpNearest(encoder, b);
}

// A window made larger or smaller traces at a size nothing was kept at: the group starts from its picture kept at
// the nearest size, carried to the traced size, and refines it there. The carried picture counts the rays its
// pixels drew on, fewer where it was enlarged, and no seconds, so that it is traced on until it settles at its size.
void PaintingEffect::takeUpNearest(const FrameEncoder& encoder, std::size_t b) {
  if (!own_.canTakeUp()) return;
  RaysBake& bake = *bakes_[b];
  RaysKeeper::Kept& kept = kept_[b];
  const float aspect = static_cast<float>(tracedWidth_) / static_cast<float>(tracedHeight_);
  for (const RaysSize& size : keptSizesNearest(own_.folder, tracedWidth_, tracedHeight_, kNearestSizesTried)) {
    const RaysKeptKey key = groupKey(static_cast<int>(b), size.width, size.height);
    if (!RaysKeeper::headerFits(own_.pathFor(key, size), key)) continue;
    RaysPassSettings settings;
    settings.divisor = 1;
    const FrameEncoder atKept{nullptr, {size.width, size.height}, encoder.passes};
    bake.encodeWithoutBinds(atKept, settings, aspect, 0.0, &blocks_[b], kBlockBytes);
    if (!own_.takeUp(bake, kept, key, size, *encoder.passes)) continue;
    const std::uint64_t rays = bake.progress.raysPerPixel;
    const double share = std::min(1.0, static_cast<double>(size.width) * size.height /
                                           (static_cast<double>(tracedWidth_) * tracedHeight_));
    // A step of no time at the traced size carries the film over to it.
    bake.encodeWithoutBinds(encoder, settings, aspect, 0.0, &blocks_[b], kBlockBytes);
    if (bake.width != tracedWidth_ || bake.height != tracedHeight_ || bake.progress.raysPerPixel == 0) return;
    bake.progress.raysPerPixel =
        std::max<std::uint64_t>(1, std::min(bake.progress.raysPerPixel,
                                            static_cast<std::uint64_t>(std::floor(static_cast<double>(rays) * share))));
    smoothWhole(encoder, b);
    fewestRaysTakenUp_ = takenUp_ == 0 ? bake.progress.raysPerPixel
                                       : std::min(fewestRaysTakenUp_, bake.progress.raysPerPixel);
    ++takenUp_;
    FirstSweep& first = firstSweeps_[b];
    first.keptWidth = size.width;
    first.divisor = 1;
    secondsTakenUp_[b] = 0.0;
    logOut("%s: %s: group %d of %d taken up from %u by %u, carried to %u by %u: %" PRIu64 " rays a pixel.\n", kTag,
           name_.c_str(), groupOf(b) + 1, groupCount_, size.width, size.height, tracedWidth_, tracedHeight_,
           bake.progress.raysPerPixel);
    return;
  }
}

// The group's picture kept at the size its film has.
void PaintingEffect::keepGroup(std::size_t b, FramePasses& passes) {
  RaysBake& bake = *bakes_[b];
  own_.keep(bake, kept_[b], groupKey(static_cast<int>(b), bake.width, bake.height),
            {bake.width, bake.height, bake.divisor}, passes);
  firstSweeps_[b].keptWidth = bake.width;
}

// A group is kept once its first sweep ends, and again once a sweep at the traced size has ended.
bool PaintingEffect::sweepToKeep(std::size_t b) const {
  const RaysBake& bake = *bakes_[b];
  if (firstSweeps_[b].keptWidth == bake.width) return false;
  return atTracedSize(bake) ? sweptAtSize(b) : bake.progress.raysPerPixel > 0;
}

// At most one group's picture is kept a frame, and only while no other is being written: the first whose first
// sweep (at its size) ended, that has rested (built a minute, or settled), or that the keep-all timer marked, and
// that was traced since it was last kept.
void PaintingEffect::keepWhileRunning(FramePasses& passes) {
  if (!own_.keepMode || !mayKeep()) return;
  sinceKept_ += std::isfinite(dt_) && dt_ > 0 ? dt_ : 0.0;
  if (keepEvery_ > 0 && sinceKept_ >= keepEvery_) {
    sinceKept_ = 0;
    for (RaysKeeper::Kept& kept : kept_) kept.pending = true;
    for (MovingThing& thing : things_) {
      for (RaysKeeper::Kept& take : thing.takes) take.pending = true;
    }
  }
  if (own_.isKeeping()) return;
  for (std::size_t b = 0; b < bakes_.size(); ++b) {
    const RaysBake& bake = *bakes_[b];
    const RaysKeeper::Kept& kept = kept_[b];
    if (bake.progress.raysPerPixel == 0 || bake.progress.passes == kept.passes) continue;
    const bool rested = openedProgress(b).seconds >= 60 || settled(b);
    if (!(rested || kept.pending || sweepToKeep(b))) continue;
    keepGroup(b, passes);
    return;
  }
  keepAGathering(passes);
}

void PaintingEffect::keepBeforeClosing() { keep(); }

// Keeping while tracing is for this painting's own folder only, and a painting traced flat out keeps only when
// asked to: its pictures are no measure of a user's.
bool PaintingEffect::mayKeep() const { return own_.canTakeUp() && (keepAsked_ || !flatOut_); }

// Every group's picture traced further since it was last kept, read back now and written before the painting
// goes; the closing line counts only the pictures the keeper took.
void PaintingEffect::keep() {
  const char* plateRoot = std::getenv("LUM_PAINTING_PLATE");
  if (plateRoot != nullptr && *plateRoot != '\0') writePlate(plateRoot);
  own_.waitForKeepings(10);
  if (device_ == nullptr || !mayKeep()) return;
  std::uint64_t pictures = 0;
  for (std::size_t b = 0; b < bakes_.size(); ++b) {
    RaysKeeper::Kept& kept = kept_[b];
    RaysBake& bake = *bakes_[b];
    if (bake.progress.raysPerPixel == 0 || bake.progress.passes == kept.passes) continue;
    own_.keepNow(bake, kept, groupKey(static_cast<int>(b), bake.width, bake.height),
                 {bake.width, bake.height, bake.divisor}, *device_);
    if (kept.passes == bake.progress.passes) ++pictures;
  }
  const std::uint64_t gatherings = keepGatheringsNow();
  if (pictures + gatherings == 0) return;
  logOut("%s: %s: kept at closing: %" PRIu64 " pictures and %" PRIu64 " gatherings, in %s.\n", kTag, name_.c_str(),
         pictures, gatherings, own_.folder.c_str());
  // The files are written on the keeper's threads; the painting waits a while so that they are whole.
  own_.waitForKeepings(10);
}

// Camera k's lamp groups as the plate writer asks for them; fewer than the painting's groups when its bakes end.
std::vector<RaysPlateGroup> PaintingEffect::plateAsks(int camera) {
  std::vector<RaysPlateGroup> asks;
  for (int j = 0; j < groupCount_; ++j) {
    const auto b = static_cast<std::size_t>(camera * groupCount_ + j);
    if (b >= bakes_.size()) break;
    RaysPlateGroup ask;
    ask.bake = bakes_[b].get();
    ask.settings.headerValue = passKind(b);
    ask.settings.raysPerPass = 1;
    ask.settings.smooth = 1;
    ask.settings.seedOffset = 8199 + 4099 * j;
    ask.settings.bandsMost = 64;
    ask.uniforms = &blocks_[b];
    ask.uniformBytes = kBlockBytes;
    asks.push_back(ask);
  }
  return asks;
}

// The plate of every camera in the folder LUM_PAINTING_PLATE names, once a folder; a rehearsal bakes the light of
// one group for the first camera only.
void PaintingEffect::writePlate(const char* root) {
  if (bakes_.empty() || device_ == nullptr) return;
  const std::string tag = sizeTag(bakes_[0]->width, bakes_[0]->height);
  const std::string folder = std::string(root) + "/" + name_ + "/" + tag;
  if (folder == lastPlateFolder_) return;
  const std::string plateFragment = plateFragmentName(framing_.traceFragment);
  const auto writeCamera = [&](int camera, const std::string& cameraFolder) {
    const std::vector<RaysPlateGroup> asks = plateAsks(camera);
    if (static_cast<int>(asks.size()) < groupCount_) return false;
    const std::uint64_t most = settings_.plateRehearsal ? (camera == 0 ? 1 : 0) : UINT64_MAX;
    return raysKeepPlate(device_, own_.queue, cameraFolder, name_, framing_.traceFragment.c_str(),
                         plateFragment.c_str(), asks, RaysPassBinds{}, most);
  };
  if (writeCameraPlates(folder, name_, tag, std::max(1, stops_), description_.swings, writeCamera)) {
    lastPlateFolder_ = folder;
  }
}

}  // namespace lum
