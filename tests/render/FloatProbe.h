#pragma once
// A fragment function drawn once over a picture of four floats a texel and read back, for tests that set a
// shader's rules against the processor's pixel by pixel.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lum {

class PassScope;
class RenderDevice;

namespace testing {

// The picture as floats, four a texel, top row first; `uniforms` and whatever `bind` sets go to the pass. Empty,
// and a failure, when it cannot be drawn or read.
std::vector<float> drawFloats(RenderDevice& device, const char* fragment, std::uint32_t width, std::uint32_t height,
                              const void* uniforms, std::size_t bytes,
                              const std::function<void(PassScope&)>& bind = {});

}  // namespace testing
}  // namespace lum
