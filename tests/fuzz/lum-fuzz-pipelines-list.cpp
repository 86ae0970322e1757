// Any pipelines list reads without a crash, and the list the program writes from it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/PipelinesList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<lum::PipelineRecipe> list = lum::readPipelineList(text);
  const std::string written = lum::pipelineListText(list);
  if (lum::pipelineListText(lum::readPipelineList(written)) != written) std::abort();
  (void)lum::pipelinesPerPlace(list);
  return 0;
}
