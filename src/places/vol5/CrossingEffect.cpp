/*
 * Runs the crossing as an effect. hear turns each frame's sound into walkers set out in lanes and
 * into lane leans, and moves the crowd; encode draws into a picture, possibly reduced in size,
 * which drawToScreen composites. Unless LUM_CROSSING_STREET_LIVE is given, the still street is
 * drawn into four kept pictures until kept, and again after a size change; the crossing pass reads
 * them. Each frame's block and tile lists go up in two dynamic buffers, whose frames are completed
 * when the passes finish. The walkers' ends follow the picture's aspect, and streetEnds finds
 * where each lane leaves the view.
 */
#include "places/vol5/CrossingEffect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Random.h"
#include "os/Tunables.h"
#include "places/common/ReducedPictureSize.h"
#include "places/common/SeedJitter.h"
#include "places/common/WaveLevel.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/RightsizerAsk.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kSeedTag = 0x43524F57;  // "CROW"
constexpr std::size_t kBlockBytes = sizeof(CrossingBlock);
constexpr std::size_t kTileBytes = CrossingTiles::kWords * sizeof(std::uint32_t);
constexpr std::uint8_t kStreetUsage = 2;
constexpr double kWarmUp = 12;
// A bass answer this soon after a beat sets out no walker.
constexpr double kBassAfterBeat = 0.12;
// Which lane each of the follower's answers (and band groups) sends a walker into.
constexpr std::int32_t kLaneOfAnswer[8] = {0, 1, 2, 2, 3, 4, 5, 5};
constexpr PixelFormat kStreetFormats[4] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float,
                                           PixelFormat::RGBA16Float, PixelFormat::R16Float};
// Pixel counts in ascending order, handed to the rightsizer.
constexpr std::uint32_t kLadder[] = {500000,  750000,   1000000,  1500000,  2000000,  3000000,  4000000, 5000000,
                                     6500000, 8300000,  10000000, 12000000, 14800000, 17500000, 20400000};

void crossingAsk(RightsizeAsk& ask, const std::string& machine) {
  ask = makeRightsizeAsk("crossing-2026-10-22", machine, kLadder, 0.75);
}

// The whole text must be a decimal 1 to 8: "3" gives 3, while "3x" or "9" give nothing and leave
// the size to the rightsizer.
std::optional<std::uint32_t> divisorFrom(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  unsigned value = 0;
  const char* end = text->data() + text->size();
  const auto [at, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || at != end || value < 1 || value > 8) return std::nullopt;
  return value;
}

// Where a point lies against the view: in front of the eye and within its extents.
bool inView(const CrossingBlock& view, double x, double y, double z) {
  // This is the pyramid that lay's rays span: across within aspect x zoom per unit of depth, up
  // and down within zoom. A NaN depth fails the depth test.
  const double rel[3] = {x - view.eye[0], y - view.eye[1], z - view.eye[2]};
  const auto along = [&](const std::array<float, 4>& axis) { return rel[0] * axis[0] + rel[1] * axis[1] + rel[2] * axis[2]; };
  const double depth = along(view.forward);
  if (!(depth > 0)) return false;
  const double k = view.zoom;
  return std::abs(along(view.horizontal)) <= view.aspect * k * depth && std::abs(along(view.vertical)) <= k * depth;
}

// The tilt of a band group: -1 when its weight lies all at its low end, +1 at its high end.
double groupTilt(std::span<const float> bands, std::size_t group) {
  // Group g covers bands n g/8 up to n (g+1)/8, with at least one band; with 16 bands, group 0 is
  // bands 0 and 1. Only finite positive values weigh in, and the weighted mean index mapped onto
  // -1..1 is the tilt. All weight on band 1 gives 2 x 1 / (1 x 1) - 1 = 1, and equal weights give
  // 0.
  const std::size_t n = bands.size();
  if (n == 0) return 0;
  const std::size_t start = std::min(n * group / 8, n - 1);
  const std::size_t end = std::max(n * (group + 1) / 8, start + 1);
  const std::size_t width = end - start;
  if (width < 2) return 0;
  double s0 = 0, s1 = 0;
  for (std::size_t i = start; i < end; ++i) {
    const float v = bands[i];
    if (!std::isfinite(v) || v <= 0) continue;
    s0 += v;
    s1 += v * double(i - start);
  }
  if (s0 <= 1e-9) return 0;
  return std::clamp(2 * s1 / (s0 * double(width - 1)) - 1, -1.0, 1.0);
}

}  // namespace

std::vector<std::uint8_t> crossingDice() {
  std::vector<std::uint8_t> bytes(256 * 256);
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      // Each coordinate is read as a signed byte (200 becomes -56) and sign-extended before
      // hashing; the hash's top 24 bits are scaled to 0..255 and rounded.
      const std::uint32_t sx = std::uint32_t(std::int32_t(std::int8_t(std::uint8_t(x))));
      const std::uint32_t sy = std::uint32_t(std::int32_t(std::int8_t(std::uint8_t(y))));
      const std::uint32_t h = lowbias32(sx + lowbias32(sy + 32768u) + 32768u) >> 8;
      bytes[y * 256 + x] = std::uint8_t(std::lround(255.0 * double(h) / 16777216.0));
    }
  }
  return bytes;
}

CrossingEffect::~CrossingEffect() = default;

bool CrossingEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // Whenever LUM_CROSSING_STREET_LIVE is given, one fragment program works out the street every
  // frame, and no street pipeline or kept pictures are made.
  if (tunableText("LUM_CROSSING_STREET_LIVE")) {
    streetLive_ = true;
    logErr("%s: the old way: the street worked out in full every frame, the crowd cell by cell "
           "(LUM_CROSSING_STREET_LIVE).\n",
           kTag);
  }
  crossingPipeline_ = device_->createPipeline("fullscreenVertex", streetLive_ ? "crossingLiveFragment" : "crossingFragment",
                                              PixelFormat::RGBA16Float, false, false, false, false, 1);
  compositePipeline_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float,
                                               false, false, false, false, 1);
  depthState_ = device_->createDepthState(false, false);
  blockBuffer_ = device_->createDynamicBuffer(kBlockBytes);
  tileBuffer_ = device_->createDynamicBuffer(kTileBytes);
  tileWords_.assign(CrossingTiles::kWords, 0);
  if (!streetLive_) {
    streetPipeline_ = device_->createMultiTargetPipeline("fullscreenVertex", "crossingStreetFragment", kStreetFormats);
    streetBlockBuffer_ = device_->createDynamicBuffer(kBlockBytes);
    if (!streetPipeline_ || !streetBlockBuffer_) {
      logErr("%s: the pipeline or the block for drawing the street once could not be built.\n", kTag);
      return false;
    }
  }
  // A valid divisor fixes the reduction; otherwise the rightsizer picks it from frame timings.
  if (const auto divisor = divisorFrom(tunableText("LUM_CROSSING_DIVISOR"))) {
    divisor_ = *divisor;
    divisorFixed_ = true;
    logErr("%s: drawn at 1/%u size each way (LUM_CROSSING_DIVISOR).\n", kTag, divisor_);
  } else {
    rightsizer_.enable(this, describeMachine(device_->name()));
  }
  if (!crossingPipeline_ || !compositePipeline_ || !blockBuffer_ || !tileBuffer_) {
    logErr("%s: its pipeline or the buffers for its frame's block and its tiles' lists could not be built.\n", kTag);
    return false;
  }
  const std::vector<std::uint8_t> dice = crossingDice();
  // One byte a texel, in rows of 256 bytes.
  dice_ = device_->createTexture(describePicture(256, 256, PixelFormat::R8Unorm), dice.data(), 256);
  if (!dice_) {
    logErr("%s: the picture of the ground's dice could not be made.\n", kTag);
    return false;
  }
  if (const std::optional<std::string> eye = tunableText("LUM_CROSSING_EYE")) {
    float tilt = 0, distance = eyeDistance_;
    // Read as "tilt,distance"; only the distance is used, and it stays unchanged when only the
    // tilt is given.
    const int read = std::sscanf(eye->c_str(), "%f,%f", &tilt, &distance);
    if (read >= 1 && std::isfinite(tilt) && std::isfinite(distance)) eyeDistance_ = distance;
  }
  seed_ = std::uint32_t(seedJitter(context.launch, kSeedTag, 16777216));
  // The crowd is filled with the default ends here; the first takeEnds with different ends fills
  // it again.
  crowd_.fill(kWarmUp, CrossingCrowd::Ends{12, 12, 12, 12, 12, 12}, CrossingCrowd::Ends{-1, -1, -1, -1, -1, -1}, seed_);
  streetPass_.label = "the Crossing's street, kept";
  streetPass_.colorAttachments.resize(4);
  // Every pass draws one fullscreen triangle over all its targets, so no old contents need
  // loading.
  for (ColorAttachment& colour : streetPass_.colorAttachments) colour.load = LoadAction::DontCare;
  picturePass_.label = "the Crossing's picture";
  picturePass_.colorAttachments.resize(1);
  picturePass_.colorAttachments[0].load = LoadAction::DontCare;
  return true;
}

CrossingCrowd::Ends CrossingEffect::streetEnds(float aspect, double side) {
  // Works with eye distance 56 and clock 0, whatever eyeDistance_ holds.
  const CrossingBlock view = crossingBlock(aspect, 56, 0);
  static constexpr float kHeights[3] = {0, 1.4013f, 2.8026f};
  static constexpr float kAcross[3] = {-0.586f, 0, 0.586f};
  CrossingCrowd::Ends ends{};
  for (std::int32_t lane = 0; lane < CrossingCrowd::kLanes; ++lane) {
    const double line = CrossingCrowd::laneLine(lane);
    double x = -1.61;
    // Walks x outward from -1.61 in steps of 0.01 (toward negative x for side -1) for at most 8000
    // steps. It stops when none of nine probes is in view: three heights by three offsets across
    // the lane, 0.99 back toward the middle.
    for (int i = 0; i < 8000; ++i) {
      bool seen = false;
      for (float h : kHeights) {
        for (float z : kAcross) seen = seen || inView(view, x - 0.99 * side, h, double(float(line) + z));
      }
      if (!seen) break;
      x += 0.01 * side;
    }
    // On the right the path then ends at x + 3 and walkers retire past x - 0.05; on the left the
    // path starts at x - 0.1524.
    ends[std::size_t(lane)] = x * side - 1.6 + (side < 0 ? 0.1524 : 0);
  }
  return ends;
}

void CrossingEffect::takeEnds(float aspect) {
  // Ends are worked out again only when the aspect changes, and on every call while either aspect
  // is NaN.
  if (aspect != endsAspect_ || std::isnan(aspect) || std::isnan(endsAspect_)) {
    endsAspect_ = aspect;
    newLeft_ = streetEnds(aspect, -1);
    newRight_ = streetEnds(aspect, 1);
  }
  if (newLeft_ == crowd_.leftEnds() && newRight_ == crowd_.rightEnds()) return;
  // The crowd is refilled and warmed up only the first time its ends differ; after that only the
  // ends change, so walkers keep walking and the new ends apply to retiring and setting out.
  if (!crowdFilled_) crowd_.fill(kWarmUp, newLeft_, newRight_, seed_);
  crowd_.setEnds(newLeft_, newRight_);
  crowdFilled_ = true;
}

void CrossingEffect::hear(const Hearing& hearing) {
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // Ends keep up with the aspect even while paused.
  takeEnds(aspect_);
  if (hearing.paused) return;
  const double dt = std::isfinite(hearing.dt) ? hearing.dt : 0.0;
  if (!divisorFixed_) {
    if (hearing.gpuSeconds > 0) rightsizer_.frameMs()->store(hearing.gpuSeconds * 1000, std::memory_order_relaxed);
    rightsizer_.step(crossingAsk, hearing.dt, "crossing", kTag, std::uint64_t{hearing.width} * hearing.height);
  }
  const double d = std::clamp(dt, 0.0, 0.1);
  // The clock advances at most 0.1 a frame and wraps at 4096, as crossingBlock's does.
  clock_ = std::fmod(clock_ + d, 4096.0);
  // Without a sample louder than 0.004, neither beats nor answers set anyone out, though leans
  // still move.
  const bool sound = !hearing.wave.empty() && loudestSample(hearing.wave) > 0.004;
  const bool beat = hearing.trackerPulsed && sound;
  sinceBeat_ = beat ? 0.0 : std::min(60.0, sinceBeat_ + d);
  const std::span<const float> bands(hearing.bands, hearing.bands ? hearing.bandCount : 0);
  std::int32_t answer = follower_.step(bands, hearing.onset, hearing.kick, dt);
  if (answer == BandRiseFollower::kBass && sinceBeat_ <= kBassAfterBeat) answer = BandRiseFollower::kNone;
  std::uint32_t asked = 0;
  if (sound) {
    if (beat) asked |= 1u;
    // A beat and an answer that both map to lane 0 make one bit, and at most one walker.
    if (answer >= 0 && answer < 8) asked |= 1u << kLaneOfAnswer[answer];
  }
  moveLeans(hearing, d);
  const std::uint32_t setOut = crowd_.step(dt, asked);
  for (std::int32_t lane = 0; lane < CrossingCrowd::kLanes; ++lane) {
    if ((asked >> lane & 1u) == 0) continue;
    // Each lane asked counts either as a walker set out or as a sound with no room.
    if ((setOut >> lane & 1u) != 0) {
      ++setOut_[std::size_t(lane)];
    } else {
      ++noRoom_;
    }
  }
}

void CrossingEffect::moveLeans(const Hearing& hearing, double d) {
  const std::span<const float> bands(hearing.bands, hearing.bands ? hearing.bandCount : 0);
  // Eases each lean toward its goal with a 0.3 s time constant; at 60 frames a second, share = 1 -
  // e^(-1/18) = 0.054.
  const double share = 1 - std::exp(-d / 0.3);
  for (std::size_t group = 0; group < 8; ++group) {
    double& lean = crowd_.leans()[std::size_t(kLaneOfAnswer[group])];
    // The goal reaches its full 0.1 at a tilt of 0.4 either way. Groups 2 and 3 both move lane 2's
    // lean, and groups 6 and 7 lane 5's, one after the other each frame.
    const double goal = 0.1 * std::clamp(2.5 * groupTilt(bands, group), -1.0, 1.0);
    lean += share * (goal - lean);
  }
}

bool CrossingEffect::makePicture(std::uint32_t width, std::uint32_t height) {
  // A picture of the same size is reused; a new one is made only when the size changes.
  if (picture_ && picture_->description().width == width && picture_->description().height == height) return true;
  picture_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float));
  if (picture_) return true;
  logErr("%s: the %ux%u picture could not be made, so this frame shows nothing new; the next frame tries again.\n",
         kTag, width, height);
  return false;
}

bool CrossingEffect::makeStreetPictures(std::uint32_t width, std::uint32_t height) {
  const auto& first = streetPictures_[0];
  // Only the first picture's size is checked, since all four are made together and all are dropped
  // when any fails. A new size marks the street as not kept, so encode draws it again.
  if (first && first->description().width == width && first->description().height == height) return true;
  streetKept_ = false;
  for (std::size_t i = 0; i < 4; ++i) {
    TextureDescription description = describePicture(width, height, kStreetFormats[i]);
    description.callerByte0 = kStreetUsage;
    streetPictures_[i] = device_->createRenderTarget(description);
    if (streetPictures_[i]) continue;
    logErr("%s: the street's %ux%u pictures could not be made, so this frame shows nothing new; the next frame "
           "tries again.\n",
           kTag, width, height);
    streetPictures_ = {};
    return false;
  }
  return true;
}

bool CrossingEffect::keepStreet(FramePasses& passes, float aspect) {
  if (!streetPipeline_ || !streetBlockBuffer_ || !dice_) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!streetPictures_[i]) return false;
    streetPass_.colorAttachments[i].target = streetPictures_[i].get();
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(streetPass_);
  if (!scope) return false;
  block_ = crossingBlock(aspect, eyeDistance_, 0);
  // streetKept_ turns true only when the block uploads, so a failed upload is tried again next
  // frame.
  streetKept_ = streetBlockBuffer_->update(&block_, sizeof block_);
  if (!streetKept_) return false;
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(streetPipeline_);
  scope->setFragmentBuffer(streetBlockBuffer_, 0);
  scope->setTexture(dice_->readView(), 0);
  scope->drawFullscreenTriangle();
  passes.whenDone([buffer = streetBlockBuffer_] { buffer->frameCompleted(); });
  return true;
}

bool CrossingEffect::drawCrossing(PassScope& scope, float aspect) {
  if (!blockBuffer_ || !tileBuffer_ || !crossingPipeline_ || !dice_) return false;
  scope.setDepthState(depthState_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(crossingPipeline_);
  block_ = crossingBlock(aspect, eyeDistance_, clock_);
  // notDrawn_ counts the walkers no cell had room for.
  notDrawn_ = crowd_.writeWalkers(block_);
  // Tiles are laid again only when the block's aspect or zoom differs from the last lay.
  if (!tiles_.laidFor(block_)) tiles_.lay(block_);
  memberships_ = tiles_.fill(block_, tileWords_);
  if (!blockBuffer_->update(&block_, sizeof block_)) return false;
  if (!tileBuffer_->update(tileWords_.data(), kTileBytes)) {
    // The block buffer's frame is completed here because encode registers no whenDone handler when
    // this answers false.
    blockBuffer_->frameCompleted();
    return false;
  }
  scope.setFragmentBuffer(blockBuffer_, 0);
  scope.setFragmentBuffer(tileBuffer_, 1);
  // The dice go in texture slot 0 and the four street pictures in slots 1 to 4.
  scope.setTexture(dice_->readView(), 0);
  if (!streetLive_) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (streetPictures_[i]) scope.setTexture(streetPictures_[i]->readView(), std::uint32_t(i + 1));
    }
  }
  scope.drawFullscreenTriangle();
  return true;
}

void CrossingEffect::encode(const FrameEncoder& encoder) {
  pictureDrawn_ = false;
  if (!encoder.passes || !device_) return;
  FramePasses& passes = *encoder.passes;
  const PixelSize frame{std::max(encoder.size.width, 1u), std::max(encoder.size.height, 1u)};
  // While the rightsizer measures, its pixel count (at least 1) steers the size; 0 means it is not
  // measuring.
  const std::uint64_t measuring = rightsizer_.measuring() ? std::max<std::uint64_t>(rightsizer_.pixels(), 1) : 0;
  const PixelSize size = reducedPictureSize(frame, divisor_, measuring, rightsizer_.drawCap());
  if (!makePicture(size.width, size.height)) return;
  const float aspect = float(size.width) / float(size.height);
  if (!streetLive_) {
    if (!makeStreetPictures(size.width, size.height)) return;
    // The street is drawn in its own pass before the picture's pass, which lists the street
    // pictures as reads.
    if (!streetKept_ && !keepStreet(passes, aspect)) return;
  }
  picturePass_.colorAttachments[0].target = picture_.get();
  picturePass_.reads.clear();
  if (!streetLive_) {
    for (const auto& street : streetPictures_) picturePass_.reads.push_back(street.get());
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(picturePass_);
  if (!scope) return;
  if (drawCrossing(*scope, aspect)) {
    // One handler a buffer: each holds a single pointer, small enough that no handler is allocated per frame.
    passes.whenDone([block = blockBuffer_] { block->frameCompleted(); });
    passes.whenDone([tiles = tileBuffer_] { tiles->frameCompleted(); });
    pictureDrawn_ = true;
  }
  // The pass is ended before the picture is kept.
  scope.reset();
  if (pictureDrawn_) passes.keep(picture_);
}

void CrossingEffect::drawToScreen(const ScreenDraw& screen) {
  // Only a picture drawn this frame is shown.
  if (!screen.scope || !pictureDrawn_ || !compositePipeline_ || !picture_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(compositePipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void CrossingEffect::statistics(std::vector<StatLine>& table) {
  addRealStat(table, "walkers", crowd_.count());
  addRealStat(table, "walkers not drawn", notDrawn_);
  static constexpr const char* kLaneNames[CrossingCrowd::kLanes] = {
      "set out: red, the beat", "set out: yellow, the bass", "set out: green",
      "set out: sea green",     "set out: blue",             "set out: rose"};
  for (std::size_t lane = 0; lane < setOut_.size(); ++lane) addRealStat(table, kLaneNames[lane], setOut_[lane]);
  addRealStat(table, "sounds with no room for a walker", noRoom_);
  // 7680 is three lists of 2560 tiles, so this averages over every tile of every list.
  addRealStat(table, "walkers a tile lists, on average", double(memberships_) / 7680.0);
}

std::unique_ptr<EffectModule> makeCrossing() { return std::make_unique<CrossingEffect>(); }

}  // namespace lum
