#pragma once
// Where the controls window puts what it shows, for one client size: the title row with the favourite star,
// previous and next, the "Places" header over a scrolling list of volumes and places, and, stacked from the
// bottom edge up, leave and exit, the pictures and videos buttons and the automatic-cycling block. The list
// takes whatever height is left. The same layout answers hit tests and carries the list's scrolling
// geometry. Lengths are given at 96 DPI and scaled one by one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "os/ScreenRect.h"
#include "win/ControlsView.h"

namespace lum::win {

using ClientRect = os::ScreenRect;  // client pixels; right and bottom one past the edge

// The pixel width of UTF-8 text in the controls' body font.
using TextWidth = std::function<std::int32_t(std::string_view)>;

enum class ControlKind : std::uint8_t {
  none = 0,
  favorite = 1,
  previous = 2,
  next = 3,
  place = 4,
  scope = 5,
  period = 6,
  pictures = 7,
  picturesAside = 8,
  videos = 9,
  videosAside = 10,
  leave = 11,
  exit = 12,
  scrollbar = 13,
};

struct ControlZone {
  ControlKind kind = ControlKind::none;
  std::uint64_t index = 0;  // the scope or period index, else 0
  ClientRect rect;
  friend bool operator==(const ControlZone&, const ControlZone&) = default;
};

struct ListSpan {
  enum class Kind : std::uint8_t { volumeHeader = 0, placeRow = 1, packLine = 2 };
  Kind kind = Kind::volumeHeader;
  std::uint64_t volume = 0;
  std::uint64_t place = 0;  // within the volume
  std::int32_t top = 0;     // pixels from the top of the list's content
  std::int32_t bottom = 0;
  friend bool operator==(const ListSpan&, const ListSpan&) = default;
};

struct ControlsLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  double scale = 1;
  ClientRect title;
  ClientRect placesHeader;
  ClientRect cyclingHeader;  // empty when there is no scope row
  ClientRect every;          // empty when there is no period row
  ClientRect minutes;
  ClientRect list;           // the list's viewport
  std::vector<ControlZone> zones;  // in the order they were made
  std::vector<ListSpan> spans;     // top to bottom
  std::int32_t contentHeight = 0;
};

struct ControlHit {
  ControlKind kind = ControlKind::none;
  std::uint64_t index = 0;     // scope or period index; for a place, the index of its list span
  std::uint32_t command = 0;   // 0 for none and for the scroll strip
  friend bool operator==(const ControlHit&, const ControlHit&) = default;
};

// A length of `dip` at 96 DPI in pixels at `scale`: lround(dip × scale), halves away from zero; `dip`
// itself when the scale is not a positive finite number.
std::int32_t scaledLength(double dip, double scale);

// Lays out `view` for a client of width × height pixels. An empty `measure` counts every width as 0.
ControlsLayout layoutControls(const ControlsView& view, std::int32_t width, std::int32_t height, double scale,
                              const TextWidth& measure);

// The client height everything but the list takes, and the height that leaves room for one volume header
// and `rows` place rows.
std::int32_t fixedControlsHeight(const ControlsView& view, double scale, const TextWidth& measure);
std::int32_t controlsHeightForRows(const ControlsView& view, double scale, const TextWidth& measure, int rows);

// One row of buttons from x0 to x1, 4 DIP apart, sharing the room by weight (each at least 1); the last
// button ends exactly at x1. Answers each button's left and right.
struct Segment {
  std::int32_t left = 0;
  std::int32_t right = 0;
  friend bool operator==(const Segment&, const Segment&) = default;
};
std::vector<Segment> segmentRow(std::int32_t x0, std::int32_t x1, const std::vector<std::int64_t>& weights,
                                std::int32_t gap);

// The button of the view a zone stands for; null for kinds that are not buttons or an index out of range.
const ControlsButton* buttonFor(const ControlsView& view, ControlKind kind, std::uint64_t index);

ControlHit hitTestControls(const ControlsView& view, const ControlsLayout& layout, std::int32_t offset,
                           std::int32_t x, std::int32_t y);

// Scrolling: offsets run from 0 to the greatest offset; every offset used is clamped into that range.
std::int32_t greatestListOffset(const ControlsLayout& layout);
std::int32_t clampListOffset(const ControlsLayout& layout, std::int64_t offset);

// The scroll thumb inside the viewport: its top below the viewport's top and its length; none when the list
// fits or the strip or thumb would be under a pixel.
struct ScrollThumb {
  std::int32_t top = 0;
  std::int32_t length = 0;
  friend bool operator==(const ScrollThumb&, const ScrollThumb&) = default;
};
std::optional<ScrollThumb> scrollThumb(const ControlsLayout& layout, std::int32_t offset);

// The list offset for a thumb dragged `dy` pixels from where it was at `startOffset`.
std::int32_t thumbDragScroll(const ControlsLayout& layout, std::int32_t startOffset, std::int32_t dy);

// The offset (clamped) that brings the first current place into view; `offset` itself without one.
std::int32_t revealCurrent(const ControlsView& view, const ControlsLayout& layout, std::int32_t offset);

// The offset after the wheel turned by `delta` (120 a notch, positive away from the user, which scrolls up)
// with `linesPerNotch` lines a notch (a page when 1,000 or more).
std::int32_t wheelScroll(const ControlsLayout& layout, std::int32_t offset, std::int32_t delta, int linesPerNotch);

// The offset after a scrolling key (Up, Down, Page Up, Page Down, Home, End: VirtualKeys.h); none for any
// other key.
std::optional<std::int32_t> keyScroll(const ControlsLayout& layout, std::int32_t offset, int key);

}  // namespace lum::win
