#pragma once
// An in-memory overlay window for tests of the overlay logic: text is measured by a simple rule (each character
// half the font's height wide, lines four thirds of it tall), and what was shown, painted and put is kept to be
// read back.
#include <vector>

#include "os/OverlayWindow.h"

namespace lum::os {

class ScriptedOverlayWindow final : public OverlayWindow {
 public:
  explicit ScriptedOverlayWindow(OverlayRole role) : role(role) {}

  static std::int32_t characterWidth(const OverlayFont& font) { return (font.pixelHeight + 1) / 2; }
  static std::int32_t lineHeight(const OverlayFont& font) { return font.pixelHeight * 4 / 3; }

  TextSize measure(const OverlayFont& font, const std::string& text, std::int32_t wrapWidth) const override;
  std::vector<std::uint8_t> textCoverage(const OverlayFont& font, const std::string& text, std::int32_t width,
                                         std::int32_t height, const ScreenRect& box) const override;
  void paint(const OverlayScene& scene) override;
  void putPixels(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels) override;
  void showAt(const ScreenRect& rect, bool raise) override;
  void showBelow(const ScreenRect& rect, const OverlayWindow& above) override;
  void hide() override { shown = false; }
  void setOpacity(double value) override { opacity = value; }

  OverlayRole role;
  bool shown = false;
  ScreenRect rect;
  int showCount = 0;
  int raiseCount = 0;
  const OverlayWindow* below = nullptr;  // the window it was last stacked under
  double opacity = 1;
  OverlayScene scene;
  int paintCount = 0;
  std::vector<std::uint32_t> pixels;
  TextSize pixelsSize;
  int putCount = 0;
  mutable int coverageCount = 0;
};

}  // namespace lum::os
