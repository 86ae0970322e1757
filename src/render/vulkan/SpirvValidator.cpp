#include "render/vulkan/SpirvValidator.h"

#include <spirv-tools/libspirv.h>

#include <memory>
#include <string_view>

namespace lum::vulkan::detail {

namespace {

struct ContextDeleter {
  void operator()(spv_context context) const { spvContextDestroy(context); }
};

struct DiagnosticDeleter {
  void operator()(spv_diagnostic diagnostic) const { spvDiagnosticDestroy(diagnostic); }
};

// One context for the program's life: making one builds the validator's grammar tables.
spv_const_context validatorContext() {
  static const std::unique_ptr<spv_context_t, ContextDeleter> context(spvContextCreate(SPV_ENV_VULKAN_1_3));
  return context.get();
}

// The validator's message quotes the offending instruction on lines of its own; the log wants one line.
std::string oneLine(std::string_view message) {
  std::string line;
  for (char c : message) {
    const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (space) {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

bool spirvValidatorAccepts(std::span<const std::uint32_t> words, std::string& why) {
  spv_const_binary_t binary{words.data(), words.size()};
  spv_diagnostic raw = nullptr;
  const spv_result_t result = spvValidate(validatorContext(), &binary, &raw);
  const std::unique_ptr<spv_diagnostic_t, DiagnosticDeleter> diagnostic(raw);
  if (result == SPV_SUCCESS) return true;
  why = diagnostic && diagnostic->error ? oneLine(diagnostic->error) : "the validator gave no reason";
  return false;
}

}  // namespace lum::vulkan::detail
