/*
 * Loads, validates and caches SPIR-V modules by shader function name. get checks the name and
 * answers from the map. Otherwise it reads <folder>/<name>.spv, runs validateModule and stores the
 * result. addBuiltIn runs the same validation on bytes held in memory. The mutex is taken only
 * around map lookups and inserts, so file reading and validation run unlocked.
 */
#include "render/vulkan/ModuleCache.h"

#include "os/Files.h"
#include "render/vulkan/SpirvValidator.h"

namespace lum::vulkan::detail {

namespace {

constexpr std::size_t kLongestName = 200;
// Compared with the module's version word; the refusal below names SPIR-V 1.6 as the newest
// accepted.
constexpr std::uint32_t kNewestVersion = 0x00010600;
// Far above any shader the program has; a larger file is taken as unreadable.
constexpr std::size_t kLargestModule = 256u << 20;

std::string nameRefusal(std::string_view name) {
  return "'" + std::string(name) + "' is not a shader function's name (letters, digits and _ only)";
}

std::string builtInLabel(std::string_view name) { return "the program's own shader '" + std::string(name) + "'"; }

}  // namespace

bool isShaderFunctionName(std::string_view name) {
  // Characters are tested against ASCII ranges, so "blur_3x" passes while "blur-3" or any byte
  // outside ASCII fails.
  if (name.empty() || name.size() > kLongestName) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

std::shared_ptr<const SpirvModule> validateModule(std::span<const std::byte> bytes, std::string_view label,
                                                  std::string_view name, std::string& why) {
  std::string reason;
  // The checks run in order: parse, entry point, version, validator. The first to fail writes
  // `why`.
  auto module = readSpirv(bytes, reason);
  if (!module) {
    why = std::string(label) + " cannot be used: " + reason;
    return nullptr;
  }
  if (module->findEntry(name) == nullptr) {
    why = std::string(label) + " holds no entry point named '" + std::string(name) +
          "'; it was compiled without naming the function as its entry point (glslangValidator -e NAME "
          "--source-entrypoint main), or from another function";
    return nullptr;
  }
  if (module->version > kNewestVersion) {
    why = std::string(label) +
          " is SPIR-V newer than Vulkan 1.3 accepts (1.6); compile it for -profile spirv_1_6 or lower";
    return nullptr;
  }
  if (!spirvValidatorAccepts(module->words, reason)) {
    why = std::string(label) + " cannot be used: the SPIR-V validator refuses it (" + reason + ")";
    return nullptr;
  }
  return std::make_shared<const SpirvModule>(std::move(*module));
}

ModuleCache::ModuleCache(std::string folder) : folder_(std::move(folder)) {}

std::shared_ptr<const SpirvModule> ModuleCache::cached(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto found = modules_.find(std::string(name));
  return found == modules_.end() ? nullptr : found->second;
}

std::shared_ptr<const SpirvModule> ModuleCache::get(std::string_view name, std::string& why) {
  if (!isShaderFunctionName(name)) {
    why = nameRefusal(name);
    return nullptr;
  }
  // The lock is released between this lookup and the insert below. If another thread stores the
  // name meanwhile, try_emplace keeps that module and both callers get it.
  if (auto module = cached(name)) return module;
  const std::string path = folder_ + "/" + std::string(name) + ".spv";
  if (!os::exists(path)) {
    why = "there is no compiled shader " + path +
          ", so the app's shaders and its C++ are out of step (a build problem, not this computer's).  Building "
          "again from a clean tree is the remedy";
    return nullptr;
  }
  int error = 0;
  const auto bytes = os::readAll(path, kLargestModule, &error);
  if (error != 0) {
    why = "the compiled shader " + path + " could not be read (" + os::errorText(error) +
          "); building again from a clean tree replaces it";
    return nullptr;
  }
  auto module = validateModule(bytes, path, name, why);
  if (!module) return nullptr;
  std::lock_guard lock(mutex_);
  return modules_.try_emplace(std::string(name), std::move(module)).first->second;
}

bool ModuleCache::addBuiltIn(std::string_view name, std::span<const std::byte> bytes, std::string& why) {
  if (!isShaderFunctionName(name)) {
    why = nameRefusal(name);
    return false;
  }
  auto module = validateModule(bytes, builtInLabel(name), name, why);
  if (!module) return false;
  std::lock_guard lock(mutex_);
  auto [entry, added] = modules_.try_emplace(std::string(name), module);
  // Identical words under a taken name are accepted. Different words are refused, including when a
  // module from a file is already cached under that name.
  if (added || entry->second->words == module->words) return true;
  why = builtInLabel(name) +
        " has the name of another module already in use; a built-in function's name must be its own (they begin "
        "lum)";
  return false;
}

bool ModuleCache::has(std::string_view name) {
  std::string ignored;
  // Unlike canHave, this reads and validates the file and caches the module on success.
  return get(name, ignored) != nullptr;
}

bool ModuleCache::canHave(std::string_view name) {
  if (!isShaderFunctionName(name)) return false;
  if (cached(name)) return true;
  // This checks existence only, so a file that later fails to read or validate still answers true
  // here.
  return os::exists(folder_ + "/" + std::string(name) + ".spv");
}

}  // namespace lum::vulkan::detail
