/*
 * Runs the Steam Train effect. create builds the pipelines and reads the tunables. hear moves the
 * train, the heard level, the eye, the steam and the hems once a frame, and encode and
 * drawToScreen draw the result. All four fragment functions read the twelve-row block that block
 * fills from this state. When hazeDivisor_ is positive, encode draws the haze into two reduced
 * pictures and smooths them into two more. drawToScreen reads those only if they were drawn this
 * frame at the screen's size; otherwise it draws everything with the plain pipeline.
 */
#include "places/vol5/LocomotiveEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The place's four letters, LOCO, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x4C4F434F;
constexpr double kMetresABeat = 17;
constexpr double kSlowest = 24, kFastest = 45;
constexpr double kLongestStep = 2;
constexpr double kWheelRadius = 1.016;
constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kWideLens = 16.0 / 9.0;

// The mean of the band levels, each counted as 0 when negative or not finite.
double meanLevel(const float* bands, std::size_t count) {
  // Dividing by count keeps the skipped bands in the mean as zeros. For example, levels 0.4, -1,
  // NaN and 0.2 average 0.15.
  if (!bands || count == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
  }
  return sum / double(count);
}

std::array<float, 3> cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const std::array<float, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void setRow(float (&row)[4], const std::array<float, 3>& v) {
  row[0] = v[0];
  row[1] = v[1];
  row[2] = v[2];
  row[3] = 0;
}

}  // namespace

bool LocomotiveEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  plain_ = device_->createPipeline("fullscreenVertex", "locomotiveFragment", PixelFormat::RGBA16Float, false, false,
                                   false, false, 1);
  if (!plain_) {
    logErr("%s: its pipeline could not be built.\n", kTag);
    return false;
  }
  // Without the tunable the divisor keeps its default of 4. A value of 0 turns the reduced haze
  // off.
  if (const std::optional<unsigned long> divisor = tunableWhole(kTag, "LUM_LOCO_HAZE_DIVISOR", 0, 8)) {
    hazeDivisor_ = std::int32_t(*divisor);
    logOut("%s: the haze drawn at 1/%d size each way (LUM_LOCO_HAZE_DIVISOR; 0: none, all in one pass).\n", kTag,
           hazeDivisor_);
  }
  if (hazeDivisor_ > 0) {
    const PixelFormat formats[] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
    hazePipeline_ = device_->createMultiTargetPipeline("fullscreenVertex", "locomotiveHazeFragment", formats);
    softHaze_ = device_->createMultiTargetPipeline("fullscreenVertex", "locomotiveHazeSoftFragment", formats);
    hazed_ = device_->createPipeline("fullscreenVertex", "locomotiveHazedFragment", PixelFormat::RGBA16Float, false,
                                     false, false, false, 1);
    hazeDepth_ = device_->createDepthState(false, false);
    // If any piece is missing, the effect falls back to the one-pass draw for the rest of the run,
    // because a divisor of 0 stops encode at its first test.
    if (!hazePipeline_ || !softHaze_ || !hazed_ || !hazeDepth_) {
      logErr("%s: the pipelines for the haze's own picture could not be built: the frame is drawn in one pass.\n",
             kTag);
      hazeDivisor_ = 0;
    }
  }
  // Unless seeds are fixed, the launch seed places the train along its 7200 m line. The top 24
  // bits of the mixed seed become a fraction in [0, 1).
  if (!fixedSeeds()) {
    const std::uint32_t s = seedFor(context.launch, kSeedTag);
    run_.metresGone = double((s * 0x9E3779B1u) >> 8) * (1.0 / 16777216.0) * kLine;
  }
  if (const std::optional<std::string> view = tunableText("LUM_LOCO_VIEW")) {
    // The view number is clamped to 0–3. Text that does not start with a number reads as 0.
    fixedView_ = std::uint32_t(std::clamp(std::strtol(view->c_str(), nullptr, 10), 0L, 3L));
  }
  if (const std::optional<std::string> stands = tunableText("LUM_LOCO_STANDS")) {
    const double angle = std::strtod(stands->c_str(), nullptr);
    // For a standing train hear returns before drive, so this wheel angle stays as set. A negative
    // angle uses its size, and the angle is reduced to within one turn.
    run_.wheelAngle = std::isfinite(angle) ? std::fmod(std::abs(angle), kTurn) : 0.0;
    stands_ = true;
  }
  // Setting both the side and its aim makes the eye start on the far side without swinging there.
  if (tunableSet("LUM_LOCO_FAR_SIDE")) eye_.side = eye_.sideAim = -1;
  return true;
}

void LocomotiveEffect::hear(const Hearing& hearing) {
  // The aspect is set before the pause test, so a paused or standing frame still draws with the
  // current aspect. metresThisFrame is zeroed, so such a frame shows no motion.
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  run_.metresThisFrame = 0;
  if (hearing.paused || stands_) return;
  const double t = std::isfinite(hearing.dt) ? hearing.dt : 0.0;
  // Order matters here. drive moves metresGone before the eye's update, and that update may move
  // the train back through its reference. breathe gets the time capped at 0.1 s.
  if (t > 0) drive(hearing.beats, t);
  listen(hearing, t);
  eye_.update(run_.metresGone, heardLevel_, t, hearing.section, hearing.beats);
  if (t > 0) breathe(hearing.beats, std::min(t, 0.1));
  spanLength_ = std::uint32_t(hearing.wave.size());
  hems_.update(hearing.wave, t);
}

void LocomotiveEffect::drive(double beats, double t) {
  if (std::isfinite(beats)) {
    // The speed follows the beat spacing at 17 m a beat. For example, 2 beats a second aims at 34
    // m/s, held to 24–45 and approached with a 6 s time constant. Backward beats, or gaps of 4
    // beats or more, leave the speed alone.
    const double gap = beats - lastBeat_;
    if (beatHeard_ && gap >= 0 && gap < 4) {
      const double aim = std::clamp(kMetresABeat * gap / t, kSlowest, kFastest);
      run_.metresASecond += (aim - run_.metresASecond) * (1 - std::exp(-t / 6));
    }
    lastBeat_ = beats;
    beatHeard_ = true;
  }
  // The step is capped at 2 m, so a long frame cannot jump the train. The wheel turns by distance
  // over its radius, and both values are wrapped.
  run_.metresThisFrame = std::min(t * run_.metresASecond, kLongestStep);
  run_.metresGone = std::fmod(run_.metresGone + run_.metresThisFrame, kLine);
  run_.wheelAngle = std::fmod(run_.wheelAngle + run_.metresThisFrame / kWheelRadius, kTurn);
}

void LocomotiveEffect::listen(const Hearing& hearing, double t) {
  spectrumMean_ = meanLevel(hearing.bands, hearing.bandCount);
  // A mean at or below 0.0002 counts as silence and does not lift the peak.
  const double level = spectrumMean_ > 0.0002 && std::isfinite(spectrumMean_) ? spectrumMean_ : 0.0;
  // The peak decays with a 20 s time constant and jumps up to any louder level. heardLevel is
  // therefore the level against the recent loudest, between 0 and 1.
  if (t > 0 && level > 0) levelPeak_ = std::max(levelPeak_ * std::exp(-std::min(t, 0.1) / 20), level);
  heardLevel_ = levelPeak_ > 0 ? std::min(1.0, level / levelPeak_) : 0.0;
}

void LocomotiveEffect::breathe(double beats, double t) {
  // Heard levels of 0.5 and above already ask for full work.
  const double aim = std::isfinite(heardLevel_) && heardLevel_ >= 0 ? std::min(2 * heardLevel_, 1.0) : 0.0;
  // The work rises in a quarter of a second and dies away over almost two.
  steam_.work += (aim - steam_.work) * (1 - std::exp(-t / (steam_.work < aim ? 0.25 : 1.8)));
  if (!std::isfinite(beats)) return;
  // The first beat seen gives a gap of 0, so no puff and no rate come from an unknown start.
  const double gap = puffBeatHeard_ ? beats - lastPuffBeat_ : 0.0;
  // The rate is in beats a second, capped at 6, and eased toward with a half-second time constant.
  const double rate = gap > 0 ? std::min(gap / t, 6.0) : 0.0;
  steam_.beatRate += (rate - steam_.beatRate) * (1 - std::exp(-2 * t));
  // The puff phase moves on by the beats passed, at most 6 a second, and wraps at 1024.
  steam_.puff = std::fmod(steam_.puff + (gap > 0 ? std::min(6 * t, gap) : 0.0), 1024.0);
  lastPuffBeat_ = beats;
  puffBeatHeard_ = true;
}

PixelSize LocomotiveEffect::hazeSize(PixelSize frame, std::int32_t divisor) {
  if (divisor <= 0) return {};
  const std::uint32_t n = std::uint32_t(divisor);
  // Sizes are rounded up. For example, 1920 × 1080 at divisor 4 gives 480 × 270, and a width of
  // 1366 gives 342.
  return {(frame.width + n - 1) / n, (frame.height + n - 1) / n};
}

bool LocomotiveEffect::makeHaze(PixelSize frame) {
  const PixelSize size = hazeSize(frame, hazeDivisor_);
  // Only the first smoothed picture's size is checked. All four pictures are made together and
  // cleared together on failure, so a later frame remakes them.
  if (smoothed_[0] && smoothed_[0]->description().width == size.width &&
      smoothed_[0]->description().height == size.height) {
    return true;
  }
  const TextureDescription description = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  for (std::size_t i = 0; i < 2; ++i) {
    haze_[i] = device_->createRenderTarget(description);
    smoothed_[i] = device_->createRenderTarget(description);
  }
  if (!haze_[0] || !haze_[1] || !smoothed_[0] || !smoothed_[1]) {
    logErr("%s: the haze's %ux%u pictures could not be made, so this frame is drawn in one pass; the next tries "
           "again.\n",
           kTag, size.width, size.height);
    haze_ = {};
    smoothed_ = {};
    return false;
  }
  return true;
}

bool LocomotiveEffect::hazePass(const FrameEncoder& encoder, const char* label,
                                const std::shared_ptr<Pipeline>& pipeline,
                                const std::array<std::shared_ptr<RenderTarget>, 2>& targets,
                                const std::array<std::shared_ptr<RenderTarget>, 2>* inputs,
                                const LocomotiveBlock& block) {
  if (!targets[0] || !targets[1]) return false;
  hazeDescription_.label = label;
  hazeDescription_.colorAttachments.resize(2);
  for (std::size_t i = 0; i < 2; ++i) {
    ColorAttachment& colour = hazeDescription_.colorAttachments[i];
    colour.target = targets[i].get();
    // Earlier contents are not loaded, and both targets are stored for the next pass to read.
    colour.load = LoadAction::DontCare;
    colour.store = StoreAction::Store;
  }
  hazeDescription_.reads.clear();
  // The reads list names the pictures this pass samples. The first pass has none.
  if (inputs) hazeDescription_.reads.assign({(*inputs)[0].get(), (*inputs)[1].get()});
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(hazeDescription_);
  if (!scope) return false;
  scope->setDepthState(hazeDepth_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(pipeline);
  scope->setUniforms(&block, sizeof block);
  if (inputs) {
    scope->setTexture((*inputs)[0]->readView(), 0);
    scope->setTexture((*inputs)[1]->readView(), 1);
  }
  scope->drawFullscreenTriangle();
  return true;
}

void LocomotiveEffect::encode(const FrameEncoder& encoder) {
  // This is cleared first, so every early return below leaves drawToScreen on the plain draw.
  hazeDrawn_ = {};
  if (hazeDivisor_ <= 0 || !encoder.passes || encoder.size.width == 0 || encoder.size.height == 0) return;
  if (!makeHaze(encoder.size)) return;
  const LocomotiveBlock hazeBlock = blockFor(encoder.size, hazeDivisor_);
  // The first pass draws the raw haze into haze_. The second reads haze_ and writes smoothed_.
  // Both get a block carrying the divisor.
  if (!hazePass(encoder, "the Steam Train's haze", hazePipeline_, haze_, nullptr, hazeBlock)) return;
  if (!hazePass(encoder, "the Steam Train's haze, smoothed", softHaze_, smoothed_, &haze_, hazeBlock)) return;
  hazeDrawn_ = encoder.size;
  for (const auto& picture : smoothed_) encoder.passes->keep(picture);
}

void LocomotiveEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // The haze is used only if it was drawn this frame at the same size. After a resize between
  // encode and the screen draw, the plain pipeline is used instead.
  const bool hazed = hazeDrawn_.width != 0 && hazeDrawn_ == screen.size;
  const LocomotiveBlock drawn = blockFor(screen.size, hazed ? hazeDivisor_ : 0);
  if (hazed) {
    scope.setPipeline(hazed_);
    scope.setTexture(smoothed_[0]->readView(), 0);
    scope.setTexture(smoothed_[1]->readView(), 1);
  } else {
    scope.setPipeline(plain_);
  }
  scope.setUniforms(&drawn, sizeof drawn);
  scope.drawFullscreenTriangle();
}

LocomotiveBlock LocomotiveEffect::blockFor(PixelSize size, std::int32_t divisor) const {
  return block(aspect_, eye_.frame(fixedView_), run_, hems_, steam_, divisor, size);
}

LocomotiveBlock LocomotiveEffect::block(float aspect, const LocomotiveView& view, const LocomotiveRun& run,
                                        const LocomotiveHems& hems, const LocomotiveSteam& steam,
                                        std::int32_t divisor, PixelSize size) {
  LocomotiveBlock block;
  // Aspects below 0.1 are raised to 0.1, which keeps the lens division bounded.
  const float a = std::max(aspect, 0.1f);
  // The lens keeps the picture's width: a screen narrower than 16:9 widens it.
  const float lens = a < float(kWideLens) ? view.lens * float(kWideLens) / a : view.lens;
  block.rows[0][0] = a;
  // For example, a lens of 0.3 on a 4:3 screen becomes 0.3 × 1.778 / 1.333 = 0.4.
  block.rows[0][1] = lens;
  block.rows[0][2] = float(run.metresASecond);
  setRow(block.rows[1], view.position);
  std::array<float, 3> forward = {view.aim[0] - view.position[0], view.aim[1] - view.position[1],
                                  view.aim[2] - view.position[2]};
  const float reach = length(forward);
  // A zero-length forward is left as it is.
  if (reach > 0) forward = {forward[0] / reach, forward[1] / reach, forward[2] / reach};
  std::array<float, 3> right = cross(forward, view.up);
  const float breadth = length(right);
  // When forward is parallel to up the cross product vanishes, and right falls back to +z.
  right = breadth < 0.0001f ? std::array<float, 3>{0, 0, 1}
                            : std::array<float, 3>{right[0] / breadth, right[1] / breadth, right[2] / breadth};
  setRow(block.rows[2], right);
  // Up is rebuilt from right and forward, so rows 2 to 4 are perpendicular even if view.up was
  // not.
  setRow(block.rows[3], cross(right, forward));
  setRow(block.rows[4], forward);
  block.rows[5][0] = float(run.metresGone);
  block.rows[5][1] = float(run.metresThisFrame);
  block.rows[5][2] = float(run.wheelAngle);
  block.rows[5][3] = float(run.metresThisFrame / kWheelRadius);
  // Rows 6 to 9 hold 16 slots. Slots past the hems are filled with LocomotiveHems::kRest.
  for (int k = 0; k < 16; ++k) {
    block.rows[6 + k / 4][k % 4] = k < LocomotiveHems::kHems ? hems.hems[std::size_t(k)] : LocomotiveHems::kRest;
  }
  block.rows[10][0] = float(steam.work);
  block.rows[10][1] = float(steam.puff);
  block.rows[10][2] = float(steam.beatRate);
  // Row 11 gives the divisor used, which is 0 on the plain path, and the size drawn.
  block.rows[11][0] = float(divisor);
  block.rows[11][1] = float(size.width);
  block.rows[11][2] = float(size.height);
  return block;
}

void LocomotiveEffect::statistics(std::vector<StatLine>& table) {
  addRealStat(table, "metres gone", run_.metresGone);
  addRealStat(table, "metres a second", run_.metresASecond);
  addRealStat(table, "the eye's lead", eye_.lead);
  addRealStat(table, "swung down", eye_.swing);
  addRealStat(table, "beside coach", eye_.coach);
  addRealStat(table, "the eye's place", eye_.place);
  addRealStat(table, "the eye's side", eye_.side);
  addRealStat(table, "over the top", eye_.over);
  addRealStat(table, "the engine's work", steam_.work);
  addRealStat(table, "the spectrum's mean", spectrumMean_);
  addRealStat(table, "heard level", heardLevel_);
  addRealStat(table, "music", eye_.music ? 1 : 0);
  addRealStat(table, "the wave's size", hems_.waveSize);
  addRealStat(table, "the wave's samples", spanLength_);
  const auto [smallest, largest] = std::minmax_element(hems_.hems.begin(), hems_.hems.end());
  addRealStat(table, "the hems' spread", *largest - *smallest);
  // This reports 0 when this frame's haze was drawn in one pass.
  addRealStat(table, "the haze drawn smaller by", hazeDrawn_.width != 0 ? hazeDivisor_ : 0);
}

std::unique_ptr<EffectModule> makeLocomotive() { return std::make_unique<LocomotiveEffect>(); }

}  // namespace lum
