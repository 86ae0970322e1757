/*
 * Glue for the marble wall place: create takes the render device, makes the fullscreen pipeline,
 * builds the run, picks the seed and resets the state; each unpaused hearing frame runs the ear,
 * steps the state and writes a log row. fillBlock packs the ear's and state's values into the
 * 64-float uniform block, clamping them and turning non-finite values into safe numbers, and
 * drawToScreen sends that block with one fullscreen triangle. The log reuses fillBlock, so logged
 * marble positions and places match the ones the shader is given.
 */
#include "places/vol7/MarbleWallEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// Column names for the tab-separated log, in the order writeLogRow prints them after the row
// start; each row ends with the band count and the bands themselves.
constexpr char kColumns[] =
    "frame\tseconds\tdt\tonset\tkick\tsection\tplaying\treleased\tcaught\tswitched\ttrapOpen"
    "\tstage0\tdoor0\tx0\ty0\twhere0\tstage1\tdoor1\tx1\ty1\twhere1"
    "\tstage2\tdoor2\tx2\ty2\twhere2\tstage3\tdoor3\tx3\ty3\twhere3\tbands";

// NaN and infinities become 0 so they never reach the shader; held() clamps after that.
float finite(double v) { return std::isfinite(v) ? float(v) : 0.0f; }
float held(double v, float lo, float hi) { return std::clamp(finite(v), lo, hi); }

}  // namespace

// A marble on the seesaw falls to the default and is drawn in front; a corkscrew marble counts as
// behind only while its depth is below 0.
float marbleWhere(const Marble& marble) {
  switch (marble.stage) {
    case kWaiting:
    case kRising: return 2;
    case kRolling:
      if (marble.kind == kTrapChute) return 3;
      return marble.kind == kCorkscrew && marble.z < 0 ? 1 : 5;
    case kHopping: return 4;
    case kInCup: return 0;
    case kQueued: return 6;
    default: return 5;
  }
}

// The log closes first, then the run's paths and the pipeline go, in reverse order of the members.
MarbleWallEffect::~MarbleWallEffect() = default;

// Fails, and leaves the run unbuilt, when there is no device or the pipeline cannot be made. With
// fixed seeds the seed is kSeedTag itself.
bool MarbleWallEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("fullscreenVertex", "marblewallFragment", PixelFormat::RGBA16Float, false,
                                      false, false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be made.\n", kTag);
    return false;
  }
  run_ = MarbleRun::build();
  seed_ = seedsFixed() ? kSeedTag : seedFor(context.launch, kSeedTag);
  state_.reset(ear_, seed_);
  return true;
}

void MarbleWallEffect::hear(const Hearing& hearing) {
  // Paused frames skip the ear, the state and the log alike.
  if (hearing.paused) return;
  // A non-finite or non-positive dt reaches both the ear and the state as 0.
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0.0;
  ear_.listen(hearing.bands, hearing.bandCount, hearing.onset, hearing.kick, hearing.section, dt);
  state_.step(ear_, run_, dt);
  writeLogRow(hearing);
}

MarbleWallBlock MarbleWallEffect::fillBlock(float width, float height) const {
  // Sizes below one pixel are raised to one so the divisions below stay finite. Floats 0, 14 and
  // 15 stay 0.
  const float w = std::max(width, 1.0f), h = std::max(height, 1.0f);
  MarbleWallBlock block{};
  block[1] = 0.03f;
  // The larger of the two ratios; at 1280 by 720 these are about 0.00259 and 0.00303, so 0.00303
  // is used.
  block[2] = std::max(3.32f / w, 2.18f / h);
  block[3] = held(ear_.playLevel, 0, 1);
  block[4] = w;
  block[5] = h;
  block[6] = held(state_.trapFlap, 0, 1.25f);
  block[7] = held(state_.seesawAngle, -0.24f, 0.24f);
  block[8] = held(state_.glow[0], 0, 1);
  block[9] = held(state_.glow[1], 0, 1);
  block[10] = finite(state_.cupWobble[0]);
  block[11] = finite(state_.cupWobble[1]);
  for (int c = 0; c < 2; ++c) {
    // A non-finite cup level is sent as a full cup rather than an empty one.
    block[12 + c] = std::isfinite(state_.cupLevel[c]) ? held(state_.cupLevel[c], 0, 1) : 1.0f;
  }
  for (int i = 0; i < MarbleWallState::kMarbles; ++i) {
    const Marble& m = state_.marbles[i];
    // Twelve floats per marble from float 16; four marbles, as the log columns list, end at float
    // 63, and each marble's floats 8 to 11 stay 0.
    float* out = &block[16 + 12 * i];
    out[0] = finite(m.x);
    out[1] = finite(m.y);
    out[2] = marbleWhere(m);
    out[3] = held(m.squash, -0.16f, 0.16f);
    const float motion = finite(m.motion);
    // The bob's size follows motion clamped to 0..1, up to 0.13, and swings with the sine of the
    // roll angle.
    const float bob = motion < 0 ? 0.0f : (motion > 1 ? 0.13f : 0.13f * motion);
    out[4] = std::sin(finite(m.roll)) * bob;
    out[5] = held(m.lean, -1, 1);
    out[6] = float(i);
    out[7] = block[3];
  }
  return block;
}

void MarbleWallEffect::writeLogRow(const Hearing& hearing) {
  // Open is tried on every row; when it returns false nothing is written.
  if (!log_.open(kTag, "LUM_MARBLEWALL_LOG", "marble wall", seed_, kColumns, "\tballs\t4")) return;
  std::FILE* file = log_.file();
  const double seconds = log_.startRow(hearing.dt);
  // The fixed size matters only to the size-dependent floats, which are not logged, so logged
  // positions do not depend on the window.
  const MarbleWallBlock block = fillBlock(1280, 720);
  std::fprintf(file, "\t%.6f\t%.9g\t%d\t%d\t%d\t%d\t%u\t%u\t%u\t%d", seconds, hearing.dt, hearing.onset,
               hearing.kick, hearing.section, ear_.playing, state_.released, state_.caught, state_.switched,
               state_.trapOpen);
  for (int i = 0; i < MarbleWallState::kMarbles; ++i) {
    const Marble& m = state_.marbles[i];
    // A door is logged only for marbles at or queued at a door; other stages log -1.
    const bool atADoor = m.stage == kWaiting || m.stage == kRising || m.stage == kQueued;
    std::fprintf(file, "\t%d\t%d\t%.6f\t%.6f\t%.0f", m.stage, atADoor ? m.door : -1, double(block[16 + 12 * i]),
                 double(block[17 + 12 * i]), double(block[18 + 12 * i]));
  }
  const std::size_t count = hearing.bands ? hearing.bandCount : 0;
  std::fprintf(file, "\t%zu", count);
  for (std::size_t i = 0; i < count; ++i) std::fprintf(file, "\t%.9g", double(hearing.bands[i]));
  log_.endRow();
}

void MarbleWallEffect::drawToScreen(const ScreenDraw& screen) {
  // Without a scope or a pipeline nothing is drawn.
  if (!screen.scope || !pipeline_) return;
  const MarbleWallBlock block = fillBlock(float(screen.size.width), float(screen.size.height));
  EncodeScope& scope = *screen.scope;
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setDepthState(screen.depthOff);
  scope.setPipeline(pipeline_);
  scope.setUniforms(block.data(), sizeof(block));
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeMarbleWall() { return std::make_unique<MarbleWallEffect>(); }

}  // namespace lum
