#pragma once
// The controls window's fonts over Pango and its back buffer over Cairo. Text that is not well-formed UTF-8 is
// drawn and measured as empty.
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "os/ControlsDesk.h"

namespace lum::os {

class PangoControlsFonts final : public ControlsFonts {
 public:
  // Null when the type library gives no context.
  static std::unique_ptr<PangoControlsFonts> make(const std::vector<FontRequest>& fonts);
  ~PangoControlsFonts() override;
  PangoControlsFonts(const PangoControlsFonts&) = delete;
  PangoControlsFonts& operator=(const PangoControlsFonts&) = delete;

  std::int32_t width(std::size_t font, std::string_view utf8) const override;
  std::string familyUsed(std::size_t font) const override;

  // A layout of the text in one of the fonts, on one line; null for a font out of range or bad text.
  PangoLayout* layout(std::size_t font, std::string_view utf8) const;

 private:
  explicit PangoControlsFonts(PangoContext* context) : context_(context) {}

  PangoContext* context_;
  std::vector<PangoFontDescription*> descriptions_;
  std::vector<std::string> families_;
};

// Paints into a Cairo context whose units are client pixels.
class CairoControlsCanvas final : public ControlsCanvas {
 public:
  CairoControlsCanvas(cairo_t* cairo, const PangoControlsFonts& fonts) : cairo_(cairo), fonts_(fonts) {}

  void fill(const ScreenRect& rect, std::uint32_t colour) override;
  void roundRect(const ScreenRect& rect, std::int32_t ellipse, std::uint32_t fill, std::uint32_t outline) override;
  void text(std::string_view utf8, const ScreenRect& rect, std::size_t font, std::uint32_t colour,
            unsigned flags) override;
  void clip(const ScreenRect& rect) override;
  void unclip() override;

 private:
  void setColour(std::uint32_t colour);

  cairo_t* cairo_;
  const PangoControlsFonts& fonts_;
};

}  // namespace lum::os
