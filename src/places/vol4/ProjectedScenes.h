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

// Every picture here holds its top row first, while the places' picture coordinates run up from the bottom: the
// rectangle (u origin, v origin, u extent, v extent) of a whole picture starts at its bottom-left corner.
inline constexpr std::array<float, 4> kUprightPicture = {0, 1, 1, -1};

}  // namespace lum
