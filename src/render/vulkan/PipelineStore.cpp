/*
 * Records recipes under the current asking place, deduplicated by place key, and hands builds to
 * made_ so that each key is built once while held.
 */
#include "render/vulkan/PipelineStore.h"

#include <exception>

namespace lum::vulkan::detail {

void PipelineStore::setAskingPlace(std::string place) {
  std::lock_guard lock(askedMutex_);
  askingPlace_ = std::move(place);
}

std::vector<PipelineRecipe> PipelineStore::asked() const {
  std::lock_guard lock(askedMutex_);
  return asked_;
}

void PipelineStore::recordAsked(PipelineRecipe recipe) {
  std::lock_guard lock(askedMutex_);
  recipe.place = askingPlace_;
  if (askedKeys_.insert(placeKeyOf(recipe)).second) asked_.push_back(std::move(recipe));
}

// The build's exception is caught inside, so made_ sees a null pipeline, and is rethrown only
// after made_.get has returned.
std::shared_ptr<Pipeline> PipelineStore::makeOnce(const std::string& key, const Build& build) {
  std::exception_ptr thrown;
  std::shared_ptr<Pipeline> pipeline = made_.get(key, [&]() -> std::shared_ptr<Pipeline> {
    try {
      return build();
    } catch (...) {
      thrown = std::current_exception();
      return nullptr;
    }
  });
  if (thrown) std::rethrow_exception(thrown);
  return pipeline;
}

}  // namespace lum::vulkan::detail
