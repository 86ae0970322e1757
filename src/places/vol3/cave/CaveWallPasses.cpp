// The cave's wall: sized with the picture, drawn once from its stored pictures when they ship and match, else
// baked as a stretched preview and then refined piece by piece over a few seconds of frames.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "painting/ReadFileBytes.h"
#include "places/common/AstcFileLayout.h"
#include "places/common/StoredHdrPicture.h"
#include "places/vol3/cave/CaveEffect.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The widest wall a stored picture of 16:9 serves with a little room; wider walls are baked.
constexpr double kWidestStoredWall = 2.400711620567376;

}  // namespace

// The divisor is read from the environment only on the first call, while `divisor_` is still 0.
void CaveEffect::sizeScene(const Hearing& hearing) {
  if (divisor_ == 0) divisor_ = caveBakeDivisor(std::getenv("LUM_CAVE_BAKE_DIVISOR"));
  const std::uint32_t d = static_cast<std::uint32_t>(divisor_);
  // Example: 1920×1080 with divisor 2 gives a 960×540 wall; each side is at least one pixel.
  const std::uint32_t w = std::max(hearing.width / d, 1u), h = std::max(hearing.height / d, 1u);
  // When the wall size is unchanged, every target is kept. A failed allocation resets `walls_[0]`,
  // so this check fails and the next frame tries again.
  if (walls_[0] && walls_[0]->description().width == w && walls_[0]->description().height == h) return;
  walls_ = {makeTarget(w, h), makeTarget(w, h)};
  // The previews are an eighth of the picture on each side and are stretched up by `bakePreview`.
  const std::uint32_t pw = std::max(hearing.width / 8, 1u), ph = std::max(hearing.height / 8, 1u);
  previews_ = {makeTarget(pw, ph), makeTarget(pw, ph)};
  const std::uint32_t lw = std::max(hearing.width / fireCells_.lightDivisor, 1u),
                      lh = std::max(hearing.height / fireCells_.lightDivisor, 1u);
  fireLight_ = makeTarget(lw, lh);
  const std::uint32_t hw = std::max(hearing.width / 2, 1u), hh = std::max(hearing.height / 2, 1u);
  // New targets start blank, so the fire light, the paint clearing and the wall's readiness all
  // start over.
  fireLit_ = false;
  paints_ = {makeTarget(hw, hh), makeTarget(hw, hh)};
  paintCleared_ = false;
  wallReady_ = wallDone_ = false;
  // The piece-by-piece bake restarts over the new size, with a pixel budget that the environment
  // may set.
  bake_.start(w, h, caveBakeBudget(w, h, std::getenv("LUM_CAVE_BAKE_PIXELS")));
  if (!walls_[0] || !walls_[1]) {
    logErr("%s: could not allocate the %ux%u scene; the next frame tries again.\n", kTag, hearing.width,
           hearing.height);
    walls_[0].reset();
    return;
  }
  wallSize_ = {static_cast<float>(w), static_cast<float>(h), 0, 0};
  // Stored textures from an earlier size are dropped; they are loaded again only if the stored
  // pipeline exists and the wall is not too wide. For example, 16:9 (1.78) loads, while 5120×1440
  // (3.56) is baked.
  storedAlbedo_.reset();
  storedFire_.reset();
  storedDistance_.reset();
  if (pipelines_.stored && static_cast<double>(w) / h <= kWidestStoredWall) loadStoredWall(storedFolder_);
}

void CaveEffect::loadStoredWall(const std::string& folder) {
  // The two pictures are held in locals and moved into the members only after all three sizes
  // agree, so a partial load never leaves a half-set stored wall.
  std::shared_ptr<Texture> albedo, fire;
  CaveSize albedoSize, fireSize, distanceSize;
  if (!loadStoredPicture(folder, "cave-albedo.astc", albedo, albedoSize)) return;
  if (!loadStoredPicture(folder, "cave-fire.astc", fire, fireSize)) return;
  if (!loadStoredDistance(folder, distanceSize)) return;
  if (!caveOneWall(albedoSize, fireSize, distanceSize)) {
    logErr("%s: the stored wall's pictures, %ux%u, %ux%u and %ux%u, are not one wall; it is baked.\n", kTag,
           albedoSize.width, albedoSize.height, fireSize.width, fireSize.height, distanceSize.width,
           distanceSize.height);
    // The distance texture was already stored by `loadStoredDistance`, so it is dropped here;
    // `encodeWall` needs all three to draw from storage.
    storedDistance_.reset();
    return;
  }
  storedAlbedo_ = std::move(albedo);
  storedFire_ = std::move(fire);
}

bool CaveEffect::loadStoredPicture(const std::string& folder, const std::string& name,
                                   std::shared_ptr<Texture>& picture, CaveSize& size) {
  const std::string path = folder + "/" + name;
  const std::vector<std::uint8_t> bytes = readFileBytes(path);
  // An empty read is taken as the file not being shipped; this normal case is logged only when
  // verbose.
  if (bytes.empty()) {
    if (verbose()) logOut("%s: no stored wall at %s: it is baked.\n", kTag, path.c_str());
    return false;
  }
  // The layout is checked against the device's largest side before any texture is made from the
  // bytes.
  const std::optional<AstcLayout> layout = fourByFourAstcLayout(bytes, device_->limits().largestPictureSide);
  if (!layout) {
    logErr("%s: %s is not a 4 by 4 ASTC picture; the wall is baked.\n", kTag, path.c_str());
    return false;
  }
  size = {layout->width, layout->height};
  picture = StoredHdrPicture::makeTexture(*device_, bytes.data(), *layout, false, keepFolder_, name);
  if (!picture) {
    logErr("%s: %s could not be made a texture; the wall is baked.\n", kTag, path.c_str());
    return false;
  }
  return true;
}

bool CaveEffect::loadStoredDistance(const std::string& folder, CaveSize& size) {
  const std::string path = folder + "/cave-distance.bin";
  const CaveDistance distance = readCaveDistance(readFileBytes(path), device_->limits().largestPictureSide);
  switch (distance.outcome) {
    case CaveDistance::Outcome::missing:
    case CaveDistance::Outcome::notDistance:
      // The empty-file and malformed-file outcomes share one message, worded by outcome.
      logErr("%s: %s is %s; the wall is baked.\n", kTag, path.c_str(),
             distance.outcome == CaveDistance::Outcome::missing ? "missing" : "not the Cave's distance");
      return false;
    case CaveDistance::Outcome::notUnpacked:
      logErr("%s: %s could not be unpacked; the wall is baked.\n", kTag, path.c_str());
      return false;
    case CaveDistance::Outcome::made:
      break;
  }
  // Each row is `width` half floats, so the row pitch is width × 2 bytes.
  storedDistance_ = device_->createTexture(describePicture(distance.width, distance.height, PixelFormat::R16Float),
                                           distance.halves.data(), std::size_t{distance.width} * 2);
  if (!storedDistance_) {
    logErr("%s: %s could not be made a texture; the wall is baked.\n", kTag, path.c_str());
    return false;
  }
  size = {distance.width, distance.height};
  return true;
}

void CaveEffect::encodeWall(FramePasses& passes) {
  // Once done, only the one-time note about `LUM_CAVE_BAKE_OUT` remains; `bakeOutSaid_` keeps it
  // to a single line.
  if (wallDone_) {
    if (bakeOut_ && !bakeOutSaid_) {
      bakeOutSaid_ = true;
      logErr("%s: LUM_CAVE_BAKE_OUT asks for the wall's bake to be written out, which this computer does not do; "
             "nothing written.\n",
             kTag);
    }
    return;
  }
  // Stored textures are tried once and released whatever the result, so a failed stored draw falls
  // back to baking and is not retried.
  if (storedAlbedo_ && storedFire_ && storedDistance_) {
    const bool drawn = drawStoredWall(passes);
    storedAlbedo_.reset();
    storedFire_.reset();
    storedDistance_.reset();
    if (drawn) {
      wallReady_ = wallDone_ = true;
      return;
    }
  }
  // The preview is retried each frame until it succeeds; only then does piecewise refining begin.
  if (!wallReady_) {
    wallReady_ = bakePreview(passes);
  } else {
    bakePiece(passes);
  }
}

bool CaveEffect::drawStoredWall(FramePasses& passes) {
  const double a = storedAlbedo_->description().width, b = storedAlbedo_->description().height;
  const double w = wallSize_[0], h = wallSize_[1];
  // Refuses a wall wider than the stored picture, with a tiny tolerance, because the picture can
  // be cropped across its width but not stretched.
  if (a == 0 || b == 0 || w == 0 || h == 0 || w / h > (a / b) * 1.000001) return false;
  // Example: a 16:9 picture of 4096×2304 on a 1440×1080 wall gives r = 0.75, and the x offset 0.5
  // − 0.375 = 0.125 centres the crop.
  const double r = (w / h) / (a / b);
  // The same example gives ceil(2 × 2304 / 1080) = ceil(4.27) = 5 taps a side; the result is held
  // between 2 and 8.
  const std::uint32_t taps = std::clamp(static_cast<std::uint32_t>(std::ceil(2 * b / h - 1e-9)), 2u, 8u);
  pass_.label = "the cave's wall, from its stored picture";
  // The loads are `DontCare` because the fullscreen triangle covers every pixel of both targets.
  pass_.colorAttachments.assign(2, {nullptr, LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 0}});
  pass_.colorAttachments[0].target = walls_[0].get();
  pass_.colorAttachments[1].target = walls_[1].get();
  pass_.reads.clear();
  std::unique_ptr<PassScope> scope = passes.renderPass(pass_);
  if (!scope) return false;
  const float block[4] = {static_cast<float>(0.5 - 0.5 * r), static_cast<float>(r), static_cast<float>(taps), 0};
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(pipelines_.stored);
  scope->setUniforms(block, sizeof block);
  scope->setTexture(storedAlbedo_->readView(), 0);
  scope->setTexture(storedFire_->readView(), 1);
  scope->setTexture(storedDistance_->readView(), 2);
  scope->drawFullscreenTriangle();
  // `passes.keep` is given the textures that `encodeWall` resets as soon as this returns.
  passes.keep(storedAlbedo_);
  passes.keep(storedFire_);
  passes.keep(storedDistance_);
  if (verbose()) {
    logOut("%s: the wall, %ux%u, from its stored picture (%ux%u, %u taps a side): nothing baked.\n", kTag,
           static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(a), static_cast<unsigned>(b),
           taps);
  }
  return true;
}

bool CaveEffect::bakePreview(FramePasses& passes) {
  // Without both previews there is nothing to stretch; `encodeWall` then tries again next frame.
  if (!previews_[0] || !previews_[1]) return false;
  pass_.label = "the cave's wall, its preview baked";
  pass_.colorAttachments.assign(2, {nullptr, LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 0}});
  pass_.colorAttachments[0].target = previews_[0].get();
  pass_.colorAttachments[1].target = previews_[1].get();
  pass_.reads.clear();
  std::unique_ptr<PassScope> preview = passes.renderPass(pass_);
  if (!preview) return false;
  const float size[4] = {static_cast<float>(previews_[0]->description().width),
                         static_cast<float>(previews_[0]->description().height), 0, 0};
  preview->setCullMode(EncodeScope::CullMode::None);
  preview->setPipeline(pipelines_.bake);
  preview->setUniforms(size, sizeof size);
  preview->drawFullscreenTriangle();
  // The bake pass is ended before the stretch pass opens, because the stretch reads the previews
  // that it wrote.
  preview.reset();
  pass_.label = "the cave's wall, its preview stretched";
  pass_.colorAttachments[0].target = walls_[0].get();
  pass_.colorAttachments[1].target = walls_[1].get();
  // The stretch pass declares the previews as reads.
  pass_.reads = {previews_[0].get(), previews_[1].get()};
  std::unique_ptr<PassScope> stretch = passes.renderPass(pass_);
  if (!stretch) return false;
  stretch->setCullMode(EncodeScope::CullMode::None);
  stretch->setPipeline(pipelines_.stretch);
  stretch->setTexture(previews_[0]->readView(), 0);
  stretch->setTexture(previews_[1]->readView(), 1);
  stretch->drawFullscreenTriangle();
  return true;
}

void CaveEffect::bakePiece(FramePasses& passes) {
  const std::optional<CavePiece> piece = bake_.next();
  if (!piece) return;
  pass_.label = "the cave's wall, a piece baked";
  // The load is `Load` so that pieces baked on earlier frames survive; the scissor below limits
  // this frame's work to one piece.
  pass_.colorAttachments.assign(2, {nullptr, LoadAction::Load, StoreAction::Store, {0, 0, 0, 0}});
  pass_.colorAttachments[0].target = walls_[0].get();
  pass_.colorAttachments[1].target = walls_[1].get();
  pass_.reads.clear();
  if (std::unique_ptr<PassScope> scope = passes.renderPass(pass_)) {
    scope->setScissor({piece->x, piece->y, piece->width, piece->height});
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setPipeline(pipelines_.bake);
    // The uniforms give the whole wall's size, so each piece is baked exactly as it would be in a
    // single full pass.
    scope->setUniforms(wallSize_.data(), sizeof wallSize_);
    scope->drawFullscreenTriangle();
  }
  // Once the bake reports done, `wallDone_` stops `encodeWall` from calling this again, so the
  // summary is logged a single time.
  if (bake_.done()) {
    wallDone_ = true;
    logOut("%s: the wall, %ux%u, baked in %u frames, %llu pixels a frame.\n", kTag,
           static_cast<unsigned>(wallSize_[0]), static_cast<unsigned>(wallSize_[1]), bake_.pieces(),
           static_cast<unsigned long long>(bake_.budget()));
  }
}

}  // namespace lum
