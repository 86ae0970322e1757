#pragma once
// The three uniform blocks the geese place hands its shaders, little-endian floats at fixed offsets: the goose
// block (the view header and up to 52 goose instances), the marsh block (the header, the rings on the water and
// the ten waves) and the reed block (the marsh's header and the bend of each of the 192 reeds). Each starts with
// the same 128-byte view header: eye, field of view, aspect, axes, picture size, the setting sun, and the
// world's wind, drift, gust phase and shader seeds.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

class GeeseWorld;

inline constexpr std::size_t kGooseBlockFloats = 3472 / 4;
inline constexpr std::size_t kMarshBlockFloats = 800 / 4;
inline constexpr std::size_t kReedBlockFloats = 896 / 4;
// The float of the header that says whether a reflection is being drawn.
inline constexpr std::size_t kMirrorFloat = 27;
// The float of the goose block that holds the number of instances.
inline constexpr std::size_t kGeeseCountFloat = 32;

using GooseBlock = std::array<float, kGooseBlockFloats>;
using MarshBlock = std::array<float, kMarshBlockFloats>;
using ReedBlock = std::array<float, kReedBlockFloats>;

// Fills the first 32 floats of `block` for a picture of this size (each side taken as at least 1).
void writeGeeseHeader(float* block, const GeeseWorld& world, std::uint32_t width, std::uint32_t height,
                      float ringCount);
void writeGooseBlock(GooseBlock& block, const GeeseWorld& world, std::uint32_t width, std::uint32_t height);
void writeMarshBlock(MarshBlock& block, const GeeseWorld& world, std::uint32_t width, std::uint32_t height);
void writeReedBlock(ReedBlock& block, const MarshBlock& marsh, const GeeseWorld& world);

}  // namespace lum
