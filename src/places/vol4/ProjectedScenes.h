#pragma once
// What the places of this volume that show other places inside themselves (the mist screen's lamp, the jigsaw's
// pieces) share: the five places they show in turn, and how they read a picture.
#include <array>
#include <cstdint>
#include <string_view>

namespace lum {

inline constexpr std::array<std::string_view, 5> kProjectedScenes = {"sheep", "balloons", "skyline", "hamster",
                                                                     "orchestra"};

inline std::string_view projectedScene(std::uint64_t turn) { return kProjectedScenes[turn % kProjectedScenes.size()]; }

// The places' picture coordinates run up from the bottom, and a picture's rectangle (u origin, v origin, u extent,
// v extent) starts at its bottom-left corner. Render targets and video frames hold their top row first; the
// user's chosen pictures, as decoded, their bottom row first.
inline constexpr std::array<float, 4> kUprightPicture = {0, 1, 1, -1};
inline constexpr std::array<float, 4> kChosenPicture = {0, 0, 1, 1};

}  // namespace lum
