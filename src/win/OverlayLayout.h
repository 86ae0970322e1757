#pragma once
// Where the small windows over the picture go and how big they are: the notice strip, the frame-rate box, the
// corner note, the curtain and the two caption windows (the place's name and the logo). Platform-free: the
// measured text comes in as sizes, the results are rectangles relative to the picture area's top-left corner.
#include <cstdint>
#include <string>
#include <vector>

#include "os/OverlayWindow.h"
#include "win/MonitorGeometry.h"

namespace lum::win {

using OverlayFont = os::OverlayFont;
using TextSize = os::TextSize;

// The colours of the overlays, 0xRRGGBB.
inline constexpr std::uint32_t overlayBackground = 0x121216;
inline constexpr std::uint32_t overlayTextColour = 0xECECEC;
inline constexpr std::uint32_t curtainBodyColour = 0x96969E;
// The opacity of the notice strip and the rate box, and the most the corner note reaches, out of 255.
inline constexpr std::uint8_t noticeAlpha = 215;
// Room round a notice's text: each side, and above and below.
inline constexpr std::int32_t noticeInsetX = 12;
inline constexpr std::int32_t noticeInsetY = 6;

OverlayFont noticeFont(std::uint32_t dpi);
OverlayFont rateBoxFont(std::uint32_t dpi);
OverlayFont cornerNoteFont(std::uint32_t dpi);
OverlayFont curtainTitleFont(std::uint32_t dpi);
OverlayFont curtainTextFont(std::uint32_t dpi);
// The caption's name, bold at `pixelHeight`.
OverlayFont captionNameFont(std::int32_t pixelHeight);

// A length in points at a DPI, rounded: MulDiv(points, dpi, 72).
std::int32_t pointsToPixels(std::int32_t points, std::uint32_t dpi);

// What decides whether any overlay may show.
struct OverlayConditions {
  bool minimised = false;
  bool liveWallpaper = false;  // the picture is behind the desktop's icons or waits for a desktop
  bool leaving = false;
  std::int32_t clientWidth = 0;
  std::int32_t clientHeight = 0;
  bool windowHidden = false;  // the window was taken off the screen
};

// The rule every overlay shares: none shows while minimised, as the live wallpaper, on the way out, with the
// window hidden or with no picture width.
bool overlaysMayShow(const OverlayConditions& conditions);

// The text the rate box is measured with, so that it keeps its size while the numbers change.
std::string rateBoxMeasureText(const std::string& text);

// The strip along the bottom, full width, 12 pixels taller than its text and at most the client's height.
Rect noticeRect(TextSize measured, std::int32_t clientWidth, std::int32_t clientHeight);
// The frame-rate box in the top-right corner, a DPI-scaled margin from the edges.
Rect rateBoxRect(TextSize measured, std::int32_t clientWidth, std::int32_t clientHeight, std::uint32_t dpi);
// The note in the bottom-right corner, a DPI-scaled margin from the edges.
Rect cornerNoteRect(TextSize measured, std::int32_t clientWidth, std::int32_t clientHeight, std::uint32_t dpi);

// The corner note's opacity out of 255 for a text and an opacity from 0 to 1: at most 215; 0 for an empty text
// or an opacity that is not above 0 (NaN included).
std::uint8_t cornerNoteAlphaFor(const std::string& text, float opacity);

// The curtain's parts inside its rectangle: the icon, centred and lifted two margins above the middle; the
// title below it; the body text below the title, whose height is known only once the title is measured.
struct CurtainLayout {
  Rect icon;
  Rect title;
  std::int32_t margin = 0;
};
CurtainLayout curtainLayout(const Rect& rect, std::uint32_t dpi);
Rect curtainBodyRect(const CurtainLayout& layout, std::int32_t titleHeight, std::int32_t bottom);

// Where the caption goes inside the picture area `area` (client-relative).
struct CaptionPlan {
  std::int32_t margin = 0;
  std::int32_t bottom = 0;  // the line both windows stand on
  std::int32_t right = 0;   // the right edge the logo keeps to
  bool logoShown = false;
  Rect logo;                // when shown
  std::int32_t namePixels = 0;
  std::int32_t nameLeft = 0;
  std::int32_t nameWidest = 1;
};
// `logoWanted` says the logo is visible, asked for and has pixels of the given size.
CaptionPlan captionPlan(const Rect& area, std::int32_t clientHeight, std::int32_t noticeHeight, std::uint32_t dpi,
                        bool logoWanted, std::uint32_t logoWidth, std::uint32_t logoHeight);

// What each caption bitmap was drawn for: "212x160" and "name@43/900".
std::string logoKey(std::int32_t width, std::int32_t height);
std::string nameKey(const std::string& name, std::int32_t pixelHeight, std::int32_t widest);

// The caption's area in full screen with span and repeat: where the repeated picture, made for the largest
// monitor's shape, lies on the primary monitor; relative to the window's top-left corner.
Rect captionArea(const std::vector<MonitorInfo>& monitors, const Rect& window, bool repeat);

// The logo, premultiplied BGRA, resampled to width × height with 16 bilinear samples a pixel.
std::vector<std::uint32_t> resampleLogo(const std::vector<std::uint32_t>& pixels, std::uint32_t width,
                                        std::uint32_t height, std::int32_t toWidth, std::int32_t toHeight);

// The name bitmap's size for a measured text: room for the shadow and a pixel round it, at most `widest` wide.
std::int32_t nameShadowOffset(std::int32_t pixelHeight);
TextSize nameBitmapSize(TextSize measured, std::int32_t shadow, std::int32_t widest);

// White text over its own black shadow `shadow` pixels down and right, premultiplied BGRA, from the text's
// coverage (width × height bytes, 0 to 255).
std::vector<std::uint32_t> shadowedName(const std::vector<std::uint8_t>& coverage, std::int32_t width,
                                        std::int32_t height, std::int32_t shadow);

}  // namespace lum::win
