/*
 * Ties the main loop to one PictureScale and one ScaleMemory. follow comes first on a pass: when
 * the open generation, size or rate changed, it stores the old place's settled level and
 * configures the chooser from what is remembered for the new one. observe then feeds the chooser
 * the GPU time and the time since the last feed, and answers a log line when the level moves.
 */
#include "app/ScaleKeeper.h"

#include <algorithm>
#include <cstdio>

namespace lum::win {
namespace {

// 95% of one picture at 60 Hz, about 15.8 ms.
constexpr double kStartBudgetMs = 0.95 * 1000.0 / 60.0;
constexpr double kStartHold = 5;
constexpr std::uint8_t kNothingPending = 0;
constexpr std::uint8_t kBakingWithPicture = 2;

}  // namespace

bool bakeLetsTimeCount(bool hasEffect, std::uint8_t bakeState, std::uint8_t bakeFlag) {
  if (!hasEffect) return true;
  // Example: state 2 with flag 0 answers false, and state 1 always does; without an effect, any
  // state answers true.
  return bakeState == kNothingPending || (bakeState == kBakingWithPicture && bakeFlag != 0);
}

ScaleKeeper::ScaleKeeper() {
  chooser_.reset(PictureScale::levels(), kStartBudgetMs, 5);
  chooser_.hold = std::max(kStartHold, chooser_.hold);
}

std::optional<std::string> ScaleKeeper::follow(const ScalePass& pass) {
  // The generation is compared too, so reopening the same place at the same size still
  // reconfigures the chooser.
  const bool same = hasPass_ && pass.openGeneration == generation_ && pass.size == size_ && pass.hz == hz_;
  if (same) return std::nullopt;
  // A zero width or height stores nothing, so a pass without a real size leaves no memory.
  if (hasPass_ && size_.width != 0 && size_.height != 0) {
    rememberScale(memory_, slug_, size_.width, size_.height, {chooser_.level, chooser_.leftWhole});
  }
  hasPass_ = true;
  generation_ = pass.openGeneration;
  slug_.assign(pass.slug);
  size_ = pass.size;
  hz_ = pass.hz;
  // Resetting lastFeed_ keeps the time before the change out of the first interval that observe
  // measures.
  lastFeed_ = pass.now;
  chooser_.configure(pass.pictureInterval, rememberedScale(memory_, pass.slug, pass.size.width, pass.size.height),
                     pass.drawnWhole);
  if (drawnWhole()) return std::nullopt;
  char line[300];
  std::snprintf(line, sizeof line, "picture: %s begins drawn at %s of %ux%u, where it settled before in this run",
                slug_.c_str(), label().c_str(), size_.width, size_.height);
  return line;
}

std::optional<std::string> ScaleKeeper::observe(const ScalePass& pass) {
  const double smoothedBefore = chooser_.smoothed;
  const bool changed = chooser_.observe(pass.gpuSeconds, pass.now - lastFeed_, pass.counts);
  lastFeed_ = pass.now;
  if (!changed) return std::nullopt;
  char line[400];
  if (chooser_.leftWhole) {
    std::snprintf(line, sizeof line,
                  "picture: %s drawn whole again: lowered, its graphics took no less (it spends the room it is "
                  "given), so it is left whole",
                  slug_.c_str());
  } else {
    std::snprintf(line, sizeof line, "picture: %s drawn at %s of %ux%u (its graphics took %.1f ms a picture of %.1f before)",
                  slug_.c_str(), label().c_str(), size_.width, size_.height, smoothedBefore,
                  chooser_.pictureInterval * 1000.0);
  }
  return line;
}

PictureSize ScaleKeeper::drawingSize(PictureSize screen) const { return scaledSize(screen, chooser_.current().scale); }

}  // namespace lum::win
