/*
 * Builds the pot's printable form in three steps. potProfile traces half a cross-section as
 * (radius, height) pairs from potRadius. potMesh spins each pair into a ring of vertices, stitches
 * neighbouring rings together, and closes the outer foot and the inner floor with fans. potText
 * writes that mesh as OBJ text under a header giving its size, and the two message functions only
 * read a finished PotText.
 */
#include "places/vol4/PotText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace lum {
namespace {

// The outer loop gives 65 points, the lip 5 and the inner loop 57, which make exactly the 127
// kPotProfilePairs that potProfile reserves.
constexpr int kOuterSteps = 64;
constexpr int kLipSteps = 6;
constexpr int kInnerSteps = 56;
// The inner wall stops 14 mm above the foot, and everything below that height is the pot's solid
// base.
constexpr double kInnerFloor = 0.014;

template <class... Values>
void appendLine(std::string& text, const char* format, Values... values) {
  char line[96];
  const int length = std::snprintf(line, sizeof line, format, values...);
  // snprintf returns the length it wanted, so a line cut at 95 characters appends only what fit,
  // and an encoding error (a negative length) appends nothing.
  if (length > 0) text.append(line, std::size_t(std::min<int>(length, int(sizeof line) - 1)));
}

}  // namespace

std::vector<std::pair<double, double>> potProfile(const PotRecord& pot) {
  const double wall = pot[3];
  // The top is raised to at least one wall plus 28 mm, and the lip's centre sits half a wall below
  // it so that the round lip peaks exactly at the top. For example, a wall of 6 mm and pot[0] of
  // 20 mm give a top of 34 mm and a lipHeight of 31 mm. This also keeps lipHeight above
  // kInnerFloor, so the inner run always goes downward.
  const double top = std::max(double(pot[0]), wall + 0.028);
  const double lipHeight = top - wall / 2;
  std::vector<std::pair<double, double>> profile;
  profile.reserve(kPotProfilePairs);
  for (int i = 0; i <= kOuterSteps; ++i) {
    const double y = i * lipHeight / kOuterSteps;
    profile.emplace_back(potRadius(pot, y), y);
  }
  const double centre = potRadius(pot, lipHeight) - wall / 2;
  // The lip is a half circle one wall across, running from the outer side (angle 0) to the inner
  // side (angle pi). j runs from 1 to 5 because both ends coincide with the last outer point and
  // the first inner point.
  for (int j = 1; j < kLipSteps; ++j) {
    const double angle = std::numbers::pi * j / kLipSteps;
    profile.emplace_back(centre + wall / 2 * std::cos(angle), lipHeight + wall / 2 * std::sin(angle));
  }
  for (int k = 0; k <= kInnerSteps; ++k) {
    const double y = lipHeight - k * (lipHeight - kInnerFloor) / kInnerSteps;
    profile.emplace_back(potRadius(pot, y) - wall, y);
  }
  return profile;
}

PotMesh potMesh(const PotRecord& pot) {
  const std::vector<std::pair<double, double>> profile = potProfile(pot);
  const auto rings = std::uint32_t(profile.size());
  constexpr std::uint32_t around = kPotRingVertices;
  PotMesh mesh;
  // The 127 rings of 64 vertices plus the two centres give 8130 points.
  mesh.vertices.reserve((rings * around + 2) * 3);
  for (const auto& [radius, height] : profile) {
    for (std::uint32_t s = 0; s < around; ++s) {
      const double angle = 2 * std::numbers::pi * s / around;
      mesh.vertices.insert(mesh.vertices.end(), {float(1000 * radius * std::cos(angle)),
                                                 float(1000 * radius * std::sin(angle)), float(1000 * height)});
    }
  }
  const std::uint32_t bottom = rings * around;
  const std::uint32_t floor = bottom + 1;
  // Two centre points follow the rings: the foot's at the origin and the floor's at the inner
  // wall's lowest height.
  mesh.vertices.insert(mesh.vertices.end(), {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, float(1000 * profile.back().second)});
  mesh.triangles.reserve(((rings - 1) * around * 2 + 2 * around) * 3);
  for (std::uint32_t ring = 0; ring + 1 < rings; ++ring) {
    for (std::uint32_t s = 0; s < around; ++s) {
      // Each quad between a ring and the next splits into two triangles, and (s + 1) % around
      // joins the last segment back to the first.
      const std::uint32_t here = ring * around + s, next = ring * around + (s + 1) % around;
      mesh.triangles.insert(mesh.triangles.end(), {here, next, next + around, here, next + around, here + around});
    }
  }
  const std::uint32_t last = (rings - 1) * around;
  for (std::uint32_t s = 0; s < around; ++s) {
    // The two fans wind in opposite orders, so the foot's triangles face down and the floor's face
    // up into the pot.
    mesh.triangles.insert(mesh.triangles.end(), {bottom, (s + 1) % around, s});
  }
  for (std::uint32_t s = 0; s < around; ++s) {
    mesh.triangles.insert(mesh.triangles.end(), {floor, last + s, last + (s + 1) % around});
  }
  return mesh;
}

PotText potText(const PotRecord& pot) {
  const PotMesh mesh = potMesh(pot);
  PotText result;
  result.points = std::uint32_t(mesh.vertices.size() / 3);
  result.triangles = std::uint32_t(mesh.triangles.size() / 3);
  for (std::size_t at = 0; at < mesh.vertices.size(); at += 3) {
    result.tall = std::max(result.tall, mesh.vertices[at + 2]);
    // across is twice the largest distance of any vertex from the axis, which is the widest ring's
    // diameter.
    result.across = std::max(result.across, 2 * std::hypot(mesh.vertices[at], mesh.vertices[at + 1]));
  }
  result.wall = 1000 * pot[3];
  std::string& text = result.text;
  text.reserve(std::size_t(result.points) * 28 + std::size_t(result.triangles) * 20 + 512);
  text += "# A pot thrown by music on the Potter's Wheel.\n";
  appendLine(text, "# Millimetres; it stands on z = 0 with z up.  %.0f tall, %.0f across, its wall %.0f thick.\n",
             double(result.tall), double(result.across), double(result.wall));
  appendLine(text, "# %u points, %u triangles: one closed skin.  Save this text as pot.obj.\n", result.points,
             result.triangles);
  text += "o pot\n";
  for (std::size_t at = 0; at < mesh.vertices.size(); at += 3) {
    appendLine(text, "v %.2f %.2f %.2f\n", double(mesh.vertices[at]), double(mesh.vertices[at + 1]),
               double(mesh.vertices[at + 2]));
  }
  for (std::size_t at = 0; at < mesh.triangles.size(); at += 3) {
    // OBJ indices count from 1, while the mesh counts from 0.
    appendLine(text, "f %u %u %u\n", mesh.triangles[at] + 1, mesh.triangles[at + 1] + 1, mesh.triangles[at + 2] + 1);
  }
  return result;
}

std::string potCopiedMessage(const PotText& text) {
  char message[160];
  // Rounds to the nearest kilobyte: 1535 bytes give 1 K and 1536 give 2 K.
  const unsigned long kilobytes = (static_cast<unsigned long>(text.text.size()) + 512) / 1024;
  std::snprintf(message, sizeof message,
                "Copied %lu K: paste into a text file named pot.obj to print it (%.0f mm tall, %.0f mm wide)",
                kilobytes, double(text.tall), double(text.across));
  return message;
}

std::string potCopiedLogLine(const PotText& text) {
  return "WHEEL: the pot copied for printing: " + std::to_string(text.points) + " points, " +
         std::to_string(text.triangles) + " triangles, " + std::to_string(text.text.size()) + " bytes";
}

}  // namespace lum
