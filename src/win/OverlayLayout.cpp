/*
 * Turns DPI, measured text sizes and monitor rectangles into the overlays' fonts, client-relative
 * rectangles and caption bitmaps, with no platform calls and no shared state. The caption is built
 * in steps: captionArea picks the picture area, captionPlan places the logo and the name in it,
 * resampleLogo scales the logo, and nameShadowOffset, nameBitmapSize and shadowedName build the
 * name's bitmap from its coverage.
 */
#include "win/OverlayLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lum::win {
namespace {

// Scales a 96-DPI length through scaleFrom96 and narrows it to the 32-bit coordinates the
// rectangles here use.
std::int32_t at96(std::int64_t value, std::uint32_t dpi) { return static_cast<std::int32_t>(scaleFrom96(value, dpi)); }

// A font's weights, as the overlays ask for them.
constexpr int normalWeight = 400;
constexpr int semiboldWeight = 600;
constexpr int boldWeight = 700;

// Byte `shift` of each of the four neighbours, weighed.
double bilinearByte(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height, double sx,
                    double sy, int shift) {
  // The whole parts pick the top-left neighbour and the fractions weigh the four: sx = 2.3 reads
  // columns 2 and 3 with weights 0.7 and 0.3.
  const double fx0 = std::floor(sx);
  const double fy0 = std::floor(sy);
  const double fx = sx - fx0;
  const double fy = sy - fy0;
  // Neighbours outside the picture fall on its edge, so samples near a border repeat the edge
  // pixels: sx = -0.4 reads column 0 twice.
  const auto clampTo = [](double v, std::uint32_t size) {
    return static_cast<std::size_t>(std::clamp<double>(v, 0, static_cast<double>(size) - 1));
  };
  const std::size_t x0 = clampTo(fx0, width);
  const std::size_t x1 = clampTo(fx0 + 1, width);
  const std::size_t y0 = clampTo(fy0, height);
  const std::size_t y1 = clampTo(fy0 + 1, height);
  const auto byteAt = [&](std::size_t x, std::size_t y) {
    return static_cast<double>((pixels[y * width + x] >> shift) & 0xFFu);
  };
  const double top = byteAt(x0, y0) * (1 - fx) + byteAt(x1, y0) * fx;
  const double bottom = byteAt(x0, y1) * (1 - fx) + byteAt(x1, y1) * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace

// A DPI of 0 counts as 96. The 64-bit product cannot overflow, and adding 36 (half of 72) rounds:
// 11 pt at 96 DPI is (1056 + 36) / 72 = 15.
std::int32_t pointsToPixels(std::int32_t points, std::uint32_t dpi) {
  return static_cast<std::int32_t>((std::int64_t{points} * (dpi == 0 ? 96 : dpi) + 36) / 72);
}

OverlayFont noticeFont(std::uint32_t dpi) { return {"Segoe UI", pointsToPixels(11, dpi), normalWeight}; }
OverlayFont rateBoxFont(std::uint32_t dpi) { return {"Consolas", at96(20, dpi), boldWeight}; }
OverlayFont cornerNoteFont(std::uint32_t dpi) { return {"Segoe UI", at96(20, dpi), semiboldWeight}; }
OverlayFont curtainTitleFont(std::uint32_t dpi) { return {"Segoe UI", pointsToPixels(18, dpi), normalWeight}; }
OverlayFont curtainTextFont(std::uint32_t dpi) { return {"Segoe UI", pointsToPixels(11, dpi), normalWeight}; }
OverlayFont captionNameFont(std::int32_t pixelHeight) { return {"Segoe UI", pixelHeight, boldWeight}; }

bool overlaysMayShow(const OverlayConditions& c) {
  return !c.minimised && !c.liveWallpaper && !c.leaving && !c.windowHidden && c.clientWidth > 0;
}

std::string rateBoxMeasureText(const std::string& text) { return text.size() < 10 ? "000.0 fps" : text; }

Rect noticeRect(TextSize measured, std::int32_t clientWidth, std::int32_t clientHeight) {
  // Text 20 high in a 600-pixel client gives h = 32 and {0, 568, width, 600}. The cap keeps the
  // top from going negative.
  const std::int32_t h = std::min(measured.height + 2 * noticeInsetY, clientHeight);
  return {0, clientHeight - h, clientWidth, clientHeight};
}

Rect rateBoxRect(TextSize measured, std::int32_t clientWidth, std::int32_t clientHeight, std::uint32_t dpi) {
  // At 96 DPI, text 100 × 20 in an 800 × 600 client gives {664, 12, 788, 44}. In a client too
  // short for the margin below, y drops to clientHeight − h, never under 0.
  const std::int32_t m = at96(12, dpi);
  const std::int32_t w = std::min(measured.width + 2 * noticeInsetX, clientWidth);
  const std::int32_t h = std::min(measured.height + 2 * noticeInsetY, clientHeight);
  const std::int32_t x = std::max(0, clientWidth - m - w);
  const std::int32_t y = std::min(std::max(0, clientHeight - h), m);
  return {x, y, x + w, y + h};
}

// The same text and client give {664, 556, 788, 588}; x and y stop at 0.
Rect cornerNoteRect(TextSize measured, std::int32_t clientWidth, std::int32_t clientHeight, std::uint32_t dpi) {
  const std::int32_t m = at96(12, dpi);
  const std::int32_t w = std::min(clientWidth, measured.width + 2 * noticeInsetX);
  const std::int32_t h = std::min(clientHeight, measured.height + 2 * noticeInsetY);
  const std::int32_t x = std::max(0, clientWidth - (w + m));
  const std::int32_t y = std::max(0, clientHeight - (h + m));
  return {x, y, x + w, y + h};
}

// Opacities over 1 count as 1, and 0.5 gives lround(107.5) = 108.
std::uint8_t cornerNoteAlphaFor(const std::string& text, float opacity) {
  if (text.empty() || !(opacity > 0)) return 0;
  return static_cast<std::uint8_t>(std::lround(static_cast<double>(std::min(1.0f, opacity)) * noticeAlpha));
}

CurtainLayout curtainLayout(const Rect& rect, std::uint32_t dpi) {
  // A 128-pixel icon and a 24-pixel gap at 96 DPI: in {0, 0, 800, 600} the icon is {336, 188, 464,
  // 316} and the title is {24, 340, 776, 600}.
  const std::int32_t s = at96(128, dpi);
  const std::int32_t g = at96(24, dpi);
  const std::int32_t iconTop = (rect.top + rect.bottom) / 2 - s / 2 - 2 * g;
  const std::int32_t iconLeft = (rect.left + rect.right) / 2 - s / 2;
  CurtainLayout layout;
  layout.icon = {iconLeft, iconTop, iconLeft + s, iconTop + s};
  layout.title = {rect.left + g, iconTop + s + g, rect.right - g, rect.bottom};
  layout.margin = g;
  return layout;
}

// Half a margin below the title: a top of 340, a height of 32 and a margin of 24 give 384.
Rect curtainBodyRect(const CurtainLayout& layout, std::int32_t titleHeight, std::int32_t bottom) {
  return {layout.title.left, layout.title.top + titleHeight + layout.margin / 2, layout.title.right, bottom};
}

CaptionPlan captionPlan(const Rect& area, std::int32_t clientHeight, std::int32_t noticeHeight, std::uint32_t dpi,
                        bool logoWanted, std::uint32_t logoWidth, std::uint32_t logoHeight) {
  const double tall = static_cast<double>(area.height());
  CaptionPlan plan;
  // The larger of 12 scaled pixels and 2.5 % of the area's height: 27 for 1080 pixels at 96 DPI.
  plan.margin = std::max(at96(12, dpi), static_cast<std::int32_t>(std::floor(tall * 0.025)));
  plan.bottom = area.bottom - plan.margin;
  // The notice strip runs along the client's bottom, so the caption rises above it only when the
  // area reaches that bottom.
  if (area.bottom >= clientHeight) plan.bottom -= noticeHeight;
  plan.right = area.right - plan.margin;
  if (logoWanted && logoWidth > 0 && logoHeight > 0) {
    // The logo is 9 % of the height, held within 40..200, and keeps its aspect: for 1080 pixels h
    // = 97, and a 400 × 200 logo gets w = 194.
    const std::int32_t h =
        std::clamp(static_cast<std::int32_t>(std::floor(tall * 0.09)), at96(40, dpi), at96(200, dpi));
    const std::int32_t w = std::max(
        1, static_cast<std::int32_t>(std::floor(double(h) * logoWidth / logoHeight + 0.5)));
    plan.logoShown = true;
    plan.logo = {plan.right - w, plan.bottom - h, plan.right, plan.bottom};
    plan.right = plan.logo.left;
  }
  // The name is 4 % of the height within 16..80 (43 for 1080 pixels). Its widest leaves three
  // margins: beside that logo in a 1920-wide area, 1699 − 81 = 1618.
  plan.namePixels = std::clamp(static_cast<std::int32_t>(std::floor(tall * 0.04)), at96(16, dpi), at96(80, dpi));
  plan.nameWidest = std::max(1, plan.right - 3 * plan.margin - area.left);
  plan.nameLeft = area.left + plan.margin;
  return plan;
}

std::string logoKey(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string nameKey(const std::string& name, std::int32_t pixelHeight, std::int32_t widest) {
  return name + "@" + std::to_string(pixelHeight) + "/" + std::to_string(widest);
}

Rect captionArea(const std::vector<MonitorInfo>& monitors, const Rect& window, bool repeat) {
  const Rect whole{0, 0, static_cast<std::int32_t>(window.width()), static_cast<std::int32_t>(window.height())};
  if (!repeat) return whole;
  struct Piece {
    Rect rect;
    bool primary;
  };
  std::vector<Piece> pieces;
  for (const MonitorInfo& m : monitors) {
    const Rect part = intersection(m.bounds, window);
    if (part.empty()) continue;
    pieces.push_back({{part.left - window.left, part.top - window.top, part.right - window.left,
                       part.bottom - window.top},
                      m.primary});
  }
  if (pieces.empty()) return whole;
  const auto area = [](const Rect& r) { return r.width() * r.height(); };
  // The largest overlap by area, the first one on a tie. The primary is the first overlap flagged
  // primary, or the first overlap if none is.
  Rect largest = pieces.front().rect;
  for (const Piece& p : pieces)
    if (area(p.rect) > area(largest)) largest = p.rect;
  Rect primary = pieces.front().rect;
  for (const Piece& p : pieces) {
    if (p.primary) {
      primary = p.rect;
      break;
    }
  }
  const std::int64_t lw = largest.width();
  const std::int64_t lh = largest.height();
  const std::int64_t pw = primary.width();
  const std::int64_t ph = primary.height();
  std::int64_t width = pw;
  std::int64_t height = ph;
  // Compares the two shapes by cross-multiplying. A primary of 1920 × 1080 and a largest of 1920 ×
  // 1200 give 2073600 against 2304000, so the height stays 1080, the width becomes 1728 and the
  // area sits 96 pixels in from the primary's left.
  if (ph * lw > pw * lh) {
    height = pw * lh / lw;
  } else {
    width = ph * lw / lh;
  }
  const auto left = static_cast<std::int32_t>(primary.left + (pw - width) / 2);
  const auto top = static_cast<std::int32_t>(primary.top + (ph - height) / 2);
  return {left, top, left + static_cast<std::int32_t>(width), top + static_cast<std::int32_t>(height)};
}

std::vector<std::uint32_t> resampleLogo(const std::vector<std::uint32_t>& pixels, std::uint32_t width,
                                        std::uint32_t height, std::int32_t toWidth, std::int32_t toHeight) {
  // Bad sizes, or a pixel count other than width × height, give an empty result.
  if (width == 0 || height == 0 || toWidth <= 0 || toHeight <= 0 ||
      pixels.size() != std::size_t{width} * height)
    return {};
  constexpr std::array<double, 4> offsets{0.125, 0.375, 0.625, 0.875};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight));
  for (std::int32_t y = 0; y < toHeight; ++y) {
    for (std::int32_t x = 0; x < toWidth; ++x) {
      std::uint32_t pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        double sum = 0;
        for (double oy : offsets) {
          // Each output pixel takes a 4 × 4 grid of samples, and the − 0.5 puts source pixel
          // centres on whole numbers. Scaling 400 to 200, the first sample of x = 0 lands at
          // −0.25, on the edge pixel.
          const double sy = (y + oy) * height / toHeight - 0.5;
          for (double ox : offsets)
            sum += bilinearByte(pixels, width, height, (x + ox) * width / toWidth - 0.5, sy, shift);
        }
        const auto byte = static_cast<std::uint32_t>(std::clamp(sum * 0.0625 + 0.5, 0.0, 255.0));
        pixel |= byte << shift;
      }
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(toWidth) + static_cast<std::size_t>(x)] = pixel;
    }
  }
  return out;
}

// A height of 43 pixels gives an offset of 1, and 80 gives 2.
std::int32_t nameShadowOffset(std::int32_t pixelHeight) { return std::max(1, pixelHeight / 27); }

TextSize nameBitmapSize(TextSize measured, std::int32_t shadow, std::int32_t widest) {
  // Shadow 1 and a measured 300 × 52 give 303 × 55, unless `widest` is narrower.
  return {std::min(widest, std::max(1, measured.width + shadow + 2)), std::max(1, measured.height + shadow + 2)};
}

std::vector<std::uint32_t> shadowedName(const std::vector<std::uint8_t>& coverage, std::int32_t width,
                                        std::int32_t height, std::int32_t shadow) {
  if (width <= 0 || height <= 0 ||
      coverage.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  // Points left of or above the bitmap read as 0, so the first `shadow` rows and columns get no
  // shadow.
  const auto coverageAt = [&](std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0) return 0.0;
    return coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] /
           255.0;
  };
  std::vector<std::uint32_t> out(coverage.size());
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const double c = coverageAt(x, y);
      const double t = coverageAt(x - shadow, y - shadow) * 0.8;
      // The text lies over a shadow at 80 %. No text over full shadow gives alpha 204 and grey 0;
      // half text over full shadow gives alpha 230 and grey 128.
      const double a = c + (1 - c) * t;
      const auto grey = static_cast<std::uint32_t>(std::floor(c * 255 + 0.5));
      const auto alpha = static_cast<std::uint32_t>(std::floor(a * 255 + 0.5));
      // The colour bytes carry only the text's coverage, so the shadow adds opacity but no light.
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          alpha << 24 | grey << 16 | grey << 8 | grey;
    }
  }
  return out;
}

}  // namespace lum::win
