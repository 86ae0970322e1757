/*
 * Builds the controls window's colours and picks the set in force. There are two fixed palettes
 * for the light and dark looks, and a third taken from the desktop's system colours. controlsLook
 * chooses among them from the desktop theme. High contrast is tested before dark, so a dark
 * high-contrast theme still gets the system colours and no dark title bar.
 */
#include "win/ControlsPalette.h"

namespace lum::win {

ControlsPalette lightControlsPalette() {
  return {.background = 0xF3F3F3, .text = 0x1A1A1A, .secondaryText = 0x5D5D5D, .disabledText = 0xA0A0A0,
          .buttonFill = 0xFBFBFB, .buttonHoverFill = 0xF6F6F6, .pressedFill = 0xF0F0F0, .buttonBorder = 0xD5D5D5,
          .accent = 0x005FB8, .accentHover = 0x1A6FC0, .onAccentText = 0xFFFFFF, .currentRowFill = 0xE6E6E6,
          .hoverFill = 0xEDEDED, .scrollThumb = 0x8A8A8A, .buttonText = 0x1A1A1A, .buttonHoverText = 0x1A1A1A,
          .rowHighlightText = 0x1A1A1A, .rowHighlightAccent = 0x005FB8};
}

ControlsPalette darkControlsPalette() {
  return {.background = 0x202020, .text = 0xFFFFFF, .secondaryText = 0xC5C5C5, .disabledText = 0x787878,
          .buttonFill = 0x2D2D2D, .buttonHoverFill = 0x323232, .pressedFill = 0x272727, .buttonBorder = 0x3D3D3D,
          .accent = 0x60CDFF, .accentHover = 0x5BBDEA, .onAccentText = 0x000000, .currentRowFill = 0x2D2D2D,
          .hoverFill = 0x292929, .scrollThumb = 0x9A9A9A, .buttonText = 0xFFFFFF, .buttonHoverText = 0xFFFFFF,
          .rowHighlightText = 0xFFFFFF, .rowHighlightAccent = 0x60CDFF};
}

// In high contrast, every highlighted state (hover, pressed, selected, current row) shares the one
// system highlight fill, and whatever is drawn on it uses the highlight text colour. States then
// differ by fill alone, and each pair keeps the contrast the user chose. Secondary text falls back
// to plain window text.
ControlsPalette highContrastControlsPalette(const os::DesktopTheme& theme) {
  using os::SystemColour;
  const std::uint32_t window = theme.colour(SystemColour::window);
  const std::uint32_t windowText = theme.colour(SystemColour::windowText);
  const std::uint32_t highlight = theme.colour(SystemColour::highlight);
  const std::uint32_t highlightText = theme.colour(SystemColour::highlightText);
  const std::uint32_t buttonText = theme.colour(SystemColour::buttonText);
  return {.background = window, .text = windowText, .secondaryText = windowText,
          .disabledText = theme.colour(SystemColour::grayText), .buttonFill = theme.colour(SystemColour::buttonFace),
          .buttonHoverFill = highlight, .pressedFill = highlight, .buttonBorder = buttonText, .accent = highlight,
          .accentHover = highlight, .onAccentText = highlightText, .currentRowFill = highlight,
          .hoverFill = highlight, .scrollThumb = windowText, .buttonText = buttonText,
          .buttonHoverText = highlightText, .rowHighlightText = highlightText, .rowHighlightAccent = highlightText};
}

ControlsLook controlsLook(const os::DesktopTheme& theme) {
  if (theme.highContrast) return {highContrastControlsPalette(theme), false};
  if (theme.dark) return {darkControlsPalette(), true};
  return {lightControlsPalette(), false};
}

}  // namespace lum::win
