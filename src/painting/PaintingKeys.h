#pragma once
// The keys a painting's kept pictures carry, and the sizes it traces at: the seeds of its lamp groups, its shader
// key from the build's key file, and the traced width a user may ask for.
#include <cstdint>
#include <string>
#include <string_view>

#include "rays/KeptHash.h"

namespace lum {

// The program's byte hash (the kept pictures' hash).
inline std::uint64_t byteHash(std::string_view bytes) { return keptHash(bytes); }

// The seed lamp group g traces with.
std::uint32_t lampGroupSeed(std::int32_t group);
// The hash of the seeds of `count` lamp groups.
std::uint64_t seedsHash(std::int32_t count);

// The painting's line in "painting_shaders.txt", else the byte hash of the library the build writes beside it;
// 0 when neither is there.
std::uint64_t paintingShaderKey(const std::string& resourcesFolder, const std::string& name);

// The width LUM_PAINTING_TRACED_WIDTH names (digits only, 16 to 7680), or 0.
std::uint32_t tracedWidthOf(const char* text);
// Whether a traced width allows keeping: the default width always, another only with a kept folder.
bool tracedWidthAllowsKeeping(const char* tracedWidth, const char* keptFolder);

struct TracedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t divisor = 1;
};
// 1920 by 1200, or a width of `tracedWidth` by 16:10.
TracedSize tracedSize(const char* tracedWidth);

// A lamp group shows once its first sweep ends, so that sweep is traced whole, on slow graphics on a smaller
// film, and the later sweeps refine the picture at the traced size within the path budget. The first sweep's film
// holds at most this many times the budget where a divisor of 4 allows.
constexpr std::uint32_t kFirstSweepBudgets = 4;
// The divisor a lamp group's first sweep is traced at: the smallest of 1 to 4 whose film of the traced size
// divided by it holds at most kFirstSweepBudgets times the path budget, else 4.
std::int32_t firstSweepDivisor(std::uint32_t width, std::uint32_t height, std::uint32_t pixelBudget);

// The library file the shader key falls back on.
constexpr const char* kShaderLibraryFile = "shaders.bin";

}  // namespace lum
