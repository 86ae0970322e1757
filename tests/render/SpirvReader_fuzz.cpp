// Any bytes handed to the SPIR-V reader give a module or one refusal sentence, never a crash; what a module
// says it holds stays inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "render/vulkan/SpirvModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const auto module = lum::vulkan::detail::readSpirv(std::as_bytes(std::span(data, size)), why);
  if (!module) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (module->entries.empty() || module->words.size() * 4 != size) std::abort();
  for (const auto& entry : module->entries) (void)module->findEntry(entry.name);
  for (const auto& binding : module->bindings) (void)lum::vulkan::detail::resourceKindName(binding.kind);
  return 0;
}
