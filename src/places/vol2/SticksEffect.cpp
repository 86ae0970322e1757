/*
 * Runs the Passion place as an effect module. create builds three pipelines, the canvas stage and
 * a gravity-free world driven by SticksMotion. Each hear turns the hearing frame into a beat,
 * steps the motion, reads the sticks back as views and builds the drawing's uniforms and strokes.
 * encode then draws the faded last picture and the instanced strokes onto the canvas, and
 * drawToScreen shows that canvas. paused_ and the stage's shown-once flag carry from one call to
 * the next, which decides when an earlier picture may be faded in.
 */
#include "places/vol2/SticksEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The place's four letters, STIC, read as one number.
constexpr std::uint32_t kSeedTag = 0x53544943;

}  // namespace

// Releasing here also prints the measures table when verbose.
SticksEffect::~SticksEffect() { release(); }

bool SticksEffect::create(const EffectContext& context) {
  // The tunables and seed are read before the device check, so statistics reports them even if
  // create fails.
  tunables_ = readSticksTunables();
  seed_ = seedFor(context.launch, kSeedTag);
  device_ = context.device;
  if (!device_) {
    logErr("%s: sticks needs a render device.\n", kTag);
    return false;
  }
  fade_ = device_->createPipeline("fullscreenVertex", "sticksFadeFragment", PixelFormat::RGBA16Float, false, false,
                                  false, false, 1);
  show_ = device_->createPipeline("fullscreenVertex", "sticksShowFragment", PixelFormat::RGBA16Float, false, false,
                                  false, false, 1);
  stroke_ = device_->createPipeline("sticksStrokeVertex", "sticksStrokeFragment", PixelFormat::RGBA16Float, false,
                                    true, false, true, 1);
  // motion_ goes before world_ is replaced, since it was built over the previous world.
  motion_.reset();
  world_ = PhysicsWorld::create();
  // stage_.create is tried only when all three pipelines were made.
  const bool pipelines = fade_ && show_ && stroke_ && stage_.create(*device_);
  if (pipelines && world_) {
    world_->setGravity({0, 0, 0});
    motion_ = std::make_unique<SticksMotion>(*world_);
    return true;
  }
  // The message names the physics world only when the pipelines and stage were built.
  logErr("%s: the %s could not be built; sticks draws nothing.\n", kTag, pipelines ? "physics world" : "pipeline");
  return false;
}

void SticksEffect::hear(const Hearing& hearing) {
  // Without motion, because create failed, hearing changes nothing and frames_ is not counted.
  if (!motion_) return;
  // Rebuilds on the first frame and whenever the aspect moves by more than one percent.
  if (motion_->needsBuild(hearing.aspect)) motion_->build(hearing.aspect, seed_);
  // A pause or a negative dt gives zero time, which the motion treats as time standing still.
  const float t = hearing.paused ? 0.0f : float(std::max(0.0, hearing.dt));
  paused_ = hearing.paused;
  canvasReady_ = stage_.resize(*device_, hearing.width, hearing.height);
  SticksBeat beat;
  // A null band pointer gives an empty span, whatever bandCount says.
  beat.signals = sticksSignals(hearing.wave, {hearing.bands, hearing.bands ? hearing.bandCount : 0});
  beat.beats = hearing.beats;
  beat.t = t;
  beat.paused = hearing.paused;
  motion_->step(beat, tunables_);
  // Only the first count() of the kStickSlots views are filled and drawn.
  motion_->view(std::span<StickView>(views_.data(), std::size_t(motion_->count())));
  SticksFrame frame;
  frame.t = t;
  frame.paused = hearing.paused;
  // An earlier picture is used only once the stage has been shown and this frame's canvas is
  // ready.
  frame.history = stage_.shownOnce() && canvasReady_;
  frame.loudness = beat.signals.loudness;
  frame.roomWidth = motion_->roomWidth();
  frame.totalSeconds = motion_->totalSeconds();
  frame.flight = tunables_.flight;
  frame.spread = tunables_.spread;
  drawing_.build(std::span<const StickView>(views_.data(), std::size_t(motion_->count())), frame);
  ++frames_;
}

void SticksEffect::encode(const FrameEncoder& encoder) {
  // With no passes or no fade pipeline, nothing is encoded for the frame.
  if (!encoder.passes || !fade_) return;
  drawCanvas(*encoder.passes);
  if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) encoder.passes->keep(std::move(shown));
}

void SticksEffect::drawCanvas(FramePasses& passes) {
  // If the stage cannot open a pass, nothing is drawn and the canvas is not marked drawn.
  std::unique_ptr<PassScope> scope = stage_.open(passes, {}, paused_);
  if (!scope) return;
  scope->setPipeline(fade_);
  // The fade pass reads the previous picture when one exists.
  if (const RenderTarget* last = stage_.previousTarget()) scope->setTexture(last->readView(), 0);
  scope->setUniforms(&drawing_.block(), sizeof(SticksUniforms));
  scope->drawFullscreenTriangle();
  if (motion_ && motion_->count() > 0) {
    scope->setPipeline(stroke_);
    const SticksUniforms& block = drawing_.block();
    // run_ starts as a copy of the frame's block. fillRun writes up to kStrokesADraw strokes from
    // `first` into it and returns how many it wrote.
    run_ = block;
    for (std::size_t first = 0; first < drawing_.strokes().size(); first += kStrokesADraw) {
      const int length = drawing_.fillRun(run_, first);
      scope->setUniforms(&run_, sizeof run_);
      // Six vertices, two triangles, for each stroke instance in the run.
      scope->drawTrianglesInstanced(6, 0, std::uint32_t(length), 0);
    }
  }
  // Ends the pass before the canvas is marked drawn.
  scope.reset();
  stage_.markDrawn();
}

void SticksEffect::drawToScreen(const ScreenDraw& screen) {
  const std::shared_ptr<RenderTarget> canvas = stage_.target(false);
  if (show_ && screen.scope && canvas) {
    EncodeScope& scope = *screen.scope;
    scope.setPipeline(show_);
    scope.setDepthState(screen.depthOff);
    scope.setCullMode(EncodeScope::CullMode::None);
    scope.setTexture(canvas->readView(), 0);
    scope.setUniforms(&drawing_.block(), sizeof(SticksUniforms));
    scope.drawFullscreenTriangle();
  }
  // The canvas counts as shown only on an unpaused frame whose canvas was drawn.
  if (!paused_ && stage_.drawn()) stage_.setShownOnce();
}

void SticksEffect::statistics(std::vector<StatLine>& lines) {
  const SticksMotion* m = motion_.get();
  addCountStat(lines, "pushes", m ? m->pushes() : 0);
  addCountStat(lines, "governed", m ? m->governed() : 0);
  addRealStat(lines, "fastest", m ? m->fastest() : 0);
  addRealStat(lines, "kept", m ? m->kept() : 0);
  addRealStat(lines, "slide", tunables_.slide);
  addRealStat(lines, "middle", tunables_.middle);
  addRealStat(lines, "ends", tunables_.ends);
  addRealStat(lines, "begins", tunables_.begins);
  addRealStat(lines, "most", tunables_.most);
  addRealStat(lines, "flight", tunables_.flight);
  addRealStat(lines, "spread", tunables_.spread);
  addCountStat(lines, "sticks", m ? std::uint64_t(m->count()) : 0);
  // Without motion, the tops report their starting floor, 0.0001.
  addRealStat(lines, "bass_top", m ? m->tops().bass : 0.0001f);
  addRealStat(lines, "treble_top", m ? m->tops().treble : 0.0001f);
}

void SticksEffect::release() {
  // The table is printed before motion_ is dropped, because motion_ holds the measures.
  if (motion_ && verbose()) logOut("%s", sticksMeasuresTable(motion_->measures(), motion_->thrustTotals()).c_str());
  motion_.reset();
  world_.reset();
  fade_.reset();
  show_.reset();
  stroke_.reset();
}

std::unique_ptr<EffectModule> makeSticks() { return std::make_unique<SticksEffect>(); }

}  // namespace lum
