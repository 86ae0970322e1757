/*
 * Places the four ring-shaped sand sheets in the world and sizes them. It gives the bytes of a
 * sheet's level chain, the world z of row 0, and the world column of the first column at the
 * scene's clock. It also gives the rectangles to bake again when a sheet's window slides, when a
 * track mark lands, and on each smaller level after that. Callers take a frame's start column and
 * z origin first, then pass them to the region functions.
 */
#include "places/vol2/SandriftScene.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace lum {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Each side halves per level but never drops below 1, so level 10 of a 1024 by 512 sheet is 1 by
// 1.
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
  // There is one level per bit of the longer side, so the chain ends at 1 by 1: a 2048 side gives
  // 12 levels, numbered 0 to 11.
  return std::uint32_t(std::bit_width(std::max(sheet.width, sheet.height)));
}

std::uint64_t sandriftSheetBytes(const SandriftSheetShape& sheet) {
  std::uint64_t texels = 0;
  for (std::uint32_t level = 0; level < sandriftLevels(sheet); ++level) {
    texels += levelTexels(sheet.width, sheet.height, level);
  }
  // A 2048 by 2048 sheet with tracks holds (4^12 - 1) / 3 = 5592405 texels over its 12 levels, at
  // 20 bytes each, which is 111848100 bytes.
  return texels * (8 + 4 + (sheet.hasTracks ? 8 : 0));
}

float sandriftZOrigin(const SandriftSheetShape& sheet, const SandriftScene& scene) {
  // The rows are centred on the sheet's offset, and row 0 is snapped down to a whole cell. For the
  // last sheet at zOffset 0, -87.5 - 0.4 * 256 = -189.9 falls in cell -475, so row 0 sits at about
  // -190.
  const double first = double(scene.zOffset) + sheet.offset - double(sheet.cell) * sheet.height / 2;
  return float(double(sheet.cell) * std::floor(first / sheet.cell));
}

std::int32_t sandriftStartColumn(const SandriftSheetShape& sheet, const SandriftScene& scene) {
  // The window is centred `reach` ahead along the view's direction and slides towards smaller x at
  // travelSpeed. It starts half its width before that centre. For sheet 2 at clock 0, -21.52 -
  // 24.576 = -46.1 gives column -1921.
  const double ahead = -std::cos(double(scene.viewAngle) * kPi / 180.0) * sheet.reach;
  const double first = ahead - double(scene.travelSpeed) * scene.clock - double(sheet.cell) * sheet.width / 2;
  return std::int32_t(std::floor(first / sheet.cell));
}

SandriftRegion sandriftExposedColumns(const SandriftSheetShape& sheet, std::int32_t before, std::int32_t after) {
  SandriftRegion exposed;
  exposed.rows = sheet.height;
  const std::int64_t moved = std::int64_t(after) - before;
  // With width 2048 and before 100, an after of 97 exposes columns 97 to 99. An after of 103
  // exposes 2148 to 2150, just past the old last column 2147. A jump wider than the sheet exposes
  // the whole window.
  const auto columns = std::uint32_t(std::min<std::int64_t>(sheet.width, moved < 0 ? -moved : moved));
  exposed.columns = columns;
  exposed.firstColumn = moved < 0 ? after : std::int32_t(std::int64_t(after) + sheet.width - columns);
  return exposed;
}

bool sandriftMarkRegion(const SandriftSheetShape& sheet, std::int32_t startColumn, float zOrigin,
                        const SandriftMark& mark, SandriftRegion& region) {
  // The mark's x is taken as absolute columns and its z relative to zOrigin. Both are clamped
  // inclusively to the window, and `region` is left untouched when the function returns false.
  const auto cellOf = [&](float world) { return std::int64_t(std::floor(world / sheet.cell)); };
  const std::int64_t firstColumn = std::max<std::int64_t>(cellOf(mark.x0), startColumn);
  const std::int64_t firstRow = std::max<std::int64_t>(cellOf(mark.z0 - zOrigin), 0);
  const std::int64_t lastColumn = std::min<std::int64_t>(cellOf(mark.x1), std::int64_t(startColumn) + sheet.width - 1);
  const std::int64_t lastRow = std::min<std::int64_t>(cellOf(mark.z1 - zOrigin), std::int64_t(sheet.height) - 1);
  if (lastColumn < firstColumn || lastRow < firstRow) return false;
  region = {std::int32_t(firstColumn), std::uint32_t(lastColumn - firstColumn + 1), std::int32_t(firstRow),
            std::uint32_t(lastRow - firstRow + 1)};
  return true;
}

std::size_t sandriftLevelRegions(const SandriftSheetShape& sheet, const SandriftRegion& region,
                                 std::array<SandriftRegion, 16>& levels) {
  std::int64_t first = region.firstColumn, last = first + std::int64_t(region.columns) - 1;
  std::int64_t top = region.firstRow, bottom = top + std::int64_t(region.rows) - 1;
  std::size_t written = 0;
  for (std::uint32_t level = 1; level < sandriftLevels(sheet) && written < levels.size(); ++level) {
    const std::int64_t rowsHere = sheet.height >> level;
    // Bounds are inclusive and halved by an arithmetic shift, so negative columns round down.
    // Columns 5..9 and rows 3..6 become 2..4 and 1..3. A level with no rows (512 >> 10) clamps
    // bottom to row 0.
    bottom = std::min(rowsHere == 0 ? 0 : rowsHere - 1, bottom >> 1);
    top = std::max<std::int64_t>(top, 0) >> 1;
    if (bottom < top) break;
    first >>= 1;
    last >>= 1;
    levels[written++] = {std::int32_t(first), std::uint32_t(last - first + 1), std::int32_t(top),
                         std::uint32_t(bottom - top + 1)};
  }
  return written;
}

}  // namespace lum
