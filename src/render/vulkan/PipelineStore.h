#pragma once
// What the device keeps of the pipelines asked of it: the pipelines being made or still held by someone, one a
// recipe key, so that however many threads ask for the same pipeline while it lives it is built once; and the
// recipes asked this run under the place that asked, for the pipelines list. A pipeline nobody holds any more
// (its place closed, its last frame completed) is gone, and asking again builds it again, helped by the driver's
// caches; so a run that cycles through every place does not keep every pipeline it ever drew with. The two locks
// are never held together, nor while building.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "render/PipelineRecipe.h"
#include "render/Resources.h"
#include "render/vulkan/SharedWhileHeld.h"

namespace lum::vulkan::detail {

class PipelineStore {
 public:
  using Build = std::function<std::shared_ptr<Pipeline>()>;

  void setAskingPlace(std::string place);
  std::vector<PipelineRecipe> asked() const;
  // Records a recipe under the place asking now, once per place and identity.
  void recordAsked(PipelineRecipe recipe);

  // The pipeline of `key`: the one alive, else the one another thread is building (waited for), else built by
  // `build` now. A failed build is forgotten, so a later request builds again; a build that throws answers the
  // threads waiting on it with no pipeline, and its exception goes on to the caller that built.
  std::shared_ptr<Pipeline> makeOnce(const std::string& key, const Build& build);

 private:
  mutable std::mutex askedMutex_;
  std::string askingPlace_;
  std::vector<PipelineRecipe> asked_;
  std::unordered_set<std::string> askedKeys_;

  SharedWhileHeld<Pipeline> made_;
};

}  // namespace lum::vulkan::detail
