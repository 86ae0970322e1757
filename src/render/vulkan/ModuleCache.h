#pragma once
// The device's one door to compiled shader functions: a function asked by name is read from
// <folder>/<name>.spv once, validated and shared for the device's life. Modules the program holds in its own
// memory are registered under their names and found the same way.
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "render/vulkan/SpirvModule.h"

namespace lum::vulkan::detail {

class ModuleCache {
 public:
  explicit ModuleCache(std::string folder);

  // The module, or null with `why` set to one sentence.
  std::shared_ptr<const SpirvModule> get(std::string_view name, std::string& why);
  // Registers a module held in memory; registering the same words again under the same name is accepted.
  bool addBuiltIn(std::string_view name, std::span<const std::byte> bytes, std::string& why);
  // True when `get` would answer a module (the module is then cached).
  bool has(std::string_view name);
  // True when the name is valid and its module is cached or its file opens; reads nothing.
  bool canHave(std::string_view name);

  const std::string& folder() const { return folder_; }

 private:
  std::shared_ptr<const SpirvModule> cached(std::string_view name);

  const std::string folder_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const SpirvModule>> modules_;
};

// Shader-function names: 1 to 200 letters, digits or underscores.
bool isShaderFunctionName(std::string_view name);

// The module when the bytes are one with an entry named `name` and SPIR-V 1.6 at most; else null with `why`
// set, the label leading the sentence.
std::shared_ptr<const SpirvModule> validateModule(std::span<const std::byte> bytes, std::string_view label,
                                                  std::string_view name, std::string& why);

}  // namespace lum::vulkan::detail
