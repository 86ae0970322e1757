#pragma once
// An overlay window over GTK on X11: an undecorated utility window kept above its owner by the window manager
// (the caption's, which change outline with every name, stand outside the manager),
// that never takes the keyboard, lets every click through (an empty input shape) and paints a picture made
// with Cairo and Pango. It uses the screen's alpha visual when a compositor runs, so the caption's own
// transparency shows; without one, a picture of pixels keeps only its more-than-half-covered pixels.
#include <gtk/gtk.h>

#include "os/OverlayWindow.h"

namespace lum::os {

class GtkOverlayWindow final : public OverlayWindow {
 public:
  GtkOverlayWindow(GtkWidget* owner, OverlayRole role);
  ~GtkOverlayWindow() override;
  GtkOverlayWindow(const GtkOverlayWindow&) = delete;
  GtkOverlayWindow& operator=(const GtkOverlayWindow&) = delete;

  TextSize measure(const OverlayFont& font, const std::string& text, std::int32_t wrapWidth) const override;
  std::vector<std::uint8_t> textCoverage(const OverlayFont& font, const std::string& text, std::int32_t width,
                                         std::int32_t height, const ScreenRect& box) const override;
  void paint(const OverlayScene& scene) override;
  void putPixels(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels) override;
  void showAt(const ScreenRect& rect, bool raise) override;
  void showBelow(const ScreenRect& rect, const OverlayWindow& above) override;
  void hide() override;
  void setOpacity(double opacity) override;

 private:
  int scale() const;
  void replaceContent(cairo_surface_t* content);
  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);

  GtkWidget* window_ = nullptr;
  cairo_surface_t* content_ = nullptr;  // device pixels, premultiplied ARGB
  bool composited_ = false;
  ScreenRect shownRect_;
};

}  // namespace lum::os
