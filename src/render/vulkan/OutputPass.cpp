// The output pass: its blocks, its tiles and its one render pass in the frame.
#include "render/vulkan/OutputPass.h"

#include <algorithm>
#include <utility>

#include "render/EncodeScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OutputPipelines.h"
#include "render/vulkan/PresenterImpl.h"
#include "render/vulkan/Recycler.h"

namespace lum::vulkan::detail {
namespace {

// The load and store codes that this file writes into colour attachments.
constexpr std::uint8_t kLoadClear = 1;
constexpr std::uint8_t kLoadDontCare = 2;
constexpr std::uint8_t kStore = 0;

// The rectangle of a tile that a shape of `fit` fills, centred, its aspect kept.
std::array<float, 4> fittedArea(PixelSize fit, const PixelRect& tile) {
  // An empty shape or tile gives a zero-size area at the tile's corner; per PresentBlock, a width
  // of 0 copies texels one to one.
  if (fit.empty() || tile.width == 0 || tile.height == 0) {
    return {static_cast<float>(tile.x), static_cast<float>(tile.y), 0.0f, 0.0f};
  }
  std::uint64_t width = tile.width;
  std::uint64_t height = tile.height;
  // Compares the aspects by cross-multiplying in 64 bits. A shape no wider than the tile keeps the
  // tile's height, otherwise the tile's width; e.g. 1920×1080 in a 1000×1000 tile gets height
  // 1080000/1920 = 562 and y offset (1000-562)/2 = 219.
  if (std::uint64_t{fit.width} * tile.height <= std::uint64_t{fit.height} * tile.width) {
    width = std::uint64_t{fit.width} * tile.height / fit.height;
  } else {
    height = std::uint64_t{fit.height} * tile.width / fit.width;
  }
  const std::uint64_t x = tile.x + (tile.width - width) / 2;
  const std::uint64_t y = tile.y + (tile.height - height) / 2;
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

const std::array<float, 12> kDisplayP3ToSrgb{
    1.22494018f,    -0.224940181f, -1.11022302e-16f, 0.0f,
    -0.0420569554f, 1.04205692f,   2.08166817e-17f,  0.0f,
    -0.0196375549f, -0.0786360428f, 1.09827363f,     0.0f,
};

void clipTiles(const std::vector<PixelRect>& tiles, PixelSize screen, std::vector<PixelRect>& clipped) {
  clipped.clear();
  for (const PixelRect& tile : tiles) {
    // The right and bottom edges are clamped to the screen, e.g. on an 800-wide screen a tile at x
    // 700 and 200 wide keeps a width of 100.
    const std::uint64_t right = std::min<std::uint64_t>(screen.width, tile.right());
    const std::uint64_t bottom = std::min<std::uint64_t>(screen.height, tile.bottom());
    // A tile that starts at or past the screen's edge, or has no area after clamping, is dropped.
    if (tile.x >= right || tile.y >= bottom) continue;
    clipped.push_back({tile.x, tile.y, static_cast<std::uint32_t>(right - tile.x),
                       static_cast<std::uint32_t>(bottom - tile.y)});
  }
}

void presentBlocks(PixelSize picture, PixelSize asked, const std::vector<PixelRect>& clipped, bool scalesUp,
                   std::vector<PresentBlock>& blocks) {
  // Stretches only when allowed and the picture is smaller than the asked size in either side,
  // e.g. 960×540 asked as 1920×1080; the fitted shape is then the asked size.
  const bool scaled = scalesUp && !picture.empty() && !asked.empty() &&
                      (picture.width < asked.width || picture.height < asked.height);
  const PixelSize fit = scaled ? asked : picture;
  PresentBlock block;
  block.toScreen = kDisplayP3ToSrgb;
  // The third word marks the stretch for the shader and for addOutputPass; the fourth, the band
  // row, is set per block below.
  block.picture = {picture.width, picture.height, scaled ? 1u : 0u, 0u};
  blocks.clear();
  if (clipped.empty()) {
    // Without tiles, a stretched picture fills the asked size from the origin; an unstretched one
    // keeps a zero area and is copied one to one.
    if (scaled) block.area = {0.0f, 0.0f, static_cast<float>(asked.width), static_cast<float>(asked.height)};
    blocks.push_back(block);
    return;
  }
  for (const PixelRect& tile : clipped) {
    block.area = fittedArea(fit, tile);
    // A stretched picture is filtered across into a band of its own for each area, one under the other.
    if (scaled) block.picture[3] = picture.height * static_cast<std::uint32_t>(blocks.size());
    blocks.push_back(block);
  }
}

namespace {

using Blocks = ReusedList<std::vector<PresentBlock>>;
using Tiles = ReusedList<std::vector<PixelRect>>;

// The stretch's first pass: each block's picture filtered across into its band of the band target, which the
// output pass then reads in place of the picture. Empty when the device refuses the band target.
std::shared_ptr<RenderTarget> addAcrossPass(Frame& frame, OutputPipelines& pipelines,
                                            const std::shared_ptr<RenderTarget>& picture,
                                            const Blocks& blocks, std::uint32_t screenWidth) {
  // Every block carries the same picture height, so the first block's gives the band height; the
  // target is the screen's width and one band tall for each block.
  const std::uint32_t bandHeight = blocks->front().picture[1];
  std::shared_ptr<RenderTarget> bands =
      pipelines.bands({screenWidth, bandHeight * static_cast<std::uint32_t>(blocks->size())});
  if (!bands) return nullptr;
  RenderPassDescription description = reusedPassDescription();
  description.label = "the output pass's stretch across";
  RenderPassDescription::ColorAttachment colour;
  colour.target = bands.get();
  // Only the areas' columns of each band are drawn and only they are read.
  colour.load = kLoadDontCare;
  colour.store = kStore;
  description.colorAttachments.push_back(colour);
  description.reads.push_back(picture.get());
  frame.addPass(std::move(description), recycledCall([pipeline = pipelines.across(), picture,
                                                      blocks](EncodeScope& scope) {
                  scope.setPipeline(pipeline);
                  scope.setTexture(picture->readView(), 0);
                  for (const PresentBlock& block : *blocks) {
                    // Each draw covers its area's columns and its own band's rows at the picture's
                    // height, so this pass filters only across.
                    scope.setViewport(block.area[0], block.picture[3], block.area[2], block.picture[1]);
                    scope.setUniforms(&block, sizeof(PresentBlock));
                    scope.drawFullscreenTriangle();
                  }
                }));
  return bands;
}

}  // namespace

void addOutputPass(Frame& frame, RenderTarget& screen, OutputPipelines& pipelines,
                   const std::shared_ptr<RenderTarget>& picture, PixelSize asked, const std::vector<PixelRect>& tiles,
                   bool scalesUp) {
  // Tiles are clipped to the screen target's own size, not to the asked size.
  const TextureDescription& screenSize = screen.description();
  Tiles clipped;
  clipTiles(tiles, {screenSize.width, screenSize.height}, *clipped);

  RenderPassDescription description = reusedPassDescription();
  description.label = "the output pass";
  RenderPassDescription::ColorAttachment colour;
  colour.target = &screen;
  // One draw over the whole screen writes every pixel, so the screen need not be cleared first.
  colour.load = picture && clipped->empty() ? kLoadDontCare : kLoadClear;
  colour.store = kStore;
  colour.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
  description.colorAttachments.push_back(colour);
  const TextureDescription* own = picture ? &picture->description() : nullptr;
  Blocks blocks;
  // With no picture no blocks are made, so the pass below only loads and stores.
  if (own) presentBlocks({own->width, own->height}, asked, *clipped, scalesUp, *blocks);
  std::shared_ptr<RenderTarget> source = picture;
  // presentBlocks sets the stretch flag the same in every block, so the first block decides
  // whether the pass across runs.
  if (!blocks->empty() && blocks->front().picture[2] != 0) {
    // When the band target is refused this is empty, and the screen is only cleared.
    source = addAcrossPass(frame, pipelines, picture, blocks, screenSize.width);
  }
  if (!source) {
    // The pass is still added with no draw, so its clear and store take place.
    frame.addPass(std::move(description), {});
    return;
  }
  description.reads.push_back(source.get());
  // The empty call's captures hold the picture and its band target for as long as the frame keeps
  // the call.
  frame.whenDone(recycledCall([picture, source] {}));
  frame.addPass(std::move(description), recycledCall([pipeline = pipelines.screen(), source, blocks = std::move(blocks),
                                                      clipped = std::move(clipped)](EncodeScope& scope) {
                  scope.setPipeline(pipeline);
                  scope.setTexture(source->readView(), 0);
                  // With tiles there is one block per clipped tile, so the index matches; without
                  // tiles the single draw keeps the pass's default viewport.
                  for (std::size_t i = 0; i < blocks->size(); ++i) {
                    if (!clipped->empty()) {
                      const PixelRect& tile = (*clipped)[i];
                      scope.setViewport(tile.x, tile.y, tile.width, tile.height);
                    }
                    scope.setUniforms(&(*blocks)[i], sizeof(PresentBlock));
                    scope.drawFullscreenTriangle();
                  }
                }));
}

void PresenterImpl::addOutputPass(Frame& frame, RenderTarget& screen, const std::shared_ptr<RenderTarget>& picture,
                                  PixelSize asked) {
  // The presenter's kept tiles and stretch setting are passed along unchanged.
  detail::addOutputPass(frame, screen, *output_, picture, asked, tiles_, scalesUp_);
}

}  // namespace lum::vulkan::detail
