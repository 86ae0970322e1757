#pragma once
// How the controls window looks: its seven fonts, the glyphs of the icon font with the plain-text stand-ins
// used when that font is missing, and the painting of the title, headers, buttons, place list and scroll
// thumb in every state (at rest, under the pointer, pressed, selected, disabled, current).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "os/ControlsDesk.h"
#include "win/ControlsLayout.h"
#include "win/ControlsPalette.h"
#include "win/ControlsView.h"

namespace lum::win {

// The fonts, by their index in controlsFontRequests.
enum ControlsFont : std::size_t {
  bodyFont,           // button labels, "Every", "minutes", plain place rows, text measuring
  strongFont,         // "Places", "Automatic Cycling", the current place's row
  titleFont,          // the title, the star's stand-in glyphs
  captionStrongFont,  // volume headers
  captionFont,        // the pack line
  iconFont,           // the star's glyph
  smallIconFont,      // previous and next glyphs, favourite marks in rows
};

// The icon font whose glyphs the controls use when it is installed.
inline constexpr const char* controlsGlyphFamily = "Segoe MDL2 Assets";

// The seven fonts at `scale` (DPI / 96), in ControlsFont order.
std::vector<os::FontRequest> controlsFontRequests(double scale);

// Whether the icon font really is the glyph family, not a face standing in for it.
bool controlsGlyphFontPresent(const os::ControlsFonts& fonts);

enum class ControlsGlyph : std::uint8_t { starOn, starOff, previous, next, favoriteMark };

struct GlyphText {
  const char* utf8 = "";
  std::size_t font = bodyFont;
};
GlyphText controlsGlyph(ControlsGlyph glyph, bool glyphFontPresent);

// Everything one paint shows.
struct ControlsScene {
  const ControlsView& view;
  const ControlsLayout& layout;
  const ControlsPalette& palette;
  std::int32_t offset = 0;  // the list's scroll offset
  ControlHit hover;
  ControlHit pressed;
  bool thumbDragged = false;
  bool glyphFontPresent = false;
};

// Paints the whole client area of `scene.layout`'s size; `fonts` measures the glyphs and labels that are
// centred as a group.
void paintControls(os::ControlsCanvas& canvas, const os::ControlsFonts& fonts, const ControlsScene& scene);

}  // namespace lum::win
