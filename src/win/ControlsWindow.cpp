/*
 * Owns the controls window: it makes the window on a chosen monitor, keeps its view in step with
 * the menu model, lays it out, paints it, and turns its events into commands and keys. tick is the
 * driver. It drains the window's queued events, then rereads the menu every half second, or sooner
 * when a click or key asked for it. It paints only once invalidate has marked a paint as wanted.
 * The window's rectangle is remembered on close and reused by the next show.
 */
#include "win/ControlsWindow.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "os/VirtualKeys.h"
#include "win/ControlsPainter.h"
#include "win/MonitorGeometry.h"

namespace lum::win {
namespace {

constexpr const char* windowTitle = "Sonorelume Live Wallpaper";
constexpr const char* windowClass = "SonorelumeControls";
constexpr double windowWidthDip = 340;
constexpr double marginDip = 12;
constexpr int defaultRows = 7;  // one volume header and seven places
constexpr int leastRows = 3;
constexpr double refreshSeconds = 0.5;

// Where a window may go on a monitor: its work area, or the whole monitor when the work area is unknown.
os::ScreenRect usableArea(const os::MonitorDescription& monitor) {
  return monitor.workArea.empty() ? monitor.bounds : monitor.workArea;
}

}  // namespace

// Starts in the light palette; applyTheme replaces it when the window is made.
BackdropController::BackdropController(std::unique_ptr<os::ControlsDesk> desk, MenuModelSource source,
                                       CommandCallback command, KeyCallback key)
    : desk_(std::move(desk)), source_(std::move(source)), command_(std::move(command)), key_(std::move(key)),
      palette_(lightControlsPalette()) {}

BackdropController::~BackdropController() { close(); }

// Widths come from the body font. With no fonts, or a string too long for an int32 width, the
// width is 0, so layout can still run before fonts exist.
TextWidth BackdropController::measure() const {
  return [this](std::string_view text) -> std::int32_t {
    if (fonts_ == nullptr || text.size() > std::size_t{std::numeric_limits<std::int32_t>::max()}) return 0;
    return fonts_->width(bodyFont, text);
  };
}

void BackdropController::show() {
  if (desk_ == nullptr || (window_ == nullptr && !makeWindow())) return;
  refreshWanted_ = true;
  // refresh relayouts only when the menu changed since the last read, so the invalidate that
  // follows makes sure the first paint happens either way.
  refresh();
  window_->show();
  invalidate();
  paintIfWanted();
}

void BackdropController::tick() {
  if (window_ == nullptr) return;
  for (const os::ControlsEvent& event : window_->takeEvents()) {
    handle(event);
    // Handling an event may destroy the window, so the loop stops before touching it again.
    if (window_ == nullptr) return;
  }
  if (!window_->visible() || window_->minimised()) return;
  const double now = desk_->nowSeconds();
  // lastRefresh_ > now catches a clock that went backwards, which would otherwise hold off
  // refreshes until it caught up.
  if (refreshWanted_ || now - lastRefresh_ >= refreshSeconds || lastRefresh_ > now) refresh();
  paintIfWanted();
}

void BackdropController::close() {
  if (window_ == nullptr) return;
  // The frame is kept only when the window is not minimised and the rectangle is not empty;
  // otherwise the earlier remembered rectangle stays.
  if (!window_->minimised()) {
    const os::ScreenRect frame = window_->frameRect();
    if (!frame.empty()) remembered_ = frame;
  }
  window_->destroy();
  window_.reset();
  // The window is gone, so pointer state and the cached size limits are cleared. The stale cache
  // would otherwise stop applySizeLimits from sending limits to the next window.
  hover_ = {};
  pressed_ = {};
  thumbDrag_ = {};
  pointerTracked_ = false;
  sizeLimits_.reset();
}

// The primary monitor, or the one under the remembered rectangle (forgetting it when no monitor is there).
std::optional<std::size_t> BackdropController::chooseMonitor(const std::vector<os::MonitorDescription>& monitors) {
  if (monitors.empty()) {
    remembered_.reset();
    return std::nullopt;
  }
  // The remembered rectangle picks the monitor it overlaps most. Only a strictly larger area wins,
  // so a tie keeps the earlier monitor.
  if (remembered_) {
    const std::vector<MonitorInfo> infos = monitorInfos(monitors);
    std::optional<std::size_t> best;
    std::int64_t bestArea = 0;
    for (std::size_t i = 0; i < infos.size(); ++i) {
      const std::int64_t area = overlapArea(infos[i].bounds, *remembered_);
      if (area > bestArea) {
        bestArea = area;
        best = i;
      }
    }
    if (best) return best;
    remembered_.reset();
  }
  const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const auto& m) { return m.primary; });
  return primary != monitors.end() ? static_cast<std::size_t>(primary - monitors.begin()) : 0;
}

std::int32_t BackdropController::outerHeight(std::int32_t clientHeight) const {
  const os::FrameInsets frame = desk_->frameInsets();
  return clientHeight + frame.top + frame.bottom;
}

// The window's default place: 340 DIP wide and tall enough for seven place rows (but no less than three
// and no taller than the work area allows), in the bottom-right corner of the work area.
os::ScreenRect BackdropController::cornerRect(const os::MonitorDescription* monitor) const {
  const os::ScreenRect area = monitor != nullptr ? usableArea(*monitor) : os::ScreenRect{};
  const os::FrameInsets frame = desk_->frameInsets();
  const std::int32_t margin = scaledLength(marginDip, scale());
  const std::int32_t outerWidth = scaledLength(windowWidthDip, scale()) + frame.left + frame.right;
  const std::int32_t full = outerHeight(controlsHeightForRows(view_, scale(), measure(), defaultRows));
  const std::int32_t least = outerHeight(controlsHeightForRows(view_, scale(), measure(), leastRows));
  // Example at scale 1: a 1000 px tall work area leaves room 1000 - 24 = 976. With full 600 the
  // height is 600; with full 1200 it is 976. least wins only when it exceeds room.
  const auto room = static_cast<std::int32_t>(area.height() - 2 * margin);
  const std::int32_t height = std::max(least, std::min(full, room));
  // max keeps the left and top edges inside the area even when the area is narrower or shorter
  // than the window.
  const std::int32_t x = std::max(area.left, area.right - outerWidth - margin);
  const std::int32_t y = std::max(area.top, area.bottom - margin - height);
  return {x, y, x + outerWidth, y + height};
}

bool BackdropController::makeWindow() {
  const std::vector<os::MonitorDescription> monitors = desk_->monitors();
  const std::optional<std::size_t> monitor = chooseMonitor(monitors);
  const std::uint32_t monitorDpi = monitor ? desk_->monitorDpi(*monitor) : 0;
  // Without a monitor, or with an unknown DPI, 96 (scale 1) is assumed.
  dpi_ = monitorDpi != 0 ? monitorDpi : 96;
  makeFonts();
  // The view is read before the window is placed, because the corner's heights depend on it.
  view_ = ControlsView::fromMenu(source_ ? source_() : MenuRows{});
  const os::MonitorDescription* corner = monitor ? &monitors[*monitor] : nullptr;
  const os::FrameInsets frameBefore = desk_->frameInsets();
  const os::ScreenRect rect = remembered_ ? *remembered_ : cornerRect(corner);
  window_ = desk_->makeWindow(windowTitle, windowClass, rect);
  if (window_ == nullptr) return false;
  // The window manager may tell its frame only once there is a window to ask about: the corner's outer size
  // counts the frame, so the corner is worked out again with it.
  if (!remembered_ && desk_->frameInsets() != frameBefore) window_->place(cornerRect(corner));
  const std::uint32_t windowDpi = window_->dpi();
  // The window may land at another DPI than the chosen monitor's, so the fonts are remade at the
  // window's own DPI.
  if (windowDpi != 0 && windowDpi != dpi_) {
    dpi_ = windowDpi;
    makeFonts();
  }
  applyTheme();
  relayout();
  revealCurrentPlace();
  return true;
}

// The work area's height on the monitor the window is on most, less the frame; no limit without monitors.
std::int32_t BackdropController::greatestClientHeight() const {
  const std::vector<MonitorInfo> monitors = monitorInfos(desk_->monitors());
  const int index = monitorOverlappingMost(monitors, window_->frameRect());
  if (index < 0) return std::numeric_limits<std::int32_t>::max();
  const MonitorInfo& monitor = monitors[static_cast<std::size_t>(index)];
  const os::ScreenRect& area = monitor.workArea.empty() ? monitor.bounds : monitor.workArea;
  const os::FrameInsets frame = desk_->frameInsets();
  return static_cast<std::int32_t>(area.height()) - frame.top - frame.bottom;
}

// The width is fixed; the height runs from room for three place rows to the work area's height.
void BackdropController::applySizeLimits() {
  const std::int32_t width = scaledLength(windowWidthDip, scale());
  const std::int32_t least = controlsHeightForRows(view_, scale(), measure(), leastRows);
  // Equal minimum and maximum widths fix the width. The maximum height is raised to least, so the
  // range never inverts on a short work area.
  const std::array<std::int32_t, 4> limits{width, least, width, std::max(least, greatestClientHeight())};
  // relayout runs this on every resize, so unchanged limits are not sent again.
  if (sizeLimits_ == limits) return;
  sizeLimits_ = limits;
  window_->setSizeLimits(limits[0], limits[1], limits[2], limits[3]);
}

void BackdropController::applyTheme() {
  const ControlsLook look = controlsLook(desk_->theme());
  palette_ = look.palette;
  if (window_ != nullptr) window_->setDarkTitleBar(look.darkTitleBar);
}

void BackdropController::makeFonts() {
  fonts_ = desk_->makeFonts(controlsFontRequests(scale()));
  glyphFontPresent_ = fonts_ != nullptr && controlsGlyphFontPresent(*fonts_);
}

void BackdropController::refresh() {
  ControlsView fresh = ControlsView::fromMenu(source_ ? source_() : MenuRows{});
  refreshWanted_ = false;
  // The stamp is taken even when nothing changed, so the half-second wait restarts after every
  // read.
  lastRefresh_ = desk_->nowSeconds();
  if (window_ == nullptr || fresh == view_) return;
  // Compared before view_ is replaced. Only a move of the current place scrolls the list, so the
  // user's own scrolling survives other changes.
  const bool currentMoved = fresh.currentPlaceCommand() != view_.currentPlaceCommand();
  view_ = std::move(fresh);
  relayout();
  if (currentMoved) revealCurrentPlace();
  if (!thumbDrag_.active) hoverAtPointer();
  invalidate();
}

void BackdropController::relayout() {
  if (window_ == nullptr) return;
  layout_ = layoutControls(view_, window_->clientWidth(), window_->clientHeight(), scale(), measure());
  // A new layout may shorten the list, so the old offset is clamped into its new range.
  listOffset_ = clampListOffset(layout_, listOffset_);
  applySizeLimits();
}

void BackdropController::revealCurrentPlace() { listOffset_ = revealCurrent(view_, layout_, listOffset_); }

void BackdropController::scrollTo(std::int32_t offset) {
  const std::int32_t clamped = clampListOffset(layout_, offset);
  if (clamped == listOffset_) return;
  listOffset_ = clamped;
  if (!thumbDrag_.active) hoverAtPointer();
  invalidate();
}

// What lies under the pointer now, while the window follows the pointer.
void BackdropController::hoverAtPointer() {
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (window_ == nullptr || !window_->pointer(x, y)) return;
  // Unless a pointer move has been seen since the pointer last left the window, nothing counts as
  // hovered.
  hover_ = pointerTracked_ ? hitTestControls(view_, layout_, listOffset_, x, y) : ControlHit{};
}

void BackdropController::paintIfWanted() {
  if (!paintWanted_ || window_ == nullptr || !window_->visible() || fonts_ == nullptr) return;
  paintWanted_ = false;
  // paintWanted_ is cleared first, so a zero-sized client area drops the request instead of
  // retrying it every tick.
  if (window_->clientWidth() <= 0 || window_->clientHeight() < 1) return;
  // The client size can differ from the last layout's, so the layout is redone to match it before
  // painting.
  if (layout_.width != window_->clientWidth() || layout_.height != window_->clientHeight()) relayout();
  const ControlsScene scene{view_,  layout_,  palette_,           listOffset_,
                            hover_, pressed_, thumbDrag_.active, glyphFontPresent_};
  window_->paint(*fonts_, [&](os::ControlsCanvas& canvas) { paintControls(canvas, *fonts_, scene); });
}

void BackdropController::forgetPointer() {
  hover_ = {};
  pressed_ = {};
  thumbDrag_ = {};
}

void BackdropController::handle(const os::ControlsEvent& event) {
  using Kind = os::ControlsEvent::Kind;
  switch (event.kind) {
    // Closing only hides; the window and its state stay for the next show.
    case Kind::closeRequested: window_->hide(); break;
    case Kind::destroyed:
      window_.reset();
      forgetPointer();
      pointerTracked_ = false;
      sizeLimits_.reset();
      break;
    case Kind::scaleChanged: scaleChanged(); break;
    case Kind::resized:
      relayout();
      invalidate();
      break;
    case Kind::themeChanged:
      applyTheme();
      makeFonts();
      relayout();
      invalidate();
      break;
    case Kind::exposed: invalidate(); break;
    case Kind::pointerMoved: pointerMoved(event.x, event.y); break;
    case Kind::pointerLeft:
      pointerTracked_ = false;
      if (hover_ != ControlHit{}) {
        hover_ = {};
        invalidate();
      }
      break;
    case Kind::buttonDown: buttonDown(event.x, event.y); break;
    case Kind::buttonUp: buttonUp(event.x, event.y); break;
    case Kind::wheel: scrollTo(wheelScroll(layout_, listOffset_, event.delta, desk_->wheelScrollLines())); break;
    case Kind::keyDown: keyDown(event); break;
    case Kind::grabLost:
      if (thumbDrag_.active || pressed_ != ControlHit{}) {
        thumbDrag_ = {};
        pressed_ = {};
        invalidate();
      }
      break;
  }
}

void BackdropController::scaleChanged() {
  const std::uint32_t dpi = window_->dpi();
  if (dpi != 0) dpi_ = dpi;
  makeFonts();
  relayout();
  invalidate();
}

void BackdropController::pointerMoved(std::int32_t x, std::int32_t y) {
  pointerTracked_ = true;
  if (thumbDrag_.active) {
    // The drag adds the pointer's travel since the press to the offset at the press, so the thumb
    // follows the pointer without drift.
    scrollTo(thumbDragScroll(layout_, thumbDrag_.startOffset, y - thumbDrag_.startY));
    return;
  }
  const ControlHit hit = hitTestControls(view_, layout_, listOffset_, x, y);
  if (hit == hover_) return;
  hover_ = hit;
  invalidate();
}

void BackdropController::buttonDown(std::int32_t x, std::int32_t y) {
  const ControlHit hit = hitTestControls(view_, layout_, listOffset_, x, y);
  if (hit.kind == ControlKind::scrollbar) {
    // A press on the scrollbar starts a drag from its y and the current offset. A press on a hit
    // with no command only repaints.
    thumbDrag_ = {true, y, listOffset_};
  } else if (hit.command != 0) {
    pressed_ = hit;
    hover_ = hit;
  }
  invalidate();
}

// A click is a press and a release on the same control; a press released elsewhere sends nothing.
void BackdropController::buttonUp(std::int32_t x, std::int32_t y) {
  const ControlHit hit = hitTestControls(view_, layout_, listOffset_, x, y);
  const ControlHit was = std::exchange(pressed_, {});
  thumbDrag_.active = false;
  // Example: a press on Next released over Previous gives two different hits, so nothing is sent.
  // A press and release both on Next sends its id once.
  if (was.command != 0 && was == hit) {
    if (command_) command_(was.command);
    // The menu is reread on the next tick, so the controls show the command's effect.
    refreshWanted_ = true;
  }
  hover_ = hit;
  invalidate();
}

void BackdropController::keyDown(const os::ControlsEvent& event) {
  if (!event.system && event.key == os::vk::escape) {
    window_->hide();
    return;
  }
  // Plain keys go first to the list's scrolling. A key that keyScroll does not use falls through
  // to the key callback.
  if (!event.system && !event.control) {
    if (const std::optional<std::int32_t> offset = keyScroll(layout_, listOffset_, event.key)) {
      scrollTo(*offset);
      return;
    }
  }
  // Auto-repeats are not passed on, so a held key sends one key callback.
  if (!event.repeat) {
    if (key_) key_(event.key, event.system, event.control);
    refreshWanted_ = true;
  }
  // Alt+F4 closes an ordinary window; closing this one only hides it.
  if (event.system && event.key == os::vk::f4) window_->hide();
}

}  // namespace lum::win
