#include "painting/PaintingEffect.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "pack/WidePaintings.h"
#include "painting/FunctionTables.h"
#include "painting/PaintingCommands.h"
#include "painting/PaintingKeys.h"
#include "painting/PlateWriter.h"
#include "painting/RandomTable.h"
#include "painting/RefusedWide.h"
#include "painting/SettledFilms.h"
#include "painting/ShaderNames.h"
#include "painting/SettleCurve.h"
#include "rays/FilmSize.h"
#include "rays/KeptKey.h"
#include "rays/PlateExport.h"
#include "rays/TracePace.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"
#include "win/BakesLookup.h"

namespace lum {
namespace {

constexpr std::size_t kBlockBytes = sizeof(PaintingParameters);
constexpr std::uint32_t kBounces = 6;
// Rays a pixel a lamp group gathers in whole sweeps on its first, smaller film before it is traced at its size.
constexpr std::uint64_t kWholeSweeps = 4;
// The rounds of one smoothing of a group's picture.
constexpr int kSmoothingRounds = 5;

bool isSet(const char* name) { return std::getenv(name) != nullptr; }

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

PaintingEffect::PaintingEffect(const PaintingDescription& description)
    : name_(description.name != nullptr ? description.name : ""),
      description_(description),
      settleSeconds_(settleThreshold(description.settleValue)) {
  description_.name = name_.c_str();
  budget_.flatOut = TracePace::tracingFlatOut();
}

PaintingEffect::~PaintingEffect() { keep(); }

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
  }
  for (int stop = 0; stop < stops_; ++stop) {
    for (int g = 0; g < groupCount_; ++g) {
      auto bake = std::make_unique<RaysBake>();
      bake->noTracePipelines = smoothing_.tracesNone;
      if (!bake->create(device_, framing_.traceFragment.c_str(), smoothing)) return false;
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

std::shared_ptr<Pipeline> PaintingEffect::fullscreen(const std::string& fragment, PixelFormat format, bool blends) {
  return device_->createPipeline("fullscreenVertex", fragment, format, false, blends, false, false, 1);
}

// A pass the painting goes on without: asked for only where the graphics have its fragment, so that its absence
// is said once, by the painting, as what the picture lacks.
std::shared_ptr<Pipeline> PaintingEffect::optionalPass(const char* fragment, PixelFormat format, bool blends) {
  return device_->hasFunction(fragment) ? fullscreen(fragment, format, blends) : nullptr;
}

// A swinging painting with blur draws its stops through its own lens; without it the picture is shown sharp.
void PaintingEffect::makeLens() {
  if (!description_.swings || !(framing_.blur > 0)) return;
  const std::string fragment = name_ + "LensFragment";
  lens_ = fullscreen(fragment, PixelFormat::RGBA16Float, false);
  if (!lens_) {
    logErr("%s: %s: its lens's fragment %s could not be made; shown sharp.\n", kTag, name_.c_str(), fragment.c_str());
  }
}

bool PaintingEffect::makePicturePasses() {
  compose_ = fullscreen("paintingComposeFragment", PixelFormat::RGBA16Float, false);
  enlarge_ = fullscreen("paintingEnlargeFragment", PixelFormat::RGBA16Float, false);
  dark_ = fullscreen("raysDarkFragment", PixelFormat::RGBA16Float, false);
  composeDrawn_ = false;
  if (!compose_ || !enlarge_ || !dark_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  makeGrainAndSteering();
  steeringRecords_.assign(bakes_.size(), SteeringRecord{});
  TextureDescription nothing = describePicture(1, 1, PixelFormat::RGBA32Float);
  steersNothing_ = device_->createRenderTarget(nothing);
  if (!steersNothing_) {
    logErr("%s: the picture that steers nothing could not be made.\n", kTag);
    return false;
  }
  return true;
}

// The maps the x key shows and the pass that steers a traced group; either missing only lessens what is shown.
void PaintingEffect::makeGrainAndSteering() {
  struct GrainPass {
    const char* fragment;
    PixelFormat format;
    bool blends, checked;
  };
  static constexpr std::array<GrainPass, 7> kGrainPasses{{
      {"paintingGrainTileFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainOverFragment", PixelFormat::RGBA16Float, true, true},
      {"paintingGrainRankFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainBandsFragment", PixelFormat::RGBA32Float, false, false},
      {"paintingGrainBlockFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainGuideFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainAboveFragment", PixelFormat::RGBA32Float, false, false},
  }};
  grainMapMade_ = true;
  for (std::size_t i = 0; i < kGrainPasses.size(); ++i) {
    const GrainPass& pass = kGrainPasses[i];
    grain_[i] = optionalPass(pass.fragment, pass.format, pass.blends);
    if (pass.checked && !grain_[i]) grainMapMade_ = false;
  }
  grainPasses_ = {grain_[5], grain_[0], grain_[4], grain_[2], nullptr};
  settings_ = readPaintingSettings();
  levels_.lightsOn = settings_.lightsOn;
  mapMode_ = settings_.mapMode;
  levels_.sail = settings_.sail;
  settleSeconds_ = doneThreshold(std::getenv("LUM_PAINTING_DONE"), settleSeconds_);
  steering_ = optionalPass("paintingSteerFragment", PixelFormat::RGBA32Float, false);
  grainPasses_.steer = steering_;
  if (settings_.steer && !steering_) {
    logErr("%s: the steering's pass could not be built; the picture is traced alike.\n", kTag);
    settings_.steer = false;
  }
  if (!grainMapMade_) logErr("%s: the map of its grain could not be built; the x key will show nothing.\n", kTag);
}

// The live-thing rows of slots 0 and 1 with their live pipelines (taken from those made ahead, else made now),
// the table of random numbers a row may want, and the divisor the live things are drawn at.
bool PaintingEffect::openLiveRows(MadeAhead& ahead) {
  const bool variant = device_->limits().abilities[2] != 0;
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

// Live things drawn smaller than the picture are laid over it enlarged; a first row whose live draws read what is
// the same for every pixel of a frame has it held, worked out once a frame, in a picture of its own.
bool PaintingEffect::makeLiveEnlargeAndHeld() {
  if (liveDivisor_.divisor >= 2 || liveDivisor_.followsTrace) {
    liveEnlarge_ = fullscreen("paintingLiveEnlargeFragment", PixelFormat::RGBA16Float, true);
    if (!liveEnlarge_) {
      logErr("%s: the pipeline that lays its live draws over the picture could not be built.\n", kTag);
      return false;
    }
  }
  if (liveRows_[0] == nullptr || description_.heldFragment == nullptr) return true;
  held_ = fullscreen(description_.heldFragment, PixelFormat::RGBA32Float, false);
  if (!held_) {
    logErr("%s: the pipeline that holds what is the same for every pixel of a frame could not be built.\n", kTag);
    return false;
  }
  const auto count = static_cast<std::uint32_t>(std::max(description_.heldCount, 1));
  heldPicture_ = device_->createRenderTarget(describePicture(count, 1, PixelFormat::RGBA32Float));
  if (!heldPicture_) {
    logErr("%s: what its live draws read before what is the same for every pixel is made could not be made.\n",
           kTag);
    return false;
  }
  return true;
}

RaysKeptKey PaintingEffect::groupKey(int bake, std::uint32_t width, std::uint32_t height) const {
  RaysKeptKey key = keyTemplate_;
  key.sceneHash = keptHash(&blocks_[static_cast<std::size_t>(bake)], kBlockBytes);
  key.width = width;
  key.height = height;
  key.groupIndex = static_cast<std::uint32_t>(bake);
  return key;
}

GatheringMaking PaintingEffect::gatheringMaking() const {
  return {device_, framing_.traceFragment, groupCount_, smoothing_.tracesNone};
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

// Whether the wider picture (two monitors side by side) exists beside the program or in the picture pack for
// every bake, and whether the window's shape shows it; the traced size follows the picture shown.
void PaintingEffect::chooseWiderPicture(const EffectContext& context, const std::string& keptFolder) {
  WideState state;
  state.mode = wideMode(std::getenv("LUM_PAINTING_WIDE"));
  state.offered = win::hasWidePicture(name_) && !description_.swings;
  state.keepingSettings = isSet("LUM_PAINTING_NOT_KEPT") || isSet("LUM_PAINTING_KEPT_FOLDER") ||
                          isSet("LUM_PAINTING_KEEP") || isSet("LUM_PAINTING_FLAT_OUT") ||
                          isSet("LUM_PAINTING_TRACED_WIDTH") || isSet("LUM_PAINTING_TRACE_LIVE");
  bool looked = false;
  const int views = description_.swings || framing_.cameras.size() < 2 ? 0 : stops_;
  const std::vector<PaintingParameters> widened = wideBlocks(blocks_, groupCount_, views, description_.extraCount);
  // A painting whose wider pictures were refused earlier in this run shows its 16 by 10 picture until the next.
  if (state.mode == 0 && state.offered && !state.keepingSettings && !keptFolder.empty() &&
      !refusedWidePaintings().has(name_)) {
    const char* down = std::getenv("LUM_PAINTING_DOWN_FOLDER");
    const std::string folder = down != nullptr ? std::string(down) + "/paintings/" + name_
                                               : paintingPictures(name_, false, true).folder;
    if (!folder.empty() && !bakes_.empty()) {
      looked = true;
      const TracedSize wide = widePictureSize();
      const RaysSize size{wide.width, wide.height, 1};
      state.fitted = true;
      for (int b = 0; b < static_cast<int>(bakes_.size()) && state.fitted; ++b) {
        RaysKeptKey key = groupKey(b, wide.width, wide.height);
        key.sceneHash = keptHash(&widened[static_cast<std::size_t>(b)], kBlockBytes);
        state.fitted = RaysKeeper::headerFits(folder + "/" + sizeTag(size.width, size.height) + "/" +
                                                  keptFileName(key),
                                              key);
      }
      wideFolder_ = folder;
    }
  }
  widerExists_ = looked && state.fitted;
  widerShown_ = wideChosen(state, context.size.width, context.size.height);
  if (widerShown_) {
    const TracedSize wide = widePictureSize();
    tracedWidth_ = wide.width, tracedHeight_ = wide.height;
    if (views > 0) blocks_ = widened;
  }
  if (widerExists_ || widerShown_) {
    const char* how = state.mode == 1 ? " (LUM_PAINTING_WIDE=1)" : ", its wide bake beside it";
    logOut("%s: %s: %s, for an area %u by %u%s.\n", kTag, name_.c_str(),
           widerShown_ || !widerExists_ ? "the wide picture" : "the 16 by 10 picture", context.size.width,
           context.size.height, how);
  }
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
bool PaintingEffect::openCloth(int slot) {
  if (slot == 0) cloths_ = {};
  const LiveThingRow* row = liveRows_[static_cast<std::size_t>(slot)];
  if (row == nullptr || row->cloth == nullptr) return true;
  return openPaintingCloth(cloths_[static_cast<std::size_t>(slot)], device_, *row->cloth, framing_, name_);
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
  // Without pictures beside the program, the painting traces the picture at the size the window shows it.
  const TracedSize size =
      tracedSizeFor(std::getenv("LUM_PAINTING_TRACED_WIDTH"), bakesFound, context.size.width, context.size.height);
  tracedWidth_ = size.width, tracedHeight_ = size.height;
  flatOut_ = isSet("LUM_PAINTING_FLAT_OUT");
  keepAsked_ = isSet("LUM_PAINTING_KEEP");
  if (const char* pixels = std::getenv("LUM_PAINTING_PIXELS"); pixels != nullptr && std::atoi(pixels) >= 1) {
    fixedPixels_ = static_cast<std::uint32_t>(std::atoi(pixels));
  }
  const bool variant = device_->limits().abilities[2] != 0;
  liveValues_ = LiveRowValues{};
  liveValues_.logs = isSet("LUM_PAINTING_LIVE_LOG");
  tables_ = paintingFunctionTables(*device_, framing_.traceFragment);
  MadeAhead ahead(paintingMadeAhead(name_, groupCount_, description_.liveThingRows, description_.liveThingRowCount,
                                    variant),
                  device_, thingsTableOf(tables_));
  smoothing_ = smoothingChoice(description_, framing_.traceFragment, bakesFound && !liveAsked);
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
      !openLiveRows(ahead) || !openRowThings()) {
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
  if (!openAssets(context) || !openCloth(0) || !openCloth(1) || !stopsAllowGathering(things_, stops_, name_)) {
    return false;
  }
  if (!openKeepers(context, bakesFound, found.folder)) return false;
  // Graphics too slow for the frame's aim still trace a tenth of the picture a frame: its grain comes before the
  // frame rate.
  budget_.floor = std::max(PathBudget{}.floor, static_cast<double>(tracedWidth_) * tracedHeight_ / 10.0);
  const double rest = lapSeconds(mark);
  logOut("%s: %s: opened in %.1f seconds: before its bakes %.1f, its bakes %.1f, its cast %.1f, its plate %.1f, its "
         "solids %.1f, its models and the rest %.1f.\n", kTag, name_.c_str(), mark - start, before, bakes, cast, plate,
         solids, rest);
  return true;
}

RaysProgress PaintingEffect::openedProgress(std::size_t b) const {
  RaysProgress progress = bakes_[b]->progress;
  progress.seconds = std::max(0.0, progress.seconds - secondsTakenUp_[b]);
  return progress;
}

bool PaintingEffect::settled(std::size_t b) const {
  return !flatOut_ && bakeSettled(openedProgress(b), {settleSeconds_, description_.raysAtMost});
}

bool PaintingEffect::atTracedSize(const RaysBake& bake) const {
  return bake.width == tracedWidth_ && bake.height == tracedHeight_;
}

// Whether the group's bake has ended a sweep at the traced size, so that its picture may be kept.
bool PaintingEffect::sweptAtSize(std::size_t b) const {
  const RaysBake& bake = *bakes_[b];
  const FirstSweep& first = firstSweeps_[b];
  return first.atSize && atTracedSize(bake) && bake.progress.sweeps > first.sweepsAtSize;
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

std::uint32_t PaintingEffect::pixelsFor(const RaysBake& bake) const {
  const std::uint64_t pixels = std::uint64_t{bake.width} * bake.height;
  return stepPixels(budget_, {bake.progress.seconds, pixels, flatOut_, fixedPixels_});
}

// The flat-out mode traces each step whole (no pixel limit), so its first sweep is at the traced size.
std::int32_t PaintingEffect::sweepDivisor(const RaysBake& bake) const {
  const std::uint32_t pixels = pixelsFor(bake);
  return pixels == 0 ? 1 : firstSweepDivisor(tracedWidth_, tracedHeight_, pixels);
}

// Traces bake b a step; answers the pixels it asked for.
std::uint32_t PaintingEffect::traceGroup(const FrameEncoder& encoder, std::size_t b) {
  RaysBake& bake = *bakes_[b];
  FirstSweep& first = firstSweeps_[b];
  // A group shows once its first sweep ends: its first sweeps are traced whole, on a film small enough for the
  // budget where a divisor of 4 allows, until it has a few rays a pixel; the sweeps after them refine the picture
  // at the traced size within the budget, starting from the small one carried over.
  const bool firstSweep = bake.progress.raysPerPixel == 0;
  if (firstSweep && bake.progress.band == 0) {
    first.divisor = sweepDivisor(bake);
  } else if (bake.progress.raysPerPixel >= kWholeSweeps || first.atSize) {
    first.divisor = 1;
  }
  const bool whole = firstSweep || (first.divisor > 1 && bake.progress.band == 0);
  if (first.divisor == 1 && !first.atSize) {
    first.atSize = true;
    first.sweepsAtSize = bake.progress.sweeps;
  }
  RaysPassSettings settings;
  settings.headerValue = passKind(b);
  settings.divisor = first.divisor;
  settings.raysPerPass = 1;
  settings.pixelBudget = whole ? 0 : pixelsFor(bake);
  settings.bandsMost = 1024;
  settings.seedOffset = static_cast<std::int32_t>(lampGroupSeed(groupOf(b)) % 16'000'000u);
  settings.secondsWanted = settleSeconds_;
  settings.smooth = smoothsNow(b) ? 1 : 0;
  const float aspect = static_cast<float>(tracedWidth_) / static_cast<float>(tracedHeight_);
  const bool smoothingBefore = bake.round != 0;
  // Only a picture refined at its size is steered: its grain is what the maps measure.
  const bool steered = settings_.steer && !whole && steerBake(*encoder.passes, b, settings.pixelBudget);
  steeringBound_ = steered ? steeringRecords_[b].picture.get() : nullptr;
  if (steered) traceBinds_.reads.push_back(steeringBound_);
  const std::uint64_t passesBefore = bake.progress.passes;
  // A group traced in turn is credited the frames until its next turn; groups traced together, one frame each.
  const double turns = groupsKernel_ ? 1.0 : static_cast<double>(groupCount_);
  bake.encode(encoder, settings, aspect, std::max(dt_, 1e-3) * turns,
              &tracedBlock(b, steered), kBlockBytes, traceBinds_);
  if (steered) traceBinds_.reads.pop_back();
  steeringBound_ = nullptr;
  steeredStep_ = false;
  if (steered) countSteeredPass(b, settings.pixelBudget, passesBefore);
  if (!smoothingBefore && bake.round != 0) first.smoothedRays = bake.progress.raysPerPixel;
  return settings.pixelBudget;
}

// A lamp group whose style asks for the plain pass is traced by it; every other group by the full one.
std::int32_t PaintingEffect::passKind(std::size_t b) const {
  const FramingRow* row = description_.framingRow;
  const int group = groupOf(b);
  const bool styled = row != nullptr && group < std::min(row->groupCount, kMostLampGroups);
  return styled && row->groups[static_cast<std::size_t>(group)].plainPass ? 0 : 6;
}

// A smoothing's rounds cost more than a pass of rays, and the picture shown stays the last one smoothed: a group
// goes on with a smoothing begun, smooths a picture that has none at its size, and begins another once it has
// twice the rays the last began with (the grain left falls by a third each time, a step the eye sees).
bool PaintingEffect::smoothsNow(std::size_t b) const {
  if (!smoothing_.smooths || settings_.noSmooth) return false;
  const RaysBake& bake = *bakes_[b];
  const std::uint64_t last = firstSweeps_[b].smoothedRays;
  return bake.round != 0 || !bake.smoothedCurrent() || bake.progress.raysPerPixel >= last * 2;
}

// A smoothed group shows once its rounds of smoothing are through, and a group takes a round only when it is
// traced; so a group that has rays but does not show yet takes all its rounds at once, and the picture shows the
// frame after its first sweep rather than a few of its turns after.
void PaintingEffect::smoothUnshown(const FrameEncoder& encoder, int traced) {
  if (!smoothing_.smooths || settings_.noSmooth) return;
  for (std::size_t b = 0; b < bakes_.size(); ++b) {
    RaysBake& bake = *bakes_[b];
    if (static_cast<int>(b) == traced || bake.progress.raysPerPixel == 0 || bake.settled || bake.shows()) continue;
    smoothWhole(encoder, b);
  }
}

// The rounds of a smoothing, begun or left, all in one frame: a picture taken up is smoothed whole in the frame it
// comes in, so that an opening that takes up what an earlier one kept starts clean.
void PaintingEffect::smoothWhole(const FrameEncoder& encoder, std::size_t b) {
  if (!smoothing_.smooths || settings_.noSmooth) return;
  RaysBake& bake = *bakes_[b];
  RaysPassSettings settings;
  settings.raysPerPass = 1;
  settings.smooth = 1;
  for (int round = 0; round < kSmoothingRounds; ++round) {
    if (!bake.smooth(encoder, settings, &blocks_[b], kBlockBytes, traceBinds_) || bake.round == 0) break;
  }
  if (bake.smoothedCurrent()) firstSweeps_[b].smoothedRays = bake.progress.raysPerPixel;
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

CommandResult PaintingEffect::command(std::uint8_t code, std::int32_t direction) {
  if (code != kLetterKey) return {};
  if (direction == kLightsLetter) return lightsCommand(description_.framingRow, levels_.lightsOn);
  if (direction == kMapLetter) return mapCommand(mapMode_);
  return {};
}

PaintingFigures PaintingEffect::figures() const {
  PaintingFigures f;
  f.groups = static_cast<std::uint64_t>(groupCount_);
  if (!framing_.cameras.empty()) f.cameraShown = description_.swings ? 0 : currentStop_;
  f.swings = description_.swings;
  f.swing = eyeSwing_.swing;
  f.balanceStray = eyeSwing_.balanceSpread;
  f.hasBakes = !bakes_.empty();
  bool first = true;
  for (const std::unique_ptr<RaysBake>& bake : bakes_) {
    const RaysProgress& p = bake->progress;
    f.fewestRays = first ? p.raysPerPixel : std::min(f.fewestRays, p.raysPerPixel);
    first = false;
    f.mostSeconds = std::max(f.mostSeconds, p.seconds);
    // The paths of its whole sweeps: a sweep under way counts once it ends.
    f.pathsTraced += p.raysPerPixel * bake->width * bake->height;
    if (openedProgress(static_cast<std::size_t>(&bake - bakes_.data())).seconds >= 60) ++f.resting;
    if (bake->settled) ++f.settled;
    f.pictureBytes += bake->bytes();
  }
  if (f.hasBakes) f.tracedWidth = bakes_[0]->width, f.tracedHeight = bakes_[0]->height;
  f.groupsTogether = groupsKernel_ != nullptr;
  f.groupPasses = batches_.passesTraced;
  f.picturesInGroupPasses = batches_.picturesTraced;
  f.darkFrames = darkFrames_;
  f.takenUp = takenUp_;
  f.fewestRaysTakenUp = fewestRaysTakenUp_;
  for (const SteeringRecord& record : steeringRecords_) f.groupsSteered += record.steered ? 1 : 0;
  f.steeredPasses = steeredPasses_;
  f.gatheringsTakenUp = gatheringsTakenUp_;
  const std::array<double, 3> values{levels_.stir, levels_.stir2, levels_.roundTurn};
  for (std::size_t k = 0; k < f.things.size(); ++k) {
    const MovingThing& thing = things_[k];
    MovingThingFigures& t = f.things[k];
    t.gathers = !thing.gatherings.empty();
    t.gatherings = thing.gatherings.size();
    for (std::size_t j = 0; j < thing.gatherings.size(); ++j) {
      const std::uint64_t rays = thing.gatherings[j]->progress.raysPerPixel;
      t.fewestRays = j == 0 ? rays : std::min(t.fewestRays, rays);
    }
    t.width = thing.hasBox ? static_cast<std::uint64_t>(thing.boxWidth) : 0;
    t.height = thing.hasBox ? static_cast<std::uint64_t>(thing.boxHeight) : 0;
    t.mayMove = thing.caughtUp;
    t.value = values[k];
  }
  f.things[1].turnThreshold = levels_.turnThreshold;
  for (std::size_t k = 0; k < f.rows.size(); ++k) rowFigures(f.rows[k], k);
  f.framesWaited = framesWaited_;
  f.steerTileShare = steerTileShare_;
  f.keptNotTakenUp = own_.notTakenUp;
  f.shippedNotTakenUp = shipped_.notTakenUp;
  f.filesKept = own_.keptCount();
  f.bytesKept = own_.keptBytes();
  f.keepingsFailed = own_.failedCount();
  f.picturesComposed = picturesComposed_;
  f.composesSkipped = composesSkipped_;
  f.pixelsAFrame = budget_.flatOut ? PathBudget::kMost : std::clamp(budget_.pixels, budget_.floor, PathBudget::kMost);
  f.load = budget_.load;
  f.lateFrames = budget_.lateCuts;
  f.firstWeight = levels_.weights[0];
  f.secondWeight = levels_.weights[1];
  return f;
}

void PaintingEffect::rowFigures(LiveRowFigures& figures, std::size_t k) const {
  const LiveThingRow* row = liveRows_[k];
  const MovingThing& thing = things_[3 + k];
  figures.gathers = !thing.gatherings.empty();
  figures.shown = row != nullptr && (figures.gathers || row->drawnUngathered);
  if (!figures.shown) return;
  figures.values = row->valueCount;
  figures.on = thing.caughtUp;
  figures.gatheredArea = thing.hasBox ? static_cast<std::uint64_t>(thing.boxWidth) * thing.boxHeight : 0;
  const PixelBox& reach = rowBoxes_[k].second;
  figures.reachArea = reach.has ? static_cast<std::uint64_t>(reach.width) * reach.height : 0;
  const std::array<float, 64>& values = liveValues_.values[k];
  const auto count = static_cast<std::ptrdiff_t>(std::clamp<std::uint32_t>(row->valueCount, 1, 64));
  figures.furthest = std::max(0.0f, *std::max_element(values.begin(), values.begin() + count));
  for (std::size_t j = 0; j < thing.gatherings.size(); ++j) {
    const std::uint64_t rays = thing.gatherings[j]->progress.raysPerPixel;
    figures.fewestRays = j == 0 ? rays : std::min(figures.fewestRays, rays);
  }
}

void PaintingEffect::statistics(std::vector<StatLine>& lines) { addPaintingStatistics(lines, figures()); }

bool PaintingEffect::deviceFlag() const { return device_ != nullptr && device_->limits().abilities[2] != 0; }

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

bool PaintingEffect::wantsWiderPicture(std::uint32_t width, std::uint32_t height) {
  return widerPictureWanted(widerExists_, widerShown_, wideRefusedSince_, width, height);
}

BakeProgress PaintingEffect::bakeProgress() {
  if (!composeDrawn_) return {1, 0, -1, false};
  BakeProgress result;
  bool first = true;
  for (int g = 0; g < groupCount_; ++g) {
    if (settled(bakeOf(g))) continue;
    const RaysProgress p = openedProgress(bakeOf(g));
    const std::int32_t percent = bakePercent({p.raysPerPixel, p.seconds, 0}, settleSeconds_, description_.raysAtMost);
    const auto left = static_cast<std::int32_t>(std::max(1.0, settleSeconds_ - p.seconds));
    if (first) {
      result = {2, left, percent, false};
      first = false;
    } else {
      result.secondsLeft = std::max(result.secondsLeft, left);
      result.percent = result.percent < 0 ? percent : std::min(result.percent, percent);
    }
  }
  return result;
}

std::unique_ptr<EffectModule> paintingByName(const char* name) {
  PaintingDescription description;
  return std::make_unique<PaintingEffect>(paintingDescription(description, name));
}

}  // namespace lum
