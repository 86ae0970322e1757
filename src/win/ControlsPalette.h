#pragma once
// The controls window's colours in the desktop's light, dark and high-contrast looks, and which look is in
// force. Colours are 0xRRGGBB.
#include <cstdint>

#include "os/ControlsDesk.h"

namespace lum::win {

struct ControlsPalette {
  std::uint32_t background = 0;          // the whole client area
  std::uint32_t text = 0;                // title, headers, plain place rows, the star when off
  std::uint32_t secondaryText = 0;       // volume headers, the pack line
  std::uint32_t disabledText = 0;        // labels of disabled buttons, the disabled star
  std::uint32_t buttonFill = 0;          // buttons at rest and disabled
  std::uint32_t buttonHoverFill = 0;     // a button under the pointer
  std::uint32_t pressedFill = 0;         // a pressed button, star or place row
  std::uint32_t buttonBorder = 0;        // button outlines
  std::uint32_t accent = 0;              // a selected scope or period, the star when on, favourite marks
  std::uint32_t accentHover = 0;         // a selected scope or period under the pointer
  std::uint32_t onAccentText = 0;        // the label of a selected scope or period
  std::uint32_t currentRowFill = 0;      // the current place's row
  std::uint32_t hoverFill = 0;           // the star and place rows under the pointer
  std::uint32_t scrollThumb = 0;
  std::uint32_t buttonText = 0;          // button labels at rest
  std::uint32_t buttonHoverText = 0;     // labels of hovered and pressed buttons
  std::uint32_t rowHighlightText = 0;    // current, hovered and pressed rows; the hovered star when off
  std::uint32_t rowHighlightAccent = 0;  // the current-row mark, marks in highlighted rows, the hovered star when on
  friend bool operator==(const ControlsPalette&, const ControlsPalette&) = default;
};

ControlsPalette lightControlsPalette();
ControlsPalette darkControlsPalette();
ControlsPalette highContrastControlsPalette(const os::DesktopTheme& theme);

// The look in force: the palette, and whether the title bar is dark (dark and not high contrast).
struct ControlsLook {
  ControlsPalette palette;
  bool darkTitleBar = false;
};
ControlsLook controlsLook(const os::DesktopTheme& theme);

}  // namespace lum::win
