// The window's overlays: the setters the shell calls every loop turn, and the layout that sizes, places, shows
// or hides each overlay window and repaints it only when what it shows changed.
#include <algorithm>

#include "os/Log.h"
#include "os/PictureFile.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

// The notice class's panel: the text in its window, 12 pixels in from each side and 6 from the top.
os::OverlayScene panelScene(const std::string& text, const OverlayFont& font, std::int32_t width,
                            std::int32_t height) {
  // The text box is the window less the insets: an 800 × 32 strip gets {12, 6, 788, 26}.
  os::OverlayScene scene{width, height, overlayBackground, {}};
  scene.texts.push_back({text, font, overlayTextColour,
                         {noticeInsetX, noticeInsetY, width - noticeInsetX, height - noticeInsetY}});
  return scene;
}

// Places a notice-class window over `rect` (screen) and repaints it when its text, font or size changed.
void showPanel(OverlayText& overlay, const OverlayFont& font, const Rect& rect, bool raise) {
  const auto width = static_cast<std::int32_t>(rect.width());
  const auto height = static_cast<std::int32_t>(rect.height());
  // Repaints only when the text, font or size differ from what was last painted. showAt runs on
  // every call, so the position and the raise follow the layout even without a repaint.
  if (overlay.paintedText != overlay.text || !(overlay.paintedFont == font) || overlay.paintedWidth != width ||
      overlay.paintedHeight != height) {
    overlay.window->paint(panelScene(overlay.text, font, width, height));
    overlay.paintedText = overlay.text;
    overlay.paintedFont = font;
    overlay.paintedWidth = width;
    overlay.paintedHeight = height;
  }
  overlay.window->showAt(rect, raise);
}

// Clamps the opacity to 0..1 and rounds it to a whole step out of 255: 0.5 becomes 128 / 255.
double layeredOpacity(float opacity) {
  return static_cast<int>(std::clamp(static_cast<double>(opacity), 0.0, 1.0) * 255 + 0.5) / 255.0;
}

}  // namespace

// Returns with nothing made when there is no window. The setters and lay functions test each
// overlay for null before use. The notice strip and rate box get their fixed opacity here once;
// the corner note's and the captions' opacities are set as they change.
void Win32Window::makeOverlayWindows() {
  if (window == nullptr) return;
  notice.window = system->makeOverlay(*window, os::OverlayRole::notice);
  rateBox.window = system->makeOverlay(*window, os::OverlayRole::notice);
  cornerNote.window = system->makeOverlay(*window, os::OverlayRole::notice);
  captionLogoWindow = system->makeOverlay(*window, os::OverlayRole::caption);
  captionNameWindow = system->makeOverlay(*window, os::OverlayRole::caption);
  curtainWindow = system->makeOverlay(*window, os::OverlayRole::curtain);
  for (OverlayText* overlay : {&notice, &rateBox}) {
    if (overlay->window != nullptr) overlay->window->setOpacity(noticeAlpha / 255.0);
  }
}

void Win32Window::windowRemade() {
  // The painted texts, sizes and drawn keys belong to the old windows. Clearing them before
  // layOverlays makes every overlay repaint on the new ones instead of being skipped as unchanged.
  for (OverlayText* overlay : {&notice, &rateBox, &cornerNote}) {
    overlay->paintedText.clear();
    overlay->paintedWidth = 0;
    overlay->paintedHeight = 0;
  }
  logoDrawnKey.clear();
  nameDrawnKey.clear();
  makeOverlayWindows();
  menuBar = MenuBar(barMaker());
  menuBar.setMenuBar(menuModel, window != nullptr, menuBarHidden());
  layOverlays();
}

OverlayConditions Win32Window::overlayConditions() const {
  // Filled by position, in the struct's field order. Hosting under a desktop counts as live
  // wallpaper too.
  return {minimised, desktopHost != 0 || liveWallpaper, leaving, clientWidth, clientHeight, hidden};
}

Rect Win32Window::toScreen(const Rect& r) const {
  const Rect client = window->clientRect();
  return {client.left + r.left, client.top + r.top, client.left + r.right, client.top + r.bottom};
}

void Win32Window::layOverlays() {
  // The order matters: layNotice sets noticeHeight, which layCaption reads to lift the caption
  // above the strip.
  showMenuBarWhenWanted();
  layNotice();
  layRateBox();
  layCornerNote(false);
  layCurtain();
  layCaption();
}

void Win32Window::setNoticeText(const std::string& text) {
  // This setter fills the rate box. An equal text returns at once, so a frame rate that did not
  // change costs nothing.
  if (rateBox.window == nullptr || text == rateBox.text) return;
  rateBox.text = text;
  layRateBox();
}

void Win32Window::setOtherNoticeText(const std::string& text) {
  if (notice.window == nullptr || text == notice.text) return;
  notice.text = text;
  layNotice();
  // The strip's height moves the caption, so the caption is laid again too.
  layCaption();
}

void Win32Window::fadeCaption(const std::string& text, float opacity) {
  if (cornerNote.window == nullptr) return;
  const std::uint8_t alpha = cornerNoteAlphaFor(text, opacity);
  if (text == cornerNote.text && alpha == cornerNoteAlpha) return;
  const bool newText = text != cornerNote.text;
  cornerNote.text = text;
  cornerNoteAlpha = alpha;
  // The window's opacity stays at least 1 / 255; an alpha of 0 hides the note in layCornerNote
  // instead.
  cornerNote.window->setOpacity(std::max<int>(alpha, 1) / 255.0);
  // A new text comes to the top; a fade keeps the order.
  layCornerNote(newText);
}

void Win32Window::setNoticeCard(const std::string& text, const std::string&, bool visible, float textOpacity,
                                float cardOpacity) {
  // A negative card opacity means the text's opacity. The second text is not used.
  if (cardOpacity < 0) cardOpacity = textOpacity;
  // Exact comparisons, so any change in a value lays the caption again.
  if (text == captionName && visible == showLogo && textOpacity == captionNameOpacity &&
      cardOpacity == captionLogoOpacity)
    return;
  captionName = text;
  showLogo = visible;
  captionNameOpacity = textOpacity;
  captionLogoOpacity = cardOpacity;
  layCaption();
}

void Win32Window::setLogo(const std::string& path) {
  std::string why;
  // On failure the pixels come back empty and the reason goes to the log, so captionPlan gets no
  // logo to show.
  os::PremultipliedPicture picture = os::readPremultipliedPicture(path, why);
  logoPixels = std::move(picture.pixels);
  logoWidth = picture.width;
  logoHeight = picture.height;
  if (logoPixels.empty()) {
    logErr("Sonorelume: the logo (%s) is not read: %s, so the caption goes without it.\n", path.c_str(),
           why.c_str());
  } else if (window != nullptr) {
    // The same mark names the window on the desktop; the tray's icon takes it when it is made.
    window->setIcon({logoPixels, logoWidth, logoHeight});
  }
  // Cleared so that a new logo of the old size is still resampled.
  logoDrawnKey.clear();
  layCaption();
}

void Win32Window::setCaption(const std::string& first, const std::string& second) {
  // These texts fill the curtain, which shows only while its title is not empty.
  if (curtainWindow == nullptr || (first == curtainTitle && second == curtainText)) return;
  curtainTitle = first;
  curtainText = second;
  layCurtain();
}

void Win32Window::layNotice() {
  if (notice.window == nullptr || window == nullptr) return;
  if (notice.text.empty() || !overlaysMayShow(overlayConditions())) {
    notice.window->hide();
    // A height of 0 lets the caption sit on the client's bottom again.
    noticeHeight = 0;
    return;
  }
  const OverlayFont font = noticeFont(windowDpi());
  // Measured against the strip's inner width; the rate box and the corner note pass 0 instead.
  const TextSize measured = notice.window->measure(font, notice.text, clientWidth - 2 * noticeInsetX);
  const Rect rect = noticeRect(measured, clientWidth, clientHeight);
  noticeHeight = static_cast<std::int32_t>(rect.height());
  showPanel(notice, font, toScreen(rect), false);
}

void Win32Window::layRateBox() {
  if (rateBox.window == nullptr || window == nullptr) return;
  if (rateBox.text.empty() || !overlaysMayShow(overlayConditions())) {
    rateBox.window->hide();
    return;
  }
  const std::uint32_t dpi = windowDpi();
  const OverlayFont font = rateBoxFont(dpi);
  const TextSize measured = rateBox.window->measure(font, rateBoxMeasureText(rateBox.text), 0);
  showPanel(rateBox, font, toScreen(rateBoxRect(measured, clientWidth, clientHeight, dpi)), false);
}

void Win32Window::layCornerNote(bool raise) {
  if (cornerNote.window == nullptr || window == nullptr) return;
  if (cornerNote.text.empty() || cornerNoteAlpha == 0 || !overlaysMayShow(overlayConditions())) {
    cornerNote.window->hide();
    return;
  }
  const std::uint32_t dpi = windowDpi();
  const OverlayFont font = cornerNoteFont(dpi);
  const TextSize measured = cornerNote.window->measure(font, cornerNote.text, 0);
  showPanel(cornerNote, font, toScreen(cornerNoteRect(measured, clientWidth, clientHeight, dpi)), raise);
}

void Win32Window::layCurtain() {
  if (curtainWindow == nullptr || window == nullptr) return;
  // The curtain covers the whole client and is repainted on every call, without the panels' check
  // for change.
  if (curtainTitle.empty() || clientHeight <= 0 || !overlaysMayShow(overlayConditions())) {
    curtainWindow->hide();
    return;
  }
  const std::uint32_t dpi = windowDpi();
  const Rect client{0, 0, clientWidth, clientHeight};
  const CurtainLayout layout = curtainLayout(client, dpi);
  const OverlayFont titleFont = curtainTitleFont(dpi);
  os::OverlayScene scene{clientWidth, clientHeight, overlayBackground, {}};
  scene.texts.push_back({curtainTitle, titleFont, overlayTextColour, layout.title});
  if (!curtainText.empty()) {
    // The title is measured only when there is body text, since only the body's top depends on it.
    const TextSize title =
        curtainWindow->measure(titleFont, curtainTitle, static_cast<std::int32_t>(layout.title.width()));
    scene.texts.push_back({curtainText, curtainTextFont(dpi), curtainBodyColour,
                           curtainBodyRect(layout, title.height, clientHeight)});
  }
  curtainWindow->paint(scene);
  // Under the notice strip, so that a notice stays readable over the curtain.
  if (notice.window != nullptr) {
    curtainWindow->showBelow(toScreen(client), *notice.window);
  } else {
    curtainWindow->showAt(toScreen(client), false);
  }
}

void Win32Window::layCaption() {
  if (window == nullptr) return;
  const bool open = overlaysMayShow(overlayConditions()) && clientHeight > 0;
  Rect area{0, 0, clientWidth, clientHeight};
  // Full screen with span and repeat puts the caption on the primary monitor's copy of the
  // picture. Otherwise the area is the whole client.
  if (fullscreen && span && repeat) area = captionArea(listMonitors(), window->frameRect(), repeat);
  // The logo counts only when it is visible, asked for by showLogo and loaded. Without it,
  // captionPlan lets the name reach the right margin.
  const bool logoVisible = open && captionLogoOpacity > 0;
  const CaptionPlan plan = captionPlan(area, clientHeight, noticeHeight, windowDpi(),
                                       logoVisible && showLogo && !logoPixels.empty(), logoWidth, logoHeight);
  layLogo(plan, logoVisible);
  layName(plan, open && captionNameOpacity > 0);
}

void Win32Window::layLogo(const CaptionPlan& plan, bool visible) {
  if (captionLogoWindow == nullptr) return;
  if (!visible || !plan.logoShown) {
    captionLogoWindow->hide();
    // Clearing the key makes the next showing resample instead of reusing the earlier pixels.
    logoDrawnKey.clear();
    return;
  }
  const auto width = static_cast<std::int32_t>(plan.logo.width());
  const auto height = static_cast<std::int32_t>(plan.logo.height());
  std::string key = logoKey(width, height);
  // Resamples only when the size changes. Opacity and position are set on every call, so fades
  // cost no resampling.
  if (key != logoDrawnKey) {
    captionLogoWindow->putPixels(width, height, resampleLogo(logoPixels, logoWidth, logoHeight, width, height));
    logoDrawnKey = std::move(key);
  }
  captionLogoWindow->setOpacity(layeredOpacity(captionLogoOpacity));
  captionLogoWindow->showAt(toScreen(plan.logo), false);
}

void Win32Window::layName(const CaptionPlan& plan, bool visible) {
  if (captionNameWindow == nullptr) return;
  if (!visible || captionName.empty()) {
    captionNameWindow->hide();
    nameDrawnKey.clear();
    return;
  }
  std::string key = nameKey(captionName, plan.namePixels, plan.nameWidest);
  // Draws a new bitmap only when the name, its height or its widest change. Its size is kept so
  // that later calls can place it without redrawing.
  if (key != nameDrawnKey) {
    const OverlayFont font = captionNameFont(plan.namePixels);
    const std::int32_t shadow = nameShadowOffset(plan.namePixels);
    const TextSize size = nameBitmapSize(captionNameWindow->measure(font, captionName, 0), shadow, plan.nameWidest);
    // The text box starts one pixel in and ends shadow + 1 short of the right and bottom edges,
    // leaving the shadow its room.
    const Rect box{1, 1, size.width - shadow - 1, size.height - shadow - 1};
    const std::vector<std::uint8_t> coverage =
        captionNameWindow->textCoverage(font, captionName, size.width, size.height, box);
    captionNameWindow->putPixels(size.width, size.height,
                                 shadowedName(coverage, size.width, size.height, shadow));
    nameBitmapWidth = size.width;
    nameBitmapHeight = size.height;
    nameDrawnKey = std::move(key);
  }
  captionNameWindow->setOpacity(layeredOpacity(captionNameOpacity));
  // The bitmap's bottom stands on the plan's bottom line, and its left edge is at nameLeft.
  const Rect rect{plan.nameLeft, plan.bottom - nameBitmapHeight, plan.nameLeft + nameBitmapWidth, plan.bottom};
  captionNameWindow->showAt(toScreen(rect), false);
}

}  // namespace lum::win
