/*
 * Builds the comparison sheet. writeSheet reads both looks of each differing place again and sizes
 * every tile to the largest picture among them. It lays out one row a place: a label strip over
 * the old look, the new look and their amplified difference, kGap apart. labelOf words each label
 * as compare prints it. labelInto blends that text into the strip only when a TextRasterizer is
 * given.
 */
#include "LookSheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "os/TextRasterizer.h"

namespace lum::looks {
namespace {

constexpr std::uint32_t kGap = 4;
constexpr std::uint32_t kLabelHeight = 18;
constexpr std::uint8_t kBackground = 24;
constexpr int kAmplified = 8;  // a difference of 32/255 shows at full brightness
constexpr double kLabelPoints = 12;
constexpr std::uint32_t kTextBorder = 24;  // the empty border the text service leaves round its ink

struct SheetRow {
  const LookDifference* difference = nullptr;
  LookPicture before;
  LookPicture after;
};

void copyInto(LookPicture& sheet, const LookPicture& tile, std::uint32_t left, std::uint32_t top) {
  for (std::uint32_t y = 0; y < tile.height; ++y) {
    std::copy_n(tile.pixel(0, y), std::size_t{tile.width} * 4, sheet.pixel(left, top + y));
  }
}

// The two looks' difference, amplified; where only one picture reaches, white.
void differenceInto(LookPicture& sheet, const SheetRow& row, std::uint32_t left, std::uint32_t top) {
  const std::uint32_t width = std::max(row.before.width, row.after.width);
  const std::uint32_t height = std::max(row.before.height, row.after.height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* out = sheet.pixel(left + x, top + y);
      const bool inBefore = x < row.before.width && y < row.before.height;
      const bool inAfter = x < row.after.width && y < row.after.height;
      // Pixels outside both pictures keep the background, and the alpha byte is never touched, so
      // it stays at the sheet's 255.
      if (inBefore != inAfter) std::fill_n(out, 3, std::uint8_t{255});
      if (!inBefore || !inAfter) continue;
      const std::uint8_t* a = row.before.pixel(x, y);
      const std::uint8_t* b = row.after.pixel(x, y);
      for (int channel = 0; channel < 3; ++channel) {
        // Each channel's difference is multiplied by 8 and capped: a step of 20 shows as 160, and
        // a step of 32 or more as 255.
        out[channel] = std::uint8_t(std::min(255, kAmplified * std::abs(int(a[channel]) - int(b[channel]))));
      }
    }
  }
}

std::string labelOf(const LookDifference& difference) {
  char line[160];
  if (difference.sizesDiffer) {
    std::snprintf(line, sizeof line, "%s: the sizes differ", difference.slug.c_str());
  } else {
    std::snprintf(line, sizeof line, "%s: %.1f %% beyond %d/255, mean %.2f", difference.slug.c_str(),
                  100 * difference.share, kNoticeableStep, difference.mean);
  }
  return line;
}

// The row's name in white on the strip above its looks, cut to the strip.
void labelInto(LookPicture& sheet, TextRasterizer& text, const std::string& label, std::uint32_t top) {
  const TextPicture set = text.rasterize(label, kLabelPoints, nullptr);
  // A picture no larger than its empty border holds no ink, and the row goes unlabelled.
  if (set.empty() || set.width <= 2 * kTextBorder || set.height <= 2 * kTextBorder) return;
  // Ink is cut to the sheet's width past the left gap, and to the strip less one pixel above and
  // below. No write then falls outside the sheet or onto the tiles.
  const std::uint32_t inkWidth = std::min(set.width - 2 * kTextBorder, sheet.width - kGap);
  const std::uint32_t inkHeight = std::min(set.height - 2 * kTextBorder, kLabelHeight - 2);
  for (std::uint32_t y = 0; y < inkHeight; ++y) {
    for (std::uint32_t x = 0; x < inkWidth; ++x) {
      const int ink = set.coverage[std::size_t{y + kTextBorder} * set.width + x + kTextBorder];
      // Coverage blends toward white: a background of 24 under ink 128 becomes (24*127 +
      // 255*128)/255 = 139.
      std::uint8_t* out = sheet.pixel(kGap + x, top + 1 + y);
      for (int channel = 0; channel < 3; ++channel)
        out[channel] = std::uint8_t((out[channel] * (255 - ink) + 255 * ink) / 255);
    }
  }
}

}  // namespace

bool writeSheet(const std::string& path, const std::string& before, const std::string& after,
                const std::vector<LookDifference>& differing, TextRasterizer* text, std::string& why) {
  std::vector<SheetRow> rows;
  // Tiles start at 1x1 so that the sheet has a size even with no rows; with none, it is one empty
  // row high.
  std::uint32_t tileWidth = 1;
  std::uint32_t tileHeight = 1;
  for (const LookDifference& difference : differing) {
    SheetRow row{&difference, {}, {}};
    auto old = readLookPicture(lookPath(before, difference.slug), why);
    auto now = old ? readLookPicture(lookPath(after, difference.slug), why) : std::nullopt;
    // The first place that cannot be read again ends the whole sheet, with the reader's reason
    // kept in why.
    if (!old || !now) {
      why = difference.slug + " could not be read again: " + why;
      return false;
    }
    row.before = std::move(*old);
    row.after = std::move(*now);
    tileWidth = std::max({tileWidth, row.before.width, row.after.width});
    tileHeight = std::max({tileHeight, row.before.height, row.after.height});
    rows.push_back(std::move(row));
  }
  const std::uint32_t rowHeight = kLabelHeight + tileHeight + kGap;
  // With 320x180 looks, the sheet is 3*320 + 4*4 = 976 wide and each row is 18 + 180 + 4 = 202
  // high, so two rows make 4 + 2*202 = 408.
  LookPicture sheet(3 * tileWidth + 4 * kGap, kGap + std::uint32_t(std::max<std::size_t>(rows.size(), 1)) * rowHeight,
                    kBackground);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint32_t top = kGap + std::uint32_t(i) * rowHeight;
    if (text != nullptr) labelInto(sheet, *text, labelOf(*rows[i].difference), top);
    const std::uint32_t tiles = top + kLabelHeight;
    copyInto(sheet, rows[i].before, kGap, tiles);
    copyInto(sheet, rows[i].after, 2 * kGap + tileWidth, tiles);
    differenceInto(sheet, rows[i], 3 * kGap + 2 * tileWidth, tiles);
  }
  if (!writeLookPicture(path, sheet)) {
    why = "it could not be written";
    return false;
  }
  return true;
}

}  // namespace lum::looks
