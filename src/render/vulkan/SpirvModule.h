#pragma once
// A compiled shader as the device keeps it after reading: the module's words and what reflection found in it
// (capabilities, built-in values, entry points and one record a resource variable). The reader validates the
// container only; everything else is read from a fixed subset of instructions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lum::vulkan {

enum class ShaderStage : std::uint8_t {
  Vertex = 0,
  Fragment = 1,
  Compute = 2,
  TessellationControl = 3,
  PostTessellationVertex = 4,
  Other = 5,
};

enum class ResourceKind : std::uint8_t {
  StorageBuffer = 0,
  UniformBuffer = 1,
  Texture = 2,
  WritableTexture = 3,
  Sampler = 4,
  TextureAndSampler = 5,
  TargetInPlace = 6,
  PushConstants = 7,
  RayScene = 8,
  Unbound = 9,
};

struct SpirvEntry {
  std::string name;
  ShaderStage stage = ShaderStage::Other;
};

struct SpirvBinding {
  std::string name;
  std::uint32_t set = 0;
  std::uint32_t binding = 0;
  bool hasBinding = false;
  ResourceKind kind = ResourceKind::Unbound;
  bool written = false;
  std::uint32_t count = 1;      // elements; 0 for a runtime array, 0xFFFFFFFF when the product does not fit
  std::uint32_t dim = 0;        // the image's Dim (1 is 2D, 6 is SubpassData); 0 when not an image
  bool arrayed = false;
  bool multisampled = false;
  bool depth = false;
  bool floats = false;          // the image's sampled type is a float
  std::uint8_t indexing = 0;    // 0 by constants only, 1 by a varying index, 2 non-uniformly
  bool compared = false;        // sampled with a depth comparison somewhere
  std::vector<std::uint32_t> samplers;  // bindings of the samplers it is joined with, ascending
  std::uint32_t inputAttachmentIndex = 0;
  bool hasInputAttachmentIndex = false;
};

// SPIR-V's BuiltIn numbers the program asks about.
inline constexpr std::uint32_t kBuiltInPointSize = 1;

struct SpirvModule {
  std::vector<std::uint32_t> words;  // host byte order
  std::uint32_t version = 0;
  std::vector<std::uint32_t> capabilities;  // in the order met, repeats kept
  std::vector<std::uint32_t> builtIns;      // sorted, each once
  std::vector<SpirvEntry> entries;
  std::vector<SpirvBinding> bindings;

  const SpirvEntry* findEntry(std::string_view name) const;
  bool usesBuiltIn(std::uint32_t value) const;
};

namespace detail {

// The module, or nothing with `why` replaced by one sentence saying why the bytes are not one.
std::optional<SpirvModule> readSpirv(std::span<const std::byte> bytes, std::string& why);

std::string_view resourceKindName(ResourceKind kind);
std::string_view stageName(ShaderStage stage);

}  // namespace detail
}  // namespace lum::vulkan
