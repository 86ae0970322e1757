#include "places/vol3/calderine/TavernaEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <span>
#include <string>

#include "os/LaunchNumber.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"
#include "win/ReducedImage.h"

namespace lum {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::uint32_t kPosterRows = 768;

// Whether LUM_TAV_THROW_LOG was set when the process first asked: the throws keep the answer.
bool throwLogOnce() {
  // A function-local static is set once, on the first call.
  static const bool set = std::getenv("LUM_TAV_THROW_LOG") != nullptr;
  return set;
}

}  // namespace

TavernaEffect::TavernaEffect() = default;
TavernaEffect::~TavernaEffect() = default;

bool TavernaEffect::makePipelines() {
  struct Made {
    std::shared_ptr<Pipeline>* pipeline;
    const char* vertex;
    const char* fragment;
    bool blend;
  };
  // Every pipeline renders to RGBA16Float; only the cat, donkey, urn and smoke layers blend.
  const Made made[] = {{&frame_, "fullscreenVertex", "tavernaFrameFragment", false},
                       {&bakePipeline_, "fullscreenVertex", "tavernaBakeFragment", false},
                       {&plate_, "tavernaPlateVertex", "tavernaPlateFragment", false},
                       {&catPipeline_, "tavernaCatVertex", "tavernaCatFragment", true},
                       {&donkeyPipeline_, "tavernaDonkeyVertex", "tavernaDonkeyFragment", true},
                       {&urn_, "tavernaUrnVertex", "tavernaUrnFragment", true},
                       {&smoke_, "tavernaSmokeVertex", "tavernaSmokeFragment", true}};
  bool whole = true;
  for (const Made& m : made) {
    *m.pipeline = device_->createPipeline(m.vertex, m.fragment, PixelFormat::RGBA16Float, false, m.blend, false,
                                          false, 1);
    // The loop keeps going after a failure so every pipeline is attempted; one null pipeline makes
    // the result false.
    whole = whole && *m.pipeline;
  }
  return whole;
}

bool TavernaEffect::loadPoster(AppBundle* bundle) {
  // These rows are cleared first, so a failed load leaves the poster's transform zero.
  block_.rows[91] = {};
  block_.rows[92] = {};
  poster_.reset();
  const std::string folder = bundle ? bundle->resourcesFolder() : std::string();
  if (!folder.empty()) {
    const DecodedImage picture = bundle->decodePicture(folder + "/" + kPosterName);
    // Proportion is height over width, guarded against a zero width.
    const float proportion = picture.width ? float(picture.height) / float(picture.width) : 0.0f;
    if (!picture.empty() && std::isfinite(proportion) && proportion > 0) {
      const ReducedImage reduced = reduceImage(picture.pixels, picture.width, picture.height,
                                               std::min(picture.height, kPosterRows));
      if (!reduced.empty() && !reduced.halves.empty()) {
        poster_ = device_->createTexture(
            describePicture(reduced.width, reduced.height, PixelFormat::RGBA16Float), reduced.halves.data(),
            std::size_t{reduced.width} * 8);
      }
    }
    if (poster_) {
      // The poster hangs turned by 7 degrees, as tall as its picture is against its width.
      block_.rows[91] = {0.992546141f, 0.121869348f, -2.65069294f, 1.0f};
      block_.rows[92] = {-0.121869348f / proportion, 0.992546141f / proportion, 0.5f - 1.04380739f / proportion, 0};
      return true;
    }
    // This is logged only when a resources folder exists; without one, the blank texture follows
    // silently.
    logErr("%s: the wall's poster (%s) could not be read from the app; the wall is bare.\n", kTag, kPosterName);
  }
  // A 1×1 texture of zeros keeps a texture bound to slot 0 for the bake.
  const std::uint16_t nothing[4] = {0, 0, 0, 0};
  poster_ = device_->createTexture(describePicture(1, 1, PixelFormat::RGBA16Float), nothing, 8);
  return poster_ != nullptr;
}

// The donkey's first crossing time and a forced start x, read once per opening.
void TavernaEffect::readDonkeySwitches() {
  // atof gives 0 for text it cannot read, which puts the first crossing at time 0.
  if (const char* first = std::getenv("LUM_TAV_DONKEY_FIRST")) donkeyFirst_ = std::atof(first);
  if (const char* x = std::getenv("LUM_TAV_DONKEY_X")) {
    const double start = std::atof(x);
    // A non-finite value falls back to 9.5. The switch still forces the start.
    donkeyStartX_ = std::isfinite(start) ? float(std::clamp(start, -0.5, 9.5)) : 9.5f;
    donkeyForced_ = true;
  }
}

void TavernaEffect::seedCounters() {
  const std::uint32_t launch = launchNumber();
  // Each part gets its own seed from the launch number with a distinct tag, so the parts' draws
  // differ from one another and from launch to launch.
  throws_ = TavernaThrows(seedFor(launch, 0x43414C49), throwLogOnce());  // CALI
  cat_ = TavernaCat(seedFor(launch, 0x43414C4A));                       // CALJ
  barSeed_ = seedFor(launch, 0x43414C4B);                               // CALK
  lookSeed_ = seedFor(launch, 0x43414C4C);                              // CALL
  donkey_ = TavernaDonkey(seedFor(launch, 0x43414C4D));                 // CALM
  sectionCounter_ = seedFor(launch, 0x43414C4E);                        // CALN
}

bool TavernaEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) return false;
  if (!makePipelines()) {
    logErr("%s: could not build the taverna's pipelines.\n", kTag);
    return false;
  }
  if (!loadPoster(context.bundle)) {
    logErr("%s: the texture that stands where the wall's poster is bound could not be made.\n", kTag);
    return false;
  }
  auto& rows = block_.rows;
  for (std::size_t slot = 0; slot < TavernaUniforms::kSlots; ++slot) rows[TavernaUniforms::kLanding + slot][3] = -1;
  rows[81] = {2.9f, 0.98f, 7.2f, kPi};
  rows[82] = {1.05f, 1, 0, 0};
  rows[83] = {0, 0, 0, 1};
  readDonkeySwitches();
  rows[87] = {-1.73f, 0, 4.05f, 0};
  rows[88] = {3.65f, 0.98f, 7.2f, 1};
  seedCounters();
  return true;
}

void TavernaEffect::encode(const FrameEncoder& encoder) {
  // Nothing happens until hear has made a bake target.
  if (!bake_ || !encoder.passes) return;
  FramePasses& passes = *encoder.passes;
  if (!baked_) {
    bakePass_.label = "Calderine y Urnella's bake";
    // DontCare is used because the full-screen triangle overwrites the whole target.
    bakePass_.colorAttachments.assign(1, {bake_.get(), LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 1}});
    std::unique_ptr<PassScope> scope = passes.renderPass(bakePass_);
    // If the pass cannot open, baked_ stays false and the bake is tried again next frame.
    if (!scope) return;
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setPipeline(bakePipeline_);
    scope->setUniforms(&block_, sizeof block_);
    scope->setTexture(poster_->readView(), 0);
    scope->drawFullscreenTriangle();
    scope.reset();
    baked_ = true;
  }
  // The bake target is handed to the passes every frame, whether or not it was baked this frame.
  passes.keep(bake_);
}

void TavernaEffect::drawToScreen(const ScreenDraw& screen) {
  if (!baked_ || !screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(frame_);
  scope.setUniforms(&block_, sizeof block_);
  scope.setTexture(bake_->readView(), 0);
  scope.drawFullscreenTriangle();
  // Drawn in this order, each layer lies over the ones before it, so the plates come last and sit
  // on top. Every instance is one quad of six vertices.
  const std::pair<const std::shared_ptr<Pipeline>*, std::uint32_t> sprites[] = {
      {&smoke_, 1}, {&donkeyPipeline_, 1}, {&catPipeline_, 1}, {&urn_, 2}, {&plate_, 360}};
  for (const auto& [pipeline, instances] : sprites) {
    scope.setPipeline(*pipeline);
    scope.setUniforms(&block_, sizeof block_);
    scope.drawTrianglesInstanced(6, 0, instances, 0);
  }
}

std::unique_ptr<EffectModule> makeCalderine() { return std::make_unique<TavernaEffect>(); }

}  // namespace lum
