#pragma once
// The standard SPIR-V validator's word on a module, asked before the driver sees it. Our own reader checks only
// the container and the instructions reflection needs; a module that names an id nothing defines passes it and
// can bring a driver down inside pipeline making, so every module is validated in full first.
#include <cstdint>
#include <span>
#include <string>

namespace lum::vulkan::detail {

// True when the validator accepts the words as a Vulkan 1.3 module; else false with `why` set to its message.
bool spirvValidatorAccepts(std::span<const std::uint32_t> words, std::string& why);

}  // namespace lum::vulkan::detail
