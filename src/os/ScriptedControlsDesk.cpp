/*
 * Test doubles for the controls desk. The desk hands out fonts and windows, and each window keeps
 * a reference back to the desk that made it. The desk's window pointer follows the last window
 * made until that window is destroyed or its destructor runs. A paint runs the caller's draw
 * function against a RecordingCanvas and keeps the recorded steps as the window's last paint.
 * Client sizes are read from the desk's decoration at each call, so changing the decoration
 * changes the client size of every live window.
 */
#include "os/ScriptedControlsDesk.h"

#include <algorithm>

namespace lum::os {

// Characters are counted as bytes that are not UTF-8 continuation bytes (10xxxxxx), and each is
// half the request's pixels wide, with integer division: 5 characters at 20 pixels give 50, and 3
// at 11 give 33/2 = 16. An unknown font index measures 0.
std::int32_t ScriptedControlsFonts::width(std::size_t font, std::string_view utf8) const {
  if (font >= fonts_.size()) return 0;
  const auto characters = std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
  return static_cast<std::int32_t>(characters * fonts_[font].pixels / 2);
}

// The family is compared exactly against the installed names. An unknown index gives an empty
// string.
std::string ScriptedControlsFonts::familyUsed(std::size_t font) const {
  if (font >= fonts_.size()) return {};
  const std::string& family = fonts_[font].family;
  return std::find(installed_.begin(), installed_.end(), family) != installed_.end() ? family : "DejaVu Sans";
}

namespace {

// Only kind and rect are set here; every other field keeps its default unless the caller fills it.
PaintStep step(PaintStep::Kind kind, const ScreenRect& rect) {
  PaintStep made;
  made.kind = kind;
  made.rect = rect;
  return made;
}

}  // namespace

void RecordingCanvas::fill(const ScreenRect& rect, std::uint32_t colour) {
  steps.push_back(step(PaintStep::Kind::fill, rect));
  steps.back().colour = colour;
}

void RecordingCanvas::roundRect(const ScreenRect& rect, std::int32_t ellipse, std::uint32_t fill,
                                std::uint32_t outline) {
  // The reference returned by emplace_back is filled in place; it stays valid only until the next
  // push onto steps.
  PaintStep& made = steps.emplace_back(step(PaintStep::Kind::roundRect, rect));
  made.ellipse = ellipse;
  made.colour = fill;
  made.outline = outline;
}

void RecordingCanvas::text(std::string_view utf8, const ScreenRect& rect, std::size_t font, std::uint32_t colour,
                           unsigned flags) {
  PaintStep& made = steps.emplace_back(step(PaintStep::Kind::text, rect));
  made.colour = colour;
  // The view is copied into a std::string, so the step outlives the caller's text.
  made.text = utf8;
  made.font = font;
  made.flags = flags;
}

void RecordingCanvas::clip(const ScreenRect& rect) { steps.push_back(step(PaintStep::Kind::clip, rect)); }

// An unclip step carries an empty rectangle.
void RecordingCanvas::unclip() { steps.push_back(step(PaintStep::Kind::unclip, {})); }

ScriptedControlsSurface::ScriptedControlsSurface(ScriptedControlsDesk& desk, const ScreenRect& rect)
    : frame(rect), desk_(desk) {}

// The desk's pointer is cleared only while it still names this window, so an older window going
// away leaves a newer one recorded.
ScriptedControlsSurface::~ScriptedControlsSurface() {
  if (desk_.window == this) desk_.window = nullptr;
}

// Showing also clears hidden and minimised, so visible() becomes true whatever came before.
void ScriptedControlsSurface::show() {
  shown = true;
  hidden = false;
  isMinimised = false;
  ++showCount;
}

void ScriptedControlsSurface::place(const ScreenRect& rect) { frame = rect; }

// Frame width less the desk's left and right decoration, never below 0: a 100-wide frame with 8
// and 8 gives 84, and a 10-wide one gives 0.
std::int32_t ScriptedControlsSurface::clientWidth() const {
  return std::max<std::int32_t>(0, static_cast<std::int32_t>(frame.width()) - desk_.decoration.left -
                                       desk_.decoration.right);
}

std::int32_t ScriptedControlsSurface::clientHeight() const {
  return std::max<std::int32_t>(0, static_cast<std::int32_t>(frame.height()) - desk_.decoration.top -
                                       desk_.decoration.bottom);
}

void ScriptedControlsSurface::setSizeLimits(std::int32_t leastWidth, std::int32_t leastHeight,
                                            std::int32_t greatestWidth, std::int32_t greatestHeight) {
  limits = {leastWidth, leastHeight, greatestWidth, greatestHeight};
}

// When the pointer is not known, x and y are left untouched.
bool ScriptedControlsSurface::pointer(std::int32_t& x, std::int32_t& y) const {
  if (!pointerKnown) return false;
  x = pointerX;
  y = pointerY;
  return true;
}

// The fonts are not used. The draw runs at once, its steps replace the previous paint, and the
// paint always reports success.
bool ScriptedControlsSurface::paint(const ControlsFonts&, const std::function<void(ControlsCanvas&)>& draw) {
  RecordingCanvas canvas;
  draw(canvas);
  lastPaint = std::move(canvas.steps);
  ++paintCount;
  return true;
}

// Destroying only drops the desk's pointer; the object itself lives on until its owner frees it.
void ScriptedControlsSurface::destroy() {
  if (desk_.window == this) desk_.window = nullptr;
}

// Monitors past the end of dpis read as 0.
std::uint32_t ScriptedControlsDesk::monitorDpi(std::size_t index) const {
  return index < dpis.size() ? dpis[index] : 0;
}

// A refused window records nothing: the title, class and count stay as they were. Otherwise the
// scripted decoration takes effect before the window is made, and the desk keeps a raw pointer
// while the caller owns the window.
std::unique_ptr<ControlsSurface> ScriptedControlsDesk::makeWindow(const std::string& title,
                                                                  const std::string& className,
                                                                  const ScreenRect& frame) {
  if (refuseWindows) return nullptr;
  lastTitle = title;
  lastClass = className;
  ++windowsMade;
  if (decorationOnceAWindowIsMade) decoration = *decorationOnceAWindowIsMade;
  auto made = std::make_unique<ScriptedControlsSurface>(*this, frame);
  window = made.get();
  return made;
}

// Each call copies the requests and the installed families as they are now, so later edits to
// installedFamilies leave fonts already made unchanged.
std::unique_ptr<ControlsFonts> ScriptedControlsDesk::makeFonts(const std::vector<FontRequest>& fonts) {
  ++fontsMade;
  return std::make_unique<ScriptedControlsFonts>(fonts, installedFamilies);
}

}  // namespace lum::os
