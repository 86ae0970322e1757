#include "render/vulkan/PipelineStore.h"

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

std::shared_ptr<Pipeline> PipelineStore::makeOnce(const std::string& key, const Build& build) {
  std::promise<std::shared_ptr<Pipeline>> promise;
  {
    std::unique_lock lock(madeMutex_);
    if (auto found = made_.find(key); found != made_.end()) {
      auto pending = found->second;
      lock.unlock();
      return pending.get();
    }
    made_.emplace(key, promise.get_future().share());
  }
  auto forget = [&] {
    std::lock_guard lock(madeMutex_);
    made_.erase(key);
  };
  std::shared_ptr<Pipeline> pipeline;
  try {
    pipeline = build();
  } catch (...) {
    promise.set_value(nullptr);
    forget();
    throw;
  }
  promise.set_value(pipeline);
  if (!pipeline) forget();
  return pipeline;
}

}  // namespace lum::vulkan::detail
