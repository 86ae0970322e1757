#pragma once
// The pot on the wheel as a closed, printable triangle mesh: the surface of revolution of its profile (outer
// wall, rounded lip, inner wall down to a floor), in millimetres, and that mesh as Wavefront OBJ text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "places/vol4/WheelClay.h"

namespace lum {

inline constexpr int kPotProfilePairs = 127;
inline constexpr int kPotRingVertices = 64;

// (radius, height) pairs in metres, from the outer foot over the lip down to the inner floor.
std::vector<std::pair<double, double>> potProfile(const PotRecord& pot);

struct PotMesh {
  std::vector<float> vertices;           // three a point, millimetres
  std::vector<std::uint32_t> triangles;  // three a triangle, from 0
};

PotMesh potMesh(const PotRecord& pot);

struct PotText {
  std::string text;
  std::uint32_t points = 0;
  std::uint32_t triangles = 0;
  float tall = 0;    // millimetres
  float across = 0;  // millimetres
  float wall = 0;    // millimetres
};

PotText potText(const PotRecord& pot);

// What the user is told after a copy, and the log line of it.
std::string potCopiedMessage(const PotText& text);
std::string potCopiedLogLine(const PotText& text);

}  // namespace lum
