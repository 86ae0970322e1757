#include "places/vol2/SandriftScene.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace lum {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint64_t levelTexels(std::uint32_t width, std::uint32_t height, std::uint32_t level) {
  return std::uint64_t(std::max(1u, width >> level)) * std::max(1u, height >> level);
}

}  // namespace

SandriftScene SandriftScene::from(const SandriftSettings& settings, float clock) {
  SandriftScene scene;
  scene.clock = clock;
  scene.fieldOfView = settings.fieldOfView;
  scene.viewAngle = settings.viewAngle;
  scene.zOffset = settings.zOffset;
  scene.spacing = settings.spacing;
  scene.stepLength = settings.stepLength;
  scene.travelSpeed = settings.travelSpeed;
  return scene;
}

std::uint32_t sandriftLevels(const SandriftSheetShape& sheet) {
  return std::uint32_t(std::bit_width(std::max(sheet.width, sheet.height)));
}

std::uint64_t sandriftSheetBytes(const SandriftSheetShape& sheet) {
  std::uint64_t texels = 0;
  for (std::uint32_t level = 0; level < sandriftLevels(sheet); ++level) {
    texels += levelTexels(sheet.width, sheet.height, level);
  }
  return texels * (8 + 4 + (sheet.hasTracks ? 8 : 0));
}

float sandriftZOrigin(const SandriftSheetShape& sheet, const SandriftScene& scene) {
  const double first = double(scene.zOffset) + sheet.offset - double(sheet.cell) * sheet.height / 2;
  return float(double(sheet.cell) * std::floor(first / sheet.cell));
}

std::int32_t sandriftStartColumn(const SandriftSheetShape& sheet, const SandriftScene& scene) {
  const double ahead = -std::cos(double(scene.viewAngle) * kPi / 180.0) * sheet.reach;
  const double first = ahead - double(scene.travelSpeed) * scene.clock - double(sheet.cell) * sheet.width / 2;
  return std::int32_t(std::floor(first / sheet.cell));
}

}  // namespace lum
