#pragma once
// What the device keeps of the pipelines asked of it: the pipelines made or being made, one a recipe key, so
// that however many threads ask for the same pipeline it is built once; and the recipes asked this run under
// the place that asked, for the pipelines list. The two locks are never held together, nor while building.
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/PipelineRecipe.h"
#include "render/Resources.h"

namespace lum::vulkan::detail {

class PipelineStore {
 public:
  using Build = std::function<std::shared_ptr<Pipeline>()>;

  void setAskingPlace(std::string place);
  std::vector<PipelineRecipe> asked() const;
  // Records a recipe under the place asking now, once per place and identity.
  void recordAsked(PipelineRecipe recipe);

  // The pipeline of `key`: built by `build` when no other thread has it made or in the making, else that
  // thread's answer, waited for. A failed build is forgotten, so a later request builds again.
  std::shared_ptr<Pipeline> makeOnce(const std::string& key, const Build& build);

 private:
  mutable std::mutex askedMutex_;
  std::string askingPlace_;
  std::vector<PipelineRecipe> asked_;
  std::unordered_set<std::string> askedKeys_;

  std::mutex madeMutex_;
  std::unordered_map<std::string, std::shared_future<std::shared_ptr<Pipeline>>> made_;
};

}  // namespace lum::vulkan::detail
