/*
 * Runs the Fortress Fromage effect on the render device. create builds the pipelines, rasterizes
 * each cheese's label and shouted words into textures, and starts a FortressShow with seeds from
 * the launch. hear advances the show each frame, refreshes the cloth block when the banner moved,
 * and keeps the two scenery pictures at the screen size. encode bakes those pictures once per
 * size. drawToScreen composites them, then layers the banner, lobs, word bursts, rack, balls and
 * smoke from the show's block.
 */
#include "places/vol3/cheese/FortressEffect.h"

#include <algorithm>
#include <cstdlib>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

// Each tag draws a separate seed from the launch, so the cheese, the targets, the lobs and the
// words vary independently.
constexpr std::uint32_t kCheeseTag = 0x43484548;  // "CHEH"
constexpr std::uint32_t kTargetTag = 0x43484545, kLobTag = 0x43484546, kWordTag = 0x43484547;
constexpr double kLabelPoints = 200, kWordPoints = 160;
constexpr const char* kWordFace = "ChalkboardSE-Bold";
// Up to five words per cheese, in cheese order; nullptr fills a short row and is skipped.
constexpr std::array<std::array<const char*, 5>, kFortressCheeses> kWords = {{
    {"HE!", "AUTSCH!", "HÖR AUF!", "LASS DAS!", "HOPPLA!"},
    {"OI!", "OY!", "BLIMEY!", "STOP THAT!", nullptr},
    {"HÉ!", "OH LÀ LÀ!", "ARRÊTEZ!", "ÇA SUFFIT!", nullptr},
    {"I SAY!", "HOW DARE YOU!", "STEADY ON!", nullptr, nullptr},
    {"¡OYE!", "¡AY!", "¡BASTA!", "¡QUIETO!", "¡PARA YA!"},
    {"¡ÓRALE!", "¡HÍJOLE!", "¡NO MANCHES!", "¡AGUAS!", "¡YA ESTUVO!"},
    {"GUYS?", "GUYS, WHERE ARE YOU?", "I'M HERE!", "RIGHT HERE!", "HERE I AM!"},
}};
// Each style is two colours of three floats, sent as the burst block's first and second rows.
constexpr std::array<std::array<float, 6>, 5> kStyles = {{{1, 0.92f, 0.2f, 0.85f, 0.1f, 0.12f},
                                                         {1, 1, 1, 0.1f, 0.35f, 0.85f},
                                                         {0.15f, 0.12f, 0.1f, 1, 0.82f, 0.1f},
                                                         {1, 0.95f, 0.85f, 0.1f, 0.6f, 0.25f},
                                                         {1, 0.9f, 0.3f, 0.55f, 0.15f, 0.65f}}};
// 690 is the 5 x 23 cells between the banner's 6 x 24 points times 6 vertices; each instanced draw
// below uses 6 vertices per instance.
constexpr std::uint32_t kBannerVertices = 690, kLobInstances = 3564, kRackInstances = 11, kBalls = 8;
constexpr std::uint32_t kSmokeInstances = 2080;

}  // namespace

// A given value wins over fixed seeds: "9" clamps to 6, "-3" to 0, and text with no leading number
// parses as 0.
std::uint32_t chooseFortressCheese(const char* chosen, bool fixed, std::uint32_t seed) {
  if (chosen != nullptr) {
    const long value = std::strtol(chosen, nullptr, 10);
    return std::uint32_t(std::clamp(value, 0L, long(kFortressCheeses - 1)));
  }
  return fixed ? 0 : seed % kFortressCheeses;
}

FortressEffect::FortressEffect() = default;
FortressEffect::~FortressEffect() = default;

bool FortressEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (device_ == nullptr) return false;
  text_ = context.text;
  if (!makePipelines()) return false;
  // Read once per process; only the exact value "1" fixes the seeds.
  static const bool fixed = [] {
    const char* value = std::getenv("LUM_FIXED_SEEDS");
    return value != nullptr && std::string_view(value) == "1";
  }();
  const std::uint32_t cheese =
      chooseFortressCheese(std::getenv("LUM_FORTRESS_CHEESE"), fixed, seedFor(context.launch, kCheeseTag));
  // Labels and words are made before the show, which needs their counts; with no rasterizer every
  // count is 0.
  setLabelsAndWords();
  show_.emplace(cheese, seedFor(context.launch, kTargetTag), seedFor(context.launch, kLobTag),
                seedFor(context.launch, kWordTag));
  std::array<std::uint32_t, kFortressCheeses> counts{};
  // Counts are the textures actually made, fewer than the list when some fail.
  for (std::uint32_t c = 0; c < kFortressCheeses; ++c) counts[c] = std::uint32_t(words_[c].size());
  show_->setWordCounts(counts);
  return true;
}

bool FortressEffect::makePipelines() {
  Pipelines& p = pipelines_;
  const auto make = [this](const char* vertex, const char* fragment, bool blend) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, false, blend, false, false, 1);
  };
  // Only the full-screen fortress pipeline and the bake, ball and smoke ones are required; banner,
  // lob, burst and rack may fail, and their draws are then skipped.
  p.fortress = make("fullscreenVertex", "fortressFragment", false);
  if (!p.fortress) {
    logErr("%s: could not build the fortress's pipeline.\n", kTag);
    return false;
  }
  const std::array<PixelFormat, 2> two = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
  // Two RGBA16Float outputs, one per scenery picture.
  p.bake = device_->createMultiTargetPipeline("fullscreenVertex", "fortressBakeFragment", two);
  p.ball = make("fortressBallVertex", "fortressBallFragment", false);
  p.smoke = make("fortressSmokeVertex", "fortressSmokeFragment", true);
  if (!p.bake || !p.ball || !p.smoke) {
    logErr("%s: could not build the fortress's pipelines.\n", kTag);
    return false;
  }
  p.banner = make("fortressBannerVertex", "fortressBannerFragment", false);
  p.lob = make("fortressLobVertex", "fortressLobFragment", false);
  p.burst = make("fortressBurstVertex", "fortressBurstFragment", true);
  p.rack = make("fortressRackVertex", "fortressBallFragment", false);
  return true;
}

FortressEffect::Word FortressEffect::setWords(const char* words, double points, const char* face) {
  const TextPicture picture = text_->rasterize(words, points, face);
  // An empty picture or a failed texture gives a Word with no texture and the default aspect of 4.
  if (picture.empty()) return {};
  Word word;
  // One byte of coverage per pixel, so a row is width bytes.
  word.texture = device_->createTexture(describePicture(picture.width, picture.height, PixelFormat::R8Unorm),
                                        picture.coverage.data(), picture.width);
  word.aspect = float(picture.width) / float(picture.height);
  return word.texture ? word : Word{};
}

void FortressEffect::setLabelsAndWords() {
  if (text_ == nullptr) return;
  for (std::uint32_t c = 0; c < kFortressCheeses; ++c) {
    labels_[c] = setWords(std::string(fortressCheese(c).label).c_str(), kLabelPoints, nullptr);
    // A missing label keeps aspect 4, so the cloth block still gets a ratio.
    if (!labels_[c].texture) labels_[c].aspect = 4;
    for (const char* words : kWords[c]) {
      if (words == nullptr) continue;
      Word word = setWords(words, kWordPoints, kWordFace);
      if (word.texture) words_[c].push_back(std::move(word));
    }
  }
}

void FortressEffect::hear(const Hearing& hearing) {
  if (!show_) return;
  // baked_ tells the show whether the scenery exists; the show loads, fires and lobs only once it
  // does.
  show_->step({hearing.dt, hearing.paused, hearing.beats, hearing.width, hearing.height, baked_});
  // The cloth is refilled only on frames where the banner stepped, so a pause leaves it as it was.
  if (show_->bannerMoved()) {
    show_->banner().fill(cloth_, show_->block().head[0], labels_[show_->cheese()].aspect);
  }
  // Runs after the step, so on the first frame or after a resize the show still sees the scenery
  // as unbaked.
  ensureScenery(hearing);
}

void FortressEffect::ensureScenery(const Hearing& hearing) {
  for (std::shared_ptr<RenderTarget>& picture : scenery_) {
    if (picture && picture->description().width == hearing.width && picture->description().height == hearing.height) {
      continue;
    }
    picture = device_->createRenderTarget(describePicture(hearing.width, hearing.height, PixelFormat::RGBA16Float));
    // A new picture has no bake yet, so the next encode bakes again.
    baked_ = false;
  }
}

void FortressEffect::encode(const FrameEncoder& encoder) {
  if (encoder.passes == nullptr || !scenery_[0] || !scenery_[1]) return;
  FramePasses& passes = *encoder.passes;
  // Later frames skip the bake; baked_ turns true only when the pass opened, so a pass that fails
  // to open is tried again next frame.
  if (!baked_) {
    PassDescription description;
    description.label = "Cheese's bake";
    for (const std::shared_ptr<RenderTarget>& picture : scenery_) {
      // DontCare load, because the full-screen triangle writes every pixel.
      description.colorAttachments.push_back({picture.get(), LoadAction::DontCare, StoreAction::Store, {}});
    }
    if (std::unique_ptr<PassScope> scope = passes.renderPass(description)) {
      scope->setPipeline(pipelines_.bake);
      scope->setCullMode(EncodeScope::CullMode::None);
      scope->setUniforms(&show_->block(), sizeof(FortressBlock));
      scope->drawFullscreenTriangle();
      baked_ = true;
    }
  }
  passes.keep(scenery_[0]);
  passes.keep(scenery_[1]);
}

void FortressEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing is drawn until the scenery is baked.
  if (screen.scope == nullptr || !pipelines_.fortress || !baked_ || !scenery_[0] || !scenery_[1] || !show_) return;
  EncodeScope& scope = *screen.scope;
  const FortressBlock& block = show_->block();
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(pipelines_.fortress);
  scope.setUniforms(&block, sizeof block);
  scope.setTexture(scenery_[0]->readView(), 0);
  scope.setTexture(scenery_[1]->readView(), 1);
  scope.drawFullscreenTriangle();
  const Word& label = labels_[show_->cheese()];
  // The banner waits for its first step; before that, the cloth block holds no points.
  if (pipelines_.banner && label.texture && show_->banner().stepped()) {
    scope.setPipeline(pipelines_.banner);
    scope.setUniforms(&cloth_, sizeof cloth_);
    scope.setTexture(label.texture->readView(), 0);
    scope.drawTriangles(kBannerVertices, 0);
  }
  const auto instanced = [&](const std::shared_ptr<Pipeline>& pipeline, std::uint32_t instances, bool scenery) {
    if (!pipeline) return;
    scope.setPipeline(pipeline);
    scope.setUniforms(&block, sizeof block);
    if (scenery) scope.setTexture(scenery_[1]->readView(), 1);
    scope.drawTrianglesInstanced(6, 0, instances, 0);
  };
  // Order matters: the lobs first, then the bursts, rack and balls, and the blended smoke last
  // over everything.
  instanced(pipelines_.lob, kLobInstances, false);
  drawBursts(scope);
  instanced(pipelines_.rack, kRackInstances, true);
  instanced(pipelines_.ball, kBalls, true);
  instanced(pipelines_.smoke, kSmokeInstances, false);
}

void FortressEffect::drawBursts(EncodeScope& scope) {
  if (!pipelines_.burst) return;
  for (const FortressWordSlot& slot : show_->words().slots()) {
    const double age = show_->time() - slot.shown;
    const std::vector<Word>& list = words_[slot.cheese % kFortressCheeses];
    // A slot with a negative word is empty; words older than kFortressWordShown are skipped, as
    // are cheeses with no words.
    if (slot.word < 0 || age > kFortressWordShown || list.empty()) continue;
    // Modulo keeps any index within the list that was actually rasterized.
    const Word& word = list[std::size_t(slot.word) % list.size()];
    const std::array<float, 6>& style = kStyles[slot.style % kStyles.size()];
    const FortressBurstBlock burst{{slot.offset[0], slot.offset[1], 0.13f, slot.tilt},
                                   {style[0], style[1], style[2], word.aspect},
                                   {style[3], style[4], style[5], float(age)},
                                   {show_->block().head[0], 0, 0, 0}};
    scope.setPipeline(pipelines_.burst);
    scope.setUniforms(&burst, sizeof burst);
    scope.setTexture(word.texture->readView(), 0);
    scope.drawTriangles(6, 0);
  }
}

std::unique_ptr<EffectModule> makeCheese() { return std::make_unique<FortressEffect>(); }

}  // namespace lum
