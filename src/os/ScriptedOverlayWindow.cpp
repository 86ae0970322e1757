/*
 * Measures and rasterises text by the header's fixed character-width and line-height rule, and
 * records paints, pixel puts and placements for tests to read back.
 */
#include "os/ScriptedOverlayWindow.h"

#include <algorithm>

namespace lum::os {
namespace {

// Characters, not bytes: a UTF-8 continuation byte starts no character.
std::int32_t characters(std::string_view text) {
  return static_cast<std::int32_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

TextSize ScriptedOverlayWindow::measure(const OverlayFont& font, const std::string& text,
                                        std::int32_t wrapWidth) const {
  const std::int32_t each = characterWidth(font);
  TextSize size;
  std::int32_t lines = 0;
  std::string_view rest = text;
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::int32_t width = characters(rest.substr(0, end)) * each;
    const std::int32_t fit = wrapWidth > 0 ? std::min(width, wrapWidth) : width;
    const std::int32_t broken = wrapWidth > 0 && width > wrapWidth ? (width + wrapWidth - 1) / wrapWidth : 1;
    size.width = std::max(size.width, fit);
    lines += broken;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  size.height = lines * lineHeight(font);
  return size;
}

std::vector<std::uint8_t> ScriptedOverlayWindow::textCoverage(const OverlayFont& font, const std::string& text,
                                                              std::int32_t width, std::int32_t height,
                                                              const ScreenRect& box) const {
  ++coverageCount;
  // Inside the image, the box is set to 255 only as far right as the text's single unwrapped run
  // reaches; everything else stays 0. A non-positive size gives an empty vector.
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(std::max(0, width) * std::max(0, height)), 0);
  const std::int32_t right = std::min({box.right, width, box.left + characters(text) * characterWidth(font)});
  for (std::int32_t y = std::max(0, box.top); y < std::min(box.bottom, height); ++y)
    for (std::int32_t x = std::max(0, box.left); x < right; ++x)
      coverage[static_cast<std::size_t>(y * width + x)] = 255;
  return coverage;
}

void ScriptedOverlayWindow::paint(const OverlayScene& painted) {
  scene = painted;
  ++paintCount;
}

void ScriptedOverlayWindow::putPixels(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint32_t>& put) {
  // A size that disagrees with the pixel count is ignored without counting a put.
  if (width <= 0 || height <= 0 || put.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  pixels = put;
  pixelsSize = {width, height};
  ++putCount;
}

void ScriptedOverlayWindow::showAt(const ScreenRect& placed, bool raise) {
  rect = placed;
  shown = true;
  ++showCount;
  if (raise) ++raiseCount;
}

// Stacking below does not count as a raise; only the address of the window above is kept.
void ScriptedOverlayWindow::showBelow(const ScreenRect& placed, const OverlayWindow& above) {
  rect = placed;
  shown = true;
  ++showCount;
  below = &above;
}

}  // namespace lum::os
