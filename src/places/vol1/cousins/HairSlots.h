#pragma once
// The cousins' words in the 2,208-byte frame block: places in bytes, written as 32-bit floats.
#include <array>
#include <cstddef>
#include <cstring>

#include "hearing/Hearing.h"

namespace lum::hairslots {

inline constexpr std::size_t kPerGuide = 120;
inline constexpr std::size_t kProbe = 124;
inline constexpr std::size_t kSolverA = 128;
inline constexpr std::size_t kSecondColour = 132;
inline constexpr std::size_t kColour = 144;
inline constexpr std::size_t kFirstPoint = 156;
inline constexpr std::size_t kHeadIndex = 160;
inline constexpr std::size_t kLampWidth = 164;
inline constexpr std::size_t kLampReady = 168;
inline constexpr std::size_t kFirstDraw = 172;
inline constexpr std::size_t kThickness = 176;
inline constexpr std::size_t kSolverB = 180;
inline constexpr std::size_t kFactor = 184;
inline constexpr std::size_t kYaw = 188;
inline constexpr std::size_t kMatrix = 192;
inline constexpr std::size_t kEye = 256;
// The pieces each hair is drawn in.
inline constexpr std::size_t kPiecesAHair = 268;
// Every this-many guide a draw takes the hair of.
inline constexpr std::size_t kGuideStride = 272;
inline constexpr std::size_t kSignAxes = 1960;
// The piece's own placing in the room, for its light; the clip matrix alone cannot give it back.
inline constexpr std::size_t kModel = 2016;

inline void put(FrameUniforms& block, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<std::byte*>(&block) + offset, &value, sizeof value);
}

template <std::size_t N>
void put(FrameUniforms& block, std::size_t offset, const std::array<float, N>& values) {
  std::memcpy(reinterpret_cast<std::byte*>(&block) + offset, values.data(), sizeof(float) * N);
}

}  // namespace lum::hairslots
