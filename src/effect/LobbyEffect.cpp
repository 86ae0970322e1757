/*
 * Builds and draws the lobby's title card. `create` takes the device, the text service and the
 * film wall, builds four quad pipelines and sets the fixed lines in type. `hear` then keeps the
 * picture's aspect, sets the start card's words again when they change, and eases the bar's level.
 * `drawToScreen` places each piece with the LobbyQuad functions and draws each as one six-vertex
 * quad. Each line of words is a one-channel coverage texture, and its width over its height sizes
 * its quad.
 */
#include "effect/LobbyEffect.h"

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "os/TextRasterizer.h"
#include "win/VideoWall.h"

namespace lum {
namespace {

constexpr double kTypeSize = 160;
constexpr const char* kBold = "HelveticaNeue-Bold";
constexpr const char* kMedium = "HelveticaNeue-Medium";

constexpr const char* kNeeds =
    "Requires Linux with Vulkan 1.4 and a graphics card with ray tracing and 8 GB of its own memory, an NVIDIA "
    "GeForce RTX 3060, an AMD Radeon RX 6700 XT or an Intel Arc B580, or better.";
// Said in the same place and type where the graphics draw with the processor and still trace rays: there every
// place runs, so the line tells what this computer will do rather than what it lacks.
constexpr const char* kRunsOnTheProcessor =
    "This computer's graphics draw with its processor: every place runs here, and the ray-traced places trace "
    "their light on the processor, more slowly than a graphics card with ray tracing would.";
constexpr const char* kFooter1 = "Sonorelume listens to what this computer plays and draws it as it sounds.";
constexpr const char* kFooter2 = "\u00a9 The makers of Sonorelume. All rights reserved.";

bool sameCard(const win::StartCard& a, const win::StartCard& b) {
  return a.title == b.title && a.action == b.action && a.body == b.body;
}

}  // namespace

// The processor line is chosen only when both hold; graphics that draw on the processor without
// ray tracing still get the requirements line.
std::string_view lobbyNeedsWords(bool drawsOnProcessor, bool tracesRays) {
  return drawsOnProcessor && tracesRays ? kRunsOnTheProcessor : kNeeds;
}

bool LobbyEffect::create(const EffectContext& context) {
  device_ = context.device;
  text_ = context.text;
  ownVideo_ = context.ownVideo;
  if (!device_ || !text_) {
    logErr("%s: needs a render device and the text service.\n", kTag);
    return false;
  }
  // All four share the quad vertex stage and the RGBA16Float target; only the gradient is drawn
  // unblended, because its quad spans the whole picture first.
  const auto pipeline = [this](const char* fragment, bool blend) {
    return device_->createPipeline("lobbyQuadVertex", fragment, PixelFormat::RGBA16Float, false, blend, false,
                                   false, 1);
  };
  gradient_ = pipeline("lobbyGradientFragment", false);
  video_ = pipeline("lobbyVideoFragment", true);
  ink_ = pipeline("lobbyInkFragment", true);
  bar_ = pipeline("lobbyBarFragment", true);
  if (!gradient_ || !video_ || !ink_ || !bar_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  // The needs line is not checked below: when it fails, `hasNeeds` is false in every frame, and
  // the title and bar move to the layout without it.
  title_ = setInType("Sonorelume", kBold);
  needs_ = setInType(std::string(lobbyNeedsWords(context.tier.processor, device_->canTraceRays())), kBold);
  footer1_ = setInType(kFooter1, kMedium);
  footer2_ = setInType(kFooter2, kMedium);
  return title_.texture && footer1_.texture && footer2_.texture;
}

LobbyLine LobbyEffect::setInType(const std::string& words, const char* face) {
  // Empty words give an empty line, which `drawLine` skips, so an empty card action draws nothing.
  if (words.empty() || !text_ || !device_) return {};
  const TextPicture picture = text_->rasterize(words, kTypeSize, face);
  if (picture.empty()) {
    logErr("%s: could not set \"%s\" in type.\n", kTag, words.c_str());
    return {};
  }
  LobbyLine line;
  line.texture = device_->createTexture(describePicture(picture.width, picture.height, PixelFormat::R8Unorm),
                                        picture.coverage.data(), picture.width);
  if (!line.texture) return {};
  // For example, 800 by 160 pixels of coverage give an aspect of 5, so the quad is five times as
  // wide as it is high.
  line.aspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
  return line;
}

void LobbyEffect::hear(const Hearing& hearing) {
  // A non-positive aspect falls back to 1. The aspect and card are kept even while paused; only
  // the bar and the film stand still.
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  followCard();
  if (hearing.paused) return;
  // The level jumps at once to a louder gain and sinks toward a quieter one over time, as
  // `lobbyBreath` does it.
  level_ = lobbyBreath(level_, lobbyGain(hearing.wave), hearing.dt);
  if (ownVideo_) ownVideo_->advance(hearing.dt);
}

// Asks the shell's card source, and sets the card's words again only when one of its texts changed.
void LobbyEffect::followCard() {
  if (!lobbyCard(asked_)) return;
  // Textures are only made again when a text differs, so a steady card costs three string compares
  // a frame instead of three rasterisations and uploads.
  if (cardSet_ && sameCard(asked_, card_)) return;
  card_ = asked_;
  cardSet_ = true;
  cardTitle_ = setInType(card_.title, kMedium);
  cardAction_ = setInType(card_.action, kBold);
  cardBody_ = setInType(card_.body, kMedium);
}

void LobbyEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !gradient_) return;
  EncodeScope& scope = *screen.scope;
  if (screen.depthOff) scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const float a = aspect_;
  const bool hasNeeds = needs_.texture != nullptr;
  drawQuad(scope, gradient_, nullptr, lobbyBackground(a));
  const std::shared_ptr<Texture> film = ownVideo_ ? ownVideo_->currentFrame() : nullptr;
  LobbyFilmFrame filmFrame;
  if (film) {
    const TextureDescription& description = film->description();
    // The film texture's size and content rectangle decide the panel's aspect and which part of
    // the texture is shown.
    filmFrame = {description.width, description.height, description.content};
    drawQuad(scope, video_, film.get(), lobbyVideoPanel(a, filmFrame));
  }
  // Without a film frame the footers keep clear of the place a 16:9 film would take.
  if (const std::optional<LobbyFooters> footers =
          lobbyFooters(a, footer1_.aspect, footer2_.aspect, film ? &filmFrame : nullptr)) {
    // Reached only when both footers fit at half their full size or more; otherwise neither is
    // drawn.
    drawLine(scope, footer1_, footers->first);
    drawLine(scope, footer2_, footers->second);
  }
  drawLine(scope, title_, lobbyTitle(a, title_.aspect, hasNeeds));
  if (hasNeeds) drawLine(scope, needs_, lobbyNeeds(a, needs_.aspect));
  drawQuad(scope, bar_, nullptr, lobbyBar(a, level_, hasNeeds));
  // Card lines whose words were never set have aspect 0 and no texture, so `drawLine` skips them.
  const LobbyCardQuads card = lobbyCardLines(a, cardTitle_.aspect, cardBody_.aspect, cardAction_.aspect, hasNeeds);
  drawLine(scope, cardTitle_, card.title);
  drawLine(scope, cardBody_, card.body);
  drawLine(scope, cardAction_, card.action);
}

void LobbyEffect::drawLine(EncodeScope& scope, const LobbyLine& line, const LobbyQuad& quad) {
  if (line.texture) drawQuad(scope, ink_, line.texture.get(), quad);
}

void LobbyEffect::drawQuad(EncodeScope& scope, const std::shared_ptr<Pipeline>& pipeline, const Texture* texture,
                           const LobbyQuad& quad) {
  // Each quad is bound as its pipeline, an optional texture at slot 0 and the LobbyQuad as
  // uniforms; six vertices make its two triangles.
  scope.setPipeline(pipeline);
  if (texture) scope.setTexture(texture->readView(), 0);
  scope.setUniforms(&quad, sizeof quad);
  scope.drawTriangles(6, 0);
}

std::unique_ptr<EffectModule> makeLobby() { return std::make_unique<LobbyEffect>(); }

}  // namespace lum
