/*
 * Turns a group's tile map, four floats a tile, into pixel-weighted grain and brightness, combines
 * the groups' maps into one picture's grain, and writes the periodic line. `GrainLine::frame` runs
 * over many frames: after 10 steady seconds it measures one group a frame by making its shown maps
 * and reading back the tile map, waits while a read-back is pending, and once the last group is
 * done logs the fewest rays a pixel and the grain percent, then waits again.
 */
#include "painting/GrainLine.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>

#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {

namespace {

// Sums over the counted pixels turned into means; nothing measured when no pixel counted.
GrainShare perPixel(GrainShare sums, double pixels) {
  // Zero counted pixels leave the share unmeasured, so no division by zero is made.
  if (pixels <= 0) return {};
  sums.grain /= pixels;
  sums.brightness /= pixels;
  sums.measured = true;
  return sums;
}

}  // namespace

GrainShare tileMapShare(std::span<const float> tiles) {
  GrainShare share;
  double pixels = 0;
  // A trailing part of a texel with fewer than four floats is ignored.
  for (std::size_t i = 0; i + 3 < tiles.size(); i += 4) {
    const float grain = tiles[i], count = tiles[i + 2], shown = tiles[i + 3];
    // A tile with any non-finite value or no pixels adds nothing to the sums or the count.
    if (!(std::isfinite(grain) && std::isfinite(count) && std::isfinite(shown)) || count <= 0) continue;
    share.grain += static_cast<double>(grain) * count;
    // The shown level (0..1) is scaled to 0..255, so brightness is in the same levels as the
    // grain.
    share.brightness += 255.0 * static_cast<double>(shown) * count;
    pixels += count;
  }
  return perPixel(share, pixels);
}

GrainShare evenPictureShare(std::span<const std::vector<float>> groupTiles, int named) {
  const std::vector<float>* first = nullptr;
  for (const std::vector<float>& tiles : groupTiles) {
    // The first group whose map measures anything sets the tiles walked; with none, the picture is
    // unmeasured.
    if (tileMapShare(tiles).measured) {
      first = &tiles;
      break;
    }
  }
  if (first == nullptr) return {};
  // Each group's weight in the picture, and the means standing in for a map of another size.
  std::vector<double> weights;
  std::vector<GrainShare> means;
  for (std::size_t g = 0; g < groupTiles.size(); ++g) {
    // Example: named 2 with three groups gives weights 0.5, 0.5 and 1.
    weights.push_back(named > 0 && static_cast<int>(g) < named ? 1.0 / named : 1.0);
    // Maps the size of the first are read tile by tile, so their mean stays unmeasured; other maps
    // give their means.
    means.push_back(groupTiles[g].size() == first->size() ? GrainShare{} : tileMapShare(groupTiles[g]));
  }
  GrainShare share;
  double pixels = 0;
  for (std::size_t i = 0; i + 3 < first->size(); i += 4) {
    const float count = (*first)[i + 2];
    if (!std::isfinite(count) || count <= 0) continue;
    double squares = 0, shown = 0;
    for (std::size_t g = 0; g < groupTiles.size(); ++g) {
      double grain = means[g].grain, level = means[g].brightness / 255.0;
      if (!means[g].measured) {
        // A map of another size that measured nothing is skipped in every tile.
        if (groupTiles[g].size() != first->size()) continue;
        grain = groupTiles[g][i], level = groupTiles[g][i + 3];
      }
      if (!(std::isfinite(grain) && std::isfinite(level))) continue;
      // Example: two named groups each with grain 4 give sqrt(0.25·16 + 0.25·16) ≈ 2.83, not 4.
      squares += weights[g] * weights[g] * grain * grain;
      shown += weights[g] * level;
    }
    share.grain += std::sqrt(squares) * count;
    // The combined shown level is capped at 1 before scaling.
    share.brightness += 255.0 * std::min(shown, 1.0) * count;
    pixels += count;
  }
  return perPixel(share, pixels);
}

double grainPercent(const GrainShare& picture) {
  return picture.measured && picture.brightness > 0 ? 100.0 * picture.grain / picture.brightness : 0.0;
}

void GrainLine::frame(RenderDevice& device, FramePasses& passes, const GrainPasses& grain,
                      std::span<const std::unique_ptr<RaysBake>> groups, int namedGroups, float exposure,
                      std::int32_t tileSide, const std::string& painting) {
  // Only as many groups as `groups_` has slots (16) are measured.
  const std::size_t count = std::min(groups.size(), groups_.size());
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The first frame starts the 10-second clock.
  if (lastLine_ < 0) lastLine_ = now;
  if (pending_) {
    // A read-back not yet done stalls the measuring without taking a new one.
    if (!pending_->ready) return;
    std::vector<float> tiles = pixelsToFloats(pending_.get(), pending_->rect.width * pending_->rect.height, false);
    pending_.reset();
    // A map that measures nothing leaves that group's earlier map in place; the group is passed
    // over either way.
    if (tileMapShare(tiles).measured) groups_[static_cast<std::size_t>(measuring_)] = std::move(tiles);
    ++measuring_;
  }
  if (measuring_ < 0) {
    if (now - lastLine_ < kEvery || count == 0) return;
    lastLine_ = now;
    measuring_ = 0;
  }
  // A group with no film left (settled) keeps its last measure.
  while (static_cast<std::size_t>(measuring_) < count) {
    const RaysBake& bake = *groups[static_cast<std::size_t>(measuring_)];
    // Returning after a read-back starts keeps to one group a frame; a group whose maps cannot be
    // made, or whose read-back does not start, is passed over in the same frame.
    if (maps_.makeShown(device, passes, grain, bake, exposure, tileSide) && maps_.tileMap()) {
      pending_ = passes.readBack(*maps_.tileMap(), {});
      if (pending_) return;
    }
    ++measuring_;
  }
  std::uint64_t fewest = 0;
  for (std::size_t g = 0; g < count; ++g) {
    const std::uint64_t rays = groups[g]->progress.raysPerPixel;
    // The first group seeds the minimum.
    fewest = g == 0 ? rays : std::min(fewest, rays);
  }
  logOut("painting: %s: %" PRIu64 " rays a pixel, grain %.1f %%\n", painting.c_str(), fewest,
         grainPercent(evenPictureShare(std::span<const std::vector<float>>(groups_.data(), count), namedGroups)));
  // Back to waiting for the next 10 seconds.
  measuring_ = -1;
}

}  // namespace lum
