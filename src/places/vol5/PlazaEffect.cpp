/*
 * Runs the toll plaza. create picks a seeded eye, builds the pipelines and the block buffer, and
 * fills the lanes. Each frame, hear steps the lanes and the eye from the beat and the band
 * follower, then uploads a fresh block. encode may draw the road into two smaller pictures.
 * drawToScreen uses them only when they were drawn this frame at the screen's size; otherwise it
 * draws everything in one pass. blockReady_ and roadDrawn_ carry this frame's results from hear
 * and encode to drawing.
 */
#include "places/vol5/PlazaEffect.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/WaveLevel.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The place's four letters, PLAZ, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x504C415A;
constexpr std::uint8_t kRoadUsage = 2;
// A bass answer within this many seconds of a beat is dropped, so one sound does not let two cars
// go.
constexpr double kBassAfterBeat = 0.12;

// Zero maps to zero, so with a fixed seed of 0 it gives 0.
std::uint32_t xorShift(std::uint32_t v) {
  v ^= v << 13;
  v ^= v >> 17;
  v ^= v << 5;
  return v;
}

}  // namespace

bool PlazaEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  const bool fixed = fixedSeeds();
  const std::uint32_t seed = fixed ? 0 : seedFor(context.launch, kSeedTag);
  if (!fixed) {
    const std::uint32_t v = xorShift(seed);
    // The low 24 bits of v are scaled to 0..6: half of 2^24 gives 3.5, so the eye is 3.
    eye_ = PlazaEye::at(std::int32_t(std::floor(7.0 * double(v % (1u << 24)) / 16777216.0)) % 7);
  }
  onePass_ = device_->createPipeline("fullscreenVertex", "plazaFragment", PixelFormat::RGBA16Float, false, false,
                                    false, false, 1);
  blockBuffer_ = device_->createDynamicBuffer(sizeof(PlazaBlock));
  if (!onePass_ || !blockBuffer_) {
    logErr("%s: its pipeline or the buffer for its frame's block could not be built.\n", kTag);
    return false;
  }
  // The divisor is taken only when the tunable is set, within 0..8.
  if (const std::optional<unsigned long> divisor = tunableWhole(kTag, "LUM_PLAZA_ROAD_DIVISOR", 0, 8)) {
    roadDivisor_ = std::int32_t(*divisor);
    logOut("%s: the road's picture of the cars drawn at 1/%d size each way (LUM_PLAZA_ROAD_DIVISOR; 0: none, all in "
           "one pass).\n",
           kTag, roadDivisor_);
  }
  if (roadDivisor_ > 0) {
    const PixelFormat formats[] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
    roadPipeline_ = device_->createMultiTargetPipeline("fullscreenVertex", "plazaUnderCarsFragment", formats);
    overRoad_ = device_->createPipeline("fullscreenVertex", "plazaOverRoadFragment", PixelFormat::RGBA16Float, false,
                                       false, false, false, 1);
    depthState_ = device_->createDepthState(false, false);
    // If any road pipeline fails, the divisor falls to 0 and every frame is drawn in one pass.
    if (!roadPipeline_ || !overRoad_ || !depthState_) {
      logErr("%s: the pipelines for the road's smaller picture could not be built: the frame is drawn in one pass.\n",
             kTag);
      roadDivisor_ = 0;
    }
  }
  if (const std::optional<std::string> text = tunableText("LUM_PLAZA_EYE")) {
    float pitch = 0, yaw = 0;
    // The text is "pitch,yaw" in degrees. With "60" alone, pitch becomes π/3 and yaw stays 0.
    const int read = std::sscanf(text->c_str(), "%f,%f", &pitch, &yaw);
    if (read >= 1 && std::isfinite(pitch) && std::isfinite(yaw)) {
      fixedPitch_ = double(pitch) * M_PI / 180;
      fixedYaw_ = double(yaw) * M_PI / 180;
      fixedDistance_ = 84;
      fixedEye_ = true;
    }
  }
  const std::uint32_t serial =
      fixed ? 0 : std::uint32_t(std::floor(900000.0 * double((seed * 2654435761u) >> 8) / 16777216.0));
  PlazaLane::fill(lanes_, serial);
  log_ = tunableSet("LUM_PLAZA_LOG");
  return true;
}

void PlazaEffect::hear(const Hearing& hearing) {
  // The flag stays false unless this frame's upload succeeds; frameWatchers and both draws depend
  // on it.
  blockReady_ = false;
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // Paused frames still rebuild the block, so an aspect change shows without the scene moving.
  if (!hearing.paused) step(hearing);
  const double pitch = fixedEye_ ? fixedPitch_ : eye_.pitch;
  const double yaw = fixedEye_ ? fixedYaw_ : eye_.yaw;
  const double distance = fixedEye_ ? fixedDistance_ : eye_.distance;
  block_ = plazaBlock(aspect_, pitch, yaw, distance, lanes_, clock_);
  if (blockBuffer_) blockReady_ = blockBuffer_->update(&block_, sizeof block_);
}

void PlazaEffect::step(const Hearing& hearing) {
  const double dt = std::isfinite(hearing.dt) ? hearing.dt : 0.0;
  // A beat counts only when the tracker pulsed and the wave is above near-silence.
  const bool beatNow = !hearing.wave.empty() && hearing.trackerPulsed && loudestSample(hearing.wave) > 0.004;
  // Each frame adds at most 0.1 s, and the total stops at 60 s.
  sinceBeat_ = beatNow ? 0.0 : std::min(60.0, sinceBeat_ + std::clamp(dt, 0.0, 0.1));
  const std::span<const float> bands(hearing.bands, hearing.bands ? hearing.bandCount : 0);
  const std::int32_t answer = follower_.step(bands, hearing.onset, hearing.kick, dt);
  const std::int32_t lane = answer == BandRiseFollower::kBass && sinceBeat_ <= kBassAfterBeat ? -1 : answer;
  if (hearing.onset || hearing.kick) ++newSounds_;
  if (log_) {
    logFrame(hearing, beatNow, answer, lane);
    gather(hearing, beatNow, lane);
  }
  // The beat always releases lane 0. A lane answer then releases its own lane, so both can happen
  // in one frame.
  if (beatNow) release(0);
  if (lane >= 0 && lane < PlazaLane::kLanes) release(lane);
  // The lanes are driven after this frame's releases.
  PlazaLane::drive(lanes_, dt);
  eye_.step(dt, hearing.section, hearing.beats);
  clock_ = std::fmod(std::min(dt, 0.1) + clock_, 4096.0);
}

void PlazaEffect::release(int lane) {
  if (!PlazaLane::letGo(lanes_[lane])) return;
  ++carsLetGo_;
  ++letGo_[lane];
}

void PlazaEffect::logFrame(const Hearing& hearing, bool beatNow, std::int32_t answer, std::int32_t lane) {
  // Only frames where something was heard or asked are logged.
  if (!(hearing.onset || hearing.kick || answer >= 0 || follower_.rose() || beatNow)) return;
  logErr("plaza-frame: t %.4f onset %d kick %d rose %d best %d asked %d lane %d beat %d since %.3f\n", hearing.seconds,
         int(hearing.onset), int(hearing.kick), int(follower_.rose()), follower_.best(), answer, lane, int(beatNow),
         sinceBeat_);
}

void PlazaEffect::gather(const Hearing& hearing, bool beatNow, std::int32_t lane) {
  const double dt = std::isfinite(hearing.dt) ? hearing.dt : 0.0;
  logTime_ += dt;
  kicks_ += hearing.kick;
  // Slot 8 counts frames with no lane asked, and slot 0 also counts beats. The summary prints only
  // slots 0 to 7.
  ++asked_[lane >= 0 && lane < 8 ? lane : 8];
  onsets_ += hearing.onset;
  bassRises_ += follower_.rose();
  ++frames_;
  asked_[0] += beatNow;
  if (beatNow) {
    logErr("plaza-beat: t %.4f at %.1f a minute, the harness %s\n", hearing.seconds, hearing.rate * 60,
           hearing.trackerLocked ? "live" : "on the clock");
  }
  const std::size_t n = hearing.bands ? hearing.bandCount : 0;
  // The bands are split into eight groups, each of at least one band.
  for (std::size_t j = 0; j < 8 && n > 0; ++j) {
    const std::size_t start = std::min(n * j / 8, n - 1);
    const std::size_t end = std::max(n * (j + 1) / 8, start + 1);
    double sum = 0;
    for (std::size_t i = start; i < end; ++i) {
      const float value = hearing.bands[i];
      if (std::isfinite(value) && value > 0) sum += value;
    }
    bandSums_[j] += sum / double(end - start);
  }
  fastestBass_ = std::max(fastestBass_, follower_.bassFast());
  // A summary is written once per second of logged time, and then every counter starts again.
  if (logTime_ < 1) return;
  const double count = std::max(frames_, 1);
  logErr("plaza-log: kicks %d onsets %d bassrises %d | asked L1..8 %d %d %d %d %d %d %d %d | bands(%zu) %.3f %.3f %.3f "
         "%.3f %.3f %.3f %.3f %.3f | bassfast max %.3f slow %.3f\n",
         kicks_, onsets_, bassRises_, asked_[0], asked_[1], asked_[2], asked_[3], asked_[4], asked_[5], asked_[6],
         asked_[7], n, bandSums_[0] / count, bandSums_[1] / count, bandSums_[2] / count, bandSums_[3] / count,
         bandSums_[4] / count, bandSums_[5] / count, bandSums_[6] / count, bandSums_[7] / count, fastestBass_,
         follower_.bassSlow());
  logTime_ = 0;
  kicks_ = onsets_ = bassRises_ = frames_ = 0;
  std::fill(std::begin(asked_), std::end(asked_), 0);
  std::fill(std::begin(bandSums_), std::end(bandSums_), 0.0);
  fastestBass_ = 0;
}

std::span<const std::shared_ptr<DynamicBuffer>> PlazaEffect::frameWatchers() {
  if (!blockReady_) return {};
  return {&blockBuffer_, 1};
}

bool PlazaEffect::makeRoadPictures(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t divisor = std::uint32_t(roadDivisor_);
  // The sizes round up: a width of 1000 with divisor 3 gives 334.
  const std::uint32_t w = (width + divisor - 1) / divisor, h = (height + divisor - 1) / divisor;
  const bool same = roadPictures_[0] && roadPictures_[0]->description().width == w &&
                    roadPictures_[0]->description().height == h;
  // When the size is unchanged, the pictures and the pass set up earlier are reused.
  if (same) return true;
  for (auto& picture : roadPictures_) {
    picture = Surface::ensure(*device_, picture, w, h, kRoadUsage, "the toll plaza's road");
  }
  if (!roadPictures_[0] || !roadPictures_[1]) {
    logErr("%s: the road's %ux%u pictures could not be made, so this frame is drawn in one pass; the next tries "
           "again.\n",
           kTag, w, h);
    // Clearing the pictures makes the next frame's size check fail, so it tries again.
    roadPictures_ = {};
    return false;
  }
  roadPass_.label = "the Toll Plaza's road";
  roadPass_.colorAttachments.resize(2);
  for (int i = 0; i < 2; ++i) {
    ColorAttachment& colour = roadPass_.colorAttachments[std::size_t(i)];
    colour.target = roadPictures_[std::size_t(i)].get();
    colour.load = LoadAction::DontCare;
    colour.store = StoreAction::Store;
  }
  return true;
}

void PlazaEffect::encode(const FrameEncoder& encoder) {
  // Reset each frame so drawToScreen falls back to one pass unless the road is drawn again below.
  roadDrawn_ = {};
  if (roadDivisor_ == 0 || !blockReady_ || !encoder.passes || encoder.size.width == 0 || encoder.size.height == 0) {
    return;
  }
  if (!makeRoadPictures(encoder.size.width, encoder.size.height)) return;
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(roadPass_);
  if (!scope) return;
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(roadPipeline_);
  scope->setFragmentBuffer(blockBuffer_, 0);
  scope->drawFullscreenTriangle();
  // The pass is ended before its size is recorded as drawn.
  scope.reset();
  roadDrawn_ = encoder.size;
  for (const auto& picture : roadPictures_) encoder.passes->keep(picture);
}

void PlazaEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !blockReady_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // The smaller road is used only if it was drawn this frame at the screen's own size.
  const bool road = roadDrawn_.width != 0 && roadDrawn_ == screen.size;
  if (road) {
    scope.setPipeline(overRoad_);
    scope.setFragmentBuffer(blockBuffer_, 0);
    scope.setTexture(roadPictures_[0]->readView(), 0);
    scope.setTexture(roadPictures_[1]->readView(), 1);
  } else {
    scope.setPipeline(onePass_);
    scope.setFragmentBuffer(blockBuffer_, 0);
  }
  scope.drawFullscreenTriangle();
}

void PlazaEffect::statistics(std::vector<StatLine>& table) {
  addRealStat(table, "cars let go", carsLetGo_);
  addRealStat(table, "the eye's moves", eye_.moves);
  static constexpr const char* kLaneNames[PlazaLane::kLanes] = {
      "let go: lane 1", "let go: lane 2", "let go: lane 3", "let go: lane 4",
      "let go: lane 5", "let go: lane 6", "let go: lane 7", "let go: lane 8"};
  for (int j = 0; j < PlazaLane::kLanes; ++j) addRealStat(table, kLaneNames[j], letGo_[j]);
  addRealStat(table, "new sounds heard", newSounds_);
  // The divisor is reported only when the road was drawn smaller this frame.
  addRealStat(table, "the road's picture drawn smaller by", roadDrawn_.width != 0 ? roadDivisor_ : 0);
}

std::unique_ptr<EffectModule> makePlaza() { return std::make_unique<PlazaEffect>(); }

}  // namespace lum
