// A painting's opening: its framing read, a bake and block for every stop and lamp group, its live-thing rows and
// their moving things, its cast, plate, models and cloths, each step's seconds told once it has opened.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "painting/FunctionTables.h"
#include "painting/PaintingEffect.h"
#include "painting/PaintingEffectShared.h"
#include "painting/PaintingKeys.h"
#include "painting/PathFloor.h"
#include "painting/RandomTable.h"
#include "painting/ShaderNames.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "win/AppBundle.h"
#include "win/BakesLookup.h"

namespace lum {

using painting_detail::isSet;

namespace {

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds since the mark, and the mark moved to now.
double lapSeconds(double& mark) {
  const double now = nowSeconds();
  const double lap = now - mark;
  mark = now;
  return lap;
}

// The file's bytes with a carriage return dropped before each line feed; empty when it cannot be read.
std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

}  // namespace

bool PaintingEffect::readFraming(const EffectContext& context) {
  if (context.bundle == nullptr) {
    logErr("%s: %s: %s.\n", kTag, "no app bundle to read the framing from", name_.c_str());
    return false;
  }
  const std::string path = context.bundle->resourcesFolder() + "/" + name_ + ".framing";
  framingText_ = readText(path);
  std::string error;
  if (!framingText(framingText_, name_, framing_, error)) {
    logErr("%s: %s: %s.\n", kTag, path.c_str(), error.c_str());
    return false;
  }
  groupCount_ = lampGroupCount(framing_);
  return true;
}

// One bake and block for every stop and lamp group, stop by stop, so that stop s's group g is bake s x groups + g.
bool PaintingEffect::makeBakes() {
  const int named = namedGroupCount(framing_);
  RaysSmoothing smoothing;
  if (smoothing_.smooths) {
    smoothing.guideFragment = smoothing_.guideFragment.c_str();
    smoothing.smoothFragment = smoothing_.smoothFragment.c_str();
    smoothing.guidesTraced = !smoothing_.tracedGuidesFragment.empty();
    guides_ = std::make_unique<PaintingGuides>(device_);
  }
  const char* drawn = smoothing.guidesTraced ? smoothing_.tracedGuidesFragment.c_str() : nullptr;
  for (int stop = 0; stop < stops_; ++stop) {
    for (int g = 0; g < groupCount_; ++g) {
      auto bake = std::make_unique<RaysBake>();
      bake->noTracePipelines = smoothing_.tracesNone;
      if (!bake->create(device_, framing_.traceFragment.c_str(), smoothing, drawn)) return false;
      bake->guideMaker = guides_.get();
      // Groups traced together hand their passes to the batches, which the groups' kernel traces in one pass.
      if (groupsKernel_) {
        bake->passTaker = &batches_;
        bake->filmWrittenByKernels = true;
      }
      bakes_.push_back(std::move(bake));
      PaintingParameters block;
      const float group = named == 0 ? -1.0f : static_cast<float>(g);
      blocks_.push_back(stopParameters(block, framing_, stop, description_.swings, group, named));
    }
  }
  kept_.assign(bakes_.size(), RaysKeeper::Kept{});
  firstSweeps_.assign(bakes_.size(), FirstSweep{});
  secondsTakenUp_.assign(bakes_.size(), 0.0);
  const bool cameras = !description_.swings && stops_ > 1;
  stepping_ = StopStepping{groupCount_, stops_, description_.swings, cameras};
  cameras_ = CameraChoice{};
  cameras_.count = cameras ? stops_ : 0;
  currentStop_ = description_.swings ? 1 : 0;
  currentGroup_ = nextGroup_ = currentStop_ * groupCount_;
  frameBlock_ = blocks_[bakeOf(0)];
  lampRow_ = breathingRow(description_.framingRow, groupCount_);
  return true;
}

// The live-thing rows of slots 0 and 1 with their live pipelines (taken from those made ahead, else made now),
// the table of random numbers a row may want, and the divisor the live things are drawn at; `variant` chooses the
// rows' variant fragments and divisors.
bool PaintingEffect::openLiveRows(MadeAhead& ahead, bool variant) {
  bool wantsTable = false;
  for (int k = 0; k < 2; ++k) {
    const auto slot = static_cast<std::size_t>(k);
    const LiveThingRow* row = paintingRow(name_, k, description_.liveThingRows, description_.liveThingRowCount);
    liveRows_[slot] = nullptr;
    if (row == nullptr) continue;
    const char* fragment = variant && row->fragmentVariant != nullptr ? row->fragmentVariant : row->fragment;
    std::shared_ptr<Pipeline> pipeline = ahead.takePipeline(k);
    if (!pipeline) pipeline = fullscreenPipeline(*device_, fragment, thingsTableOf(tables_));
    if (!pipeline) {
      logErr("%s: %s: the fragment that draws its live things, %s, could not be built.\n", kTag, name_.c_str(),
             fragment);
      // Where the graphics bind tables of functions the fragment should have been built; here the row is dropped.
      if (device_->hasFunctionTables()) return false;
      continue;
    }
    liveRows_[slot] = row;
    livePipelines_[slot] = std::move(pipeline);
    wantsTable = wantsTable || row->wantsRandomTable;
  }
  if (wantsTable) {
    const std::vector<float> table = randomTable(launchSeed());
    randomNumbers_ = device_->createBuffer(table.data(), table.size() * sizeof(float));
    if (!randomNumbers_) {
      logErr("%s: %s: its table of random numbers (%zu bytes) could not be made.\n", kTag, name_.c_str(),
             table.size() * sizeof(float));
      return false;
    }
  }
  liveDivisor_ = liveRows_[0] != nullptr ? liveDivisor(name_, description_.liveThingRows,
                                                        description_.liveThingRowCount, variant)
                                         : LiveDivisor{};
  return makeLiveEnlargeAndHeld();
}

GatheringMaking PaintingEffect::gatheringMaking() const {
  return {device_, framing_.traceFragment, groupCount_, smoothing_.tracesNone, smoothing_.tracedGuidesFragment};
}

// The live-thing rows' moving things, for the rows whose fragments could be built; the cast, opened after, lets go
// of the first row's moving thing where it stills that row.
bool PaintingEffect::openRowThings() {
  for (std::size_t k = 0; k < 2; ++k) {
    if (!openRowThing(things_[3 + k], liveRows_[k], rowHooks_[k], gatheringMaking(), thingPasses_)) return false;
  }
  return true;
}

// The cast for the traced size; where these graphics cannot make it, the first row's live things stay still.
bool PaintingEffect::openCastFor(const KernelMaker& ahead) {
  const CastOpening opened = openCast(cast_, device_, liveRows_[0], framing_.traceFragment, tracedWidth_,
                                      tracedHeight_, ahead, name_);
  if (opened == CastOpening::RowStilled) {
    liveRows_[0] = nullptr;
    livePipelines_[0].reset();
    things_[3] = MovingThing{};
  }
  return opened != CastOpening::Refused;
}

// The painting's models, stood on its framing things as its first lamp group sees them; a painting that lists
// none has none.
bool PaintingEffect::openAssets(const EffectContext& context) {
  models_.reset();
  // Every trace pass binds the models, where the painting has them, and the steering of a steered group.
  traceBinds_.binder = [this](PassScope& scope) { bindTraced(scope); };
  const PlaceAssetList& assets = description_.assets;
  if (assets.count == 0) return true;
  const std::string resources = context.bundle != nullptr ? context.bundle->resourcesFolder() : std::string();
  if (device_ == nullptr || blocks_.empty() || resources.empty()) {
    logErr("%s: %s: its models need a render device, a view and the app's resources.\n", kTag, name_.c_str());
    return false;
  }
  AppBundle* bundle = context.bundle;
  models_ = PaintingModels::make(*device_, resources,
                                 [bundle](const std::string& path) { return bundle->decodePicture(path); }, assets,
                                 blocks_.front());
  return models_ != nullptr;
}

// The cloth of a live-thing slot; opening the first slot lets go of both slots' cloths of an earlier opening.
bool PaintingEffect::openCloth(int slot, bool processor) {
  if (slot == 0) cloths_ = {};
  const LiveThingRow* row = liveRows_[static_cast<std::size_t>(slot)];
  if (row == nullptr || row->cloth == nullptr) return true;
  return openPaintingCloth(cloths_[static_cast<std::size_t>(slot)], device_, *row->cloth, framing_, name_,
                           processor);
}

// A device that draws with the processor compiles a pipeline's code for the machine only at its first draw, and
// for a painting's trace and guides that takes about as long as making their pipelines did: the first frame is
// drawn here, in silence, while the opening's notice shows, rather than holding up the frames that follow.
void PaintingEffect::drawFirstFrame(PixelSize size) {
  if (size.empty()) return;
  Hearing silence;
  silence.dt = 1.0 / 60;
  hear(silence);
  if (!device_->runNow([&](FramePasses& passes) {
        encode(FrameEncoder{nullptr, size, &passes});
        rehearseCompose(passes);
      })) {
    logErr("%s: %s: its first frame could not be drawn at its opening; it is drawn with the others.\n", kTag,
           name_.c_str());
  }
}

bool PaintingEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  videos_ = context.videos;
  if (device_ == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  if (!readFraming(context)) return false;
  const bool tracingSet = isSet("LUM_PAINTING_NOT_KEPT") || isSet("LUM_PAINTING_KEPT_FOLDER") ||
                          isSet("LUM_PAINTING_DOWN_FOLDER") || isSet("LUM_PAINTING_KEEP") ||
                          isSet("LUM_PAINTING_FLAT_OUT") || isSet("LUM_PAINTING_TRACED_WIDTH");
  const BakesLookup found = paintingBakesHook != nullptr ? paintingBakesHook(name_) : BakesLookup{};
  const bool bakesFound = !found.folder.empty();
  const char* traceLive = std::getenv("LUM_PAINTING_TRACE_LIVE");
  const bool liveRefused = traceLive != nullptr && std::string_view(traceLive) == "0";
  // Here "0" keeps the refusal to trace live, so it does not count as a setting that asks for tracing.
  const bool liveAsked = tracingSet || (traceLive != nullptr && !liveRefused);
  liveForbidden_ = description_.shipped && liveRefused && !tracingSet;
  if (!bakesFound && liveForbidden_) {
    logErr("%s: %s: refused: its baked pictures are not beside the program, and a baked place is never traced live "
           "here.\n", kTag, name_.c_str());
    return false;
  }
  double mark = nowSeconds();
  const double start = mark;
  // Without pictures beside the program, the painting traces the picture at the size the window shows it, on a
  // device that draws with the processor at the pixels places draw there.
  const TracedSize size = tracedSizeFor(std::getenv("LUM_PAINTING_TRACED_WIDTH"), bakesFound, context.size.width,
                                        context.size.height, context.tier.processor);
  tracedWidth_ = size.width, tracedHeight_ = size.height;
  flatOut_ = isSet("LUM_PAINTING_FLAT_OUT");
  keepAsked_ = isSet("LUM_PAINTING_KEEP");
  if (const char* pixels = std::getenv("LUM_PAINTING_PIXELS"); pixels != nullptr && std::atoi(pixels) >= 1) {
    fixedPixels_ = static_cast<std::uint32_t>(std::atoi(pixels));
  }
  const bool variant = drawsRowVariants(description_, deviceFlag(), context.tier.processor);
  liveValues_ = LiveRowValues{};
  liveValues_.logs = isSet("LUM_PAINTING_LIVE_LOG");
  tables_ = paintingFunctionTables(*device_, framing_.traceFragment);
  MadeAhead ahead(paintingMadeAhead(name_, groupCount_, description_.liveThingRows, description_.liveThingRowCount,
                                    variant),
                  device_, thingsTableOf(tables_));
  smoothing_ = smoothingChoice(description_, framing_.traceFragment, bakesFound && !liveAsked);
  chooseTracedGuides(smoothing_, framing_.traceFragment, context.tier.processor, *device_);
  stops_ = paintingStops(description_.swings, framing_.cameras.size());
  currentStop_ = 0;
  const double before = lapSeconds(mark);
  groupsKernel_ = groupsAtOnceKernel(*device_, framing_.traceFragment, tables_,
                                     {false, device_->hasFunctionTables(), groupCount_,
                                      isSet("LUM_PAINTING_GROUPS_APART"), flatOut_, smoothing_.tracesNone,
                                      description_.swings},
                                     name_);
  if (!makeBakes()) return false;
  makeLens();
  if (!makePicturePasses() ||
      !openHookThings(things_, description_.framingRow, gatheringMaking(), thingPasses_, name_) ||
      !openLiveRows(ahead, variant) || !openRowThings()) {
    return false;
  }
  startAtStopShown();
  const double bakes = lapSeconds(mark);
  if (!openCastFor([&ahead](const char* kernel) { return ahead.takeKernel(kernel); })) return false;
  const double cast = lapSeconds(mark);
  if (!openPlate(plate_, device_, liveRows_[0], liveRows_[1], framing_.traceFragment, description_.swings, stops_,
                 name_)) {
    return false;
  }
  const double plate = lapSeconds(mark);
  if (description_.needsRayHardware) {
    logErr("%s: %s: it is traced on the ray tracing hardware, which this computer does not give it, so it is not "
           "shown here.\n", kTag, name_.c_str());
    return false;
  }
  const double solids = lapSeconds(mark);
  const bool processor = context.tier.processor;
  if (!openAssets(context) || !openCloth(0, processor) || !openCloth(1, processor) ||
      !stopsAllowGathering(things_, stops_, name_)) {
    return false;
  }
  if (!openKeepers(context, bakesFound, found.folder)) return false;
  budget_.floor = pathFloor(tracedWidth_, tracedHeight_, context.tier.processor);
  // Only a smoothed picture is judged clean: a group's film alone stays grainy far longer than the eye minds.
  const bool smoothed = smoothing_.smooths && !settings_.noSmooth && grainMapMade_;
  clean_.open(bakes_.size(), groupCount_, namedGroupCount(framing_),
              smoothed ? restingGrain(context.tier.processor) : 0.0);
  if (context.tier.processor) drawFirstFrame(context.size);
  const double rest = lapSeconds(mark);
  logOut("%s: %s: opened in %.1f seconds: before its bakes %.1f, its bakes %.1f, its cast %.1f, its plate %.1f, its "
         "solids %.1f, its models and the rest %.1f.\n", kTag, name_.c_str(), mark - start, before, bakes, cast, plate,
         solids, rest);
  return true;
}

}  // namespace lum
