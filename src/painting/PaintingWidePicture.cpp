// The wider picture a painting may show (two monitors side by side): whether it exists for every bake, whether the
// window's shape shows it, and whether a window's new size wants it.
#include <cstdlib>
#include <string>
#include <vector>

#include "os/Log.h"
#include "pack/WidePaintings.h"
#include "painting/PaintingEffect.h"
#include "painting/PaintingEffectShared.h"
#include "painting/PaintingKeys.h"
#include "painting/RefusedWide.h"
#include "painting/SettleCurve.h"
#include "rays/FilmSize.h"
#include "rays/KeptKey.h"

namespace lum {

using painting_detail::isSet;
using painting_detail::kBlockBytes;

// Whether the wider picture (two monitors side by side) exists beside the program or in the picture pack for
// every bake, and whether the window's shape shows it; the traced size follows the picture shown.
void PaintingEffect::chooseWiderPicture(const EffectContext& context, const std::string& keptFolder) {
  WideState state;
  state.mode = wideMode(std::getenv("LUM_PAINTING_WIDE"));
  state.offered = win::hasWidePicture(name_) && !description_.swings;
  state.keepingSettings = isSet("LUM_PAINTING_NOT_KEPT") || isSet("LUM_PAINTING_KEPT_FOLDER") ||
                          isSet("LUM_PAINTING_KEEP") || isSet("LUM_PAINTING_FLAT_OUT") ||
                          isSet("LUM_PAINTING_TRACED_WIDTH") || isSet("LUM_PAINTING_TRACE_LIVE");
  bool looked = false;
  const int views = description_.swings || framing_.cameras.size() < 2 ? 0 : stops_;
  const std::vector<PaintingParameters> widened = wideBlocks(blocks_, groupCount_, views, description_.extraCount);
  // A painting whose wider pictures were refused earlier in this run shows its 16 by 10 picture until the next.
  if (state.mode == 0 && state.offered && !state.keepingSettings && !keptFolder.empty() &&
      !refusedWidePaintings().has(name_)) {
    const char* down = std::getenv("LUM_PAINTING_DOWN_FOLDER");
    const std::string folder = down != nullptr ? std::string(down) + "/paintings/" + name_
                                               : paintingPictures(name_, false, true).folder;
    if (!folder.empty() && !bakes_.empty()) {
      looked = true;
      const TracedSize wide = widePictureSize();
      const RaysSize size{wide.width, wide.height, 1};
      state.fitted = true;
      for (int b = 0; b < static_cast<int>(bakes_.size()) && state.fitted; ++b) {
        RaysKeptKey key = groupKey(b, wide.width, wide.height);
        key.sceneHash = keptHash(&widened[static_cast<std::size_t>(b)], kBlockBytes);
        state.fitted = RaysKeeper::headerFits(folder + "/" + sizeTag(size.width, size.height) + "/" +
                                                  keptFileName(key),
                                              key);
      }
      wideFolder_ = folder;
    }
  }
  widerExists_ = looked && state.fitted;
  widerShown_ = wideChosen(state, context.size.width, context.size.height);
  if (widerShown_) {
    const TracedSize wide = widePictureSize();
    tracedWidth_ = wide.width, tracedHeight_ = wide.height;
    if (views > 0) blocks_ = widened;
  }
  if (widerExists_ || widerShown_) {
    const char* how = state.mode == 1 ? " (LUM_PAINTING_WIDE=1)" : ", its wide bake beside it";
    logOut("%s: %s: %s, for an area %u by %u%s.\n", kTag, name_.c_str(),
           widerShown_ || !widerExists_ ? "the wide picture" : "the 16 by 10 picture", context.size.width,
           context.size.height, how);
  }
}

bool PaintingEffect::wantsWiderPicture(std::uint32_t width, std::uint32_t height) {
  return widerPictureWanted(widerExists_, widerShown_, wideRefusedSince_, width, height);
}

}  // namespace lum
