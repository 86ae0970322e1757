/*
 * Computes pixel rectangles for the controls window from a ControlsView, and answers hit tests and
 * scroll offsets against the result. A Builder fills one ControlsLayout in a fixed order. The top
 * rows fix the list's top, the bottom stack is placed from the bottom edge up, the cycling rows
 * sit above it, and the list viewport takes the room between. List spans are then laid out in
 * content coordinates from 0. The free functions below only read a finished layout, and every
 * offset they return passes through clampListOffset, so a stale offset from before a resize still
 * lands in range.
 */
#include "win/ControlsLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "os/VirtualKeys.h"

namespace lum::win {
namespace {

constexpr std::int32_t measureHeight = 65536;  // a client tall enough that the list never runs out of room
// Only fixedControlsHeight uses this width; the heights it derives do not depend on it, since
// every row height in the Builder is a fixed scaled length.
constexpr double windowWidthDip = 340;

// Half-open test: a point on the right or bottom edge belongs to the neighbouring rectangle, so
// two adjacent zones never both claim it.
bool inside(const ClientRect& r, std::int32_t x, std::int32_t y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

std::int32_t widthOf(const TextWidth& measure, std::string_view text) { return measure ? measure(text) : 0; }

// A button counts as present when it carries a nonzero command; a row with no present button is
// left out altogether.
bool anyPresent(const auto& buttons) {
  return std::any_of(buttons.begin(), buttons.end(), [](const ControlsButton& b) { return b.command != 0; });
}

// The lengths of one layout, each scaled on its own.
struct Lengths {
  // Rounding each length separately keeps a given row the same pixel size wherever it appears; at
  // scale 1.25, for instance, edge is 20, gap 10, button 40 and row gap 5.
  explicit Lengths(double s)
      : edge(scaledLength(16, s)), gap(scaledLength(8, s)), button(scaledLength(32, s)),
        rowGap(scaledLength(4, s)), header(scaledLength(20, s)), pad(scaledLength(12, s)),
        volumeHeader(scaledLength(28, s)), placeRow(scaledLength(32, s)), packLine(scaledLength(40, s)) {}
  std::int32_t edge, gap, button, rowGap, header, pad, volumeHeader, placeRow, packLine;
};

class Builder {
 public:
  Builder(const ControlsView& view, std::int32_t width, std::int32_t height, double scale,
          const TextWidth& measure)
      : view_(view), measure_(measure), n_(scale) {
    // Negative sizes become 0, and the right margin is held at or right of the left one, so a
    // client narrower than two edges gives a zero-width column rather than inverted rectangles;
    // width 20 at scale 1 gives left 16 and right 16.
    out_.width = std::max(0, width);
    out_.height = std::max(0, height);
    out_.scale = scale;
    left_ = n_.edge;
    right_ = std::max(out_.width - n_.edge, left_);
  }

  ControlsLayout build() {
    const std::int32_t listTop = topRows();
    std::int32_t bottom = bottomStack();
    // The bottom stack answers a row bottom one gap above its topmost button, so adding the gap
    // back and taking an edge puts the cycling rows an edge above that button; with no bottom
    // buttons the same sum starts from height minus edge.
    const std::int32_t listBottom = cyclingBlock(bottom + n_.gap - n_.edge);
    // The viewport's bottom is never above its top, so a client too short for every row gives an
    // empty list rather than an inverted one.
    out_.list = {left_, listTop, right_, std::max(listBottom, listTop)};
    listContent();
    return std::move(out_);
  }

 private:
  void zone(ControlKind kind, std::uint64_t index, ClientRect rect) { out_.zones.push_back({kind, index, rect}); }
  bool present(const ControlsButton& button) const { return button.command != 0; }
  // The width of each of two side-by-side buttons with one gap between them, never negative; 308
  // pixels of room at scale 1 gives (308 − 8) / 2 = 150.
  std::int32_t half() const { return std::max(0, (right_ - left_ - n_.gap) / 2); }

  // The title, the star, previous and next, and the "Places" header; answers the list's top.
  std::int32_t topRows() {
    const std::int32_t top = n_.edge;
    const std::int32_t B = n_.button;
    // The title always leaves a button width plus a gap on the right for the star, whether or not
    // the star is present.
    out_.title = {left_, top, std::max(right_ - n_.gap - B, left_), top + B};
    if (present(view_.favorite)) zone(ControlKind::favorite, 0, {std::max(right_ - B, left_), top, right_, top + B});
    const std::int32_t y1 = top + n_.gap + B;
    if (present(view_.previous)) zone(ControlKind::previous, 0, {left_, y1, left_ + half(), y1 + B});
    if (present(view_.next)) zone(ControlKind::next, 0, {right_ - half(), y1, right_, y1 + B});
    const std::int32_t y2 = y1 + B + n_.edge;
    out_.placesHeader = {left_, y2, right_, y2 + n_.header};
    return y2 + n_.header + n_.rowGap;
  }

  // Leave and exit, then the pictures and videos buttons, from the bottom edge up; answers the new bottom.
  std::int32_t bottomStack() {
    std::int32_t b = out_.height - n_.edge;
    const std::int32_t B = n_.button;
    const bool leave = present(view_.leave);
    const bool exit = present(view_.exit);
    // Both present: each takes half the row; only one: it takes the full width; neither: the stack
    // starts right at the edge.
    if (leave && exit) {
      zone(ControlKind::leave, 0, {left_, b - B, left_ + half(), b});
      zone(ControlKind::exit, 0, {right_ - half(), b - B, right_, b});
    } else if (leave || exit) {
      zone(leave ? ControlKind::leave : ControlKind::exit, 0, {left_, b - B, right_, b});
    }
    if (leave || exit) b -= B + n_.gap;
    // Listed bottom to top, so pictures ends up topmost; each present button takes the full width
    // and lifts the bottom by one button and one gap.
    const std::pair<ControlKind, const ControlsButton*> stacked[] = {
        {ControlKind::videosAside, &view_.videosAside},
        {ControlKind::videos, &view_.videos},
        {ControlKind::picturesAside, &view_.picturesAside},
        {ControlKind::pictures, &view_.pictures}};
    for (const auto& [kind, button] : stacked) {
      if (!present(*button)) continue;
      zone(kind, 0, {left_, b - B, right_, b});
      b -= B + n_.gap;
    }
    return b;
  }

  // The period and scope rows above row bottom `c`; answers the list's bottom.
  std::int32_t cyclingBlock(std::int32_t c) {
    const std::int32_t B = n_.button;
    if (anyPresent(view_.periods)) {
      // Every and minutes are sized to their measured text, and the period buttons share the space
      // between them with equal weights; with an empty measure both labels shrink to zero width at
      // the margins.
      out_.every = {left_, c - B, std::min(left_ + widthOf(measure_, "Every"), right_), c};
      out_.minutes = {std::max(right_ - widthOf(measure_, "minutes"), left_), c - B, right_, c};
      std::vector<std::uint64_t> indices;
      for (std::uint64_t i = 0; i < view_.periods.size(); ++i)
        if (present(view_.periods[i])) indices.push_back(i);
      row(ControlKind::period, indices, std::vector<std::int64_t>(indices.size(), 1),
          out_.every.right + n_.gap, out_.minutes.left - n_.gap, c);
      c -= B + n_.gap;
    }
    // Without scope buttons there is no cycling header, and the list ends at c, which is a gap
    // above the period row or where the bottom stack left off.
    if (!anyPresent(view_.scopes)) return c;
    std::vector<std::uint64_t> indices;
    std::vector<std::int64_t> weights;
    for (std::uint64_t i = 0; i < view_.scopes.size(); ++i) {
      if (!present(view_.scopes[i])) continue;
      indices.push_back(i);
      // Scope buttons share the row in proportion to their label width plus 12 DIP of padding on
      // each side, so a longer label gets a wider button.
      weights.push_back(std::int64_t{widthOf(measure_, view_.scopes[i].label)} + 2 * n_.pad);
    }
    row(ControlKind::scope, indices, weights, left_, right_, c);
    // The header sits a row gap above the scope row, and the list stops an edge above the header.
    out_.cyclingHeader = {left_, c - B - n_.rowGap - n_.header, right_, c - B - n_.rowGap};
    return out_.cyclingHeader.top - n_.edge;
  }

  void row(ControlKind kind, const std::vector<std::uint64_t>& indices, const std::vector<std::int64_t>& weights,
           std::int32_t x0, std::int32_t x1, std::int32_t bottom) {
    // indices and weights always have the same length, and segmentRow answers one segment per
    // weight, so segments[i] exists for every index.
    const std::vector<Segment> segments = segmentRow(x0, x1, weights, n_.rowGap);
    for (std::size_t i = 0; i < indices.size(); ++i)
      zone(kind, indices[i], {segments[i].left, bottom - n_.button, segments[i].right, bottom});
  }

  void listContent() {
    // Content starts at 0 with a header per volume, then a row per place. At scale 1, volumes of 3
    // and 1 places give 28 + 96 + 28 + 32 = 184 pixels, and 224 with a pack line.
    std::int32_t y = 0;
    for (std::uint64_t v = 0; v < view_.volumes.size(); ++v) {
      out_.spans.push_back({ListSpan::Kind::volumeHeader, v, 0, y, y + n_.volumeHeader});
      y += n_.volumeHeader;
      for (std::uint64_t p = 0; p < view_.volumes[v].places.size(); ++p) {
        out_.spans.push_back({ListSpan::Kind::placeRow, v, p, y, y + n_.placeRow});
        y += n_.placeRow;
      }
    }
    if (!view_.packText.empty()) {
      out_.spans.push_back({ListSpan::Kind::packLine, 0, 0, y, y + n_.packLine});
      y += n_.packLine;
    }
    out_.contentHeight = y;
  }

  const ControlsView& view_;
  const TextWidth& measure_;
  Lengths n_;
  ControlsLayout out_;
  std::int32_t left_ = 0;
  std::int32_t right_ = 0;
};

std::int64_t viewportHeight(const ControlsLayout& layout) { return std::max<std::int64_t>(0, layout.list.height()); }

// The thumb's length for a list that does not fit, 0 when it fits or either length would be under a pixel.
std::int64_t thumbLength(const ControlsLayout& layout) {
  const std::int64_t h = viewportHeight(layout);
  const std::int64_t content = layout.contentHeight;
  // No thumb when the viewport is empty, the content fits, or the 10-DIP scroll strip rounds to
  // nothing. Otherwise the length is the viewport's share of the content, at least 24 DIP but
  // never longer than the viewport: h 200 with content 800 gives 50, and content 10000 gives 4,
  // raised to 24.
  if (h < 1 || h >= content || scaledLength(10, layout.scale) < 1) return 0;
  const std::int64_t least = std::min<std::int64_t>(scaledLength(24, layout.scale), h);
  return std::max(least, h * h / content);
}

}  // namespace

std::int32_t scaledLength(double dip, double scale) {
  // !(scale > 0) also catches NaN; this fallback truncates dip instead of rounding it.
  if (!(scale > 0) || !std::isfinite(scale)) return static_cast<std::int32_t>(dip);
  return static_cast<std::int32_t>(std::lround(dip * scale));
}

ControlsLayout layoutControls(const ControlsView& view, std::int32_t width, std::int32_t height, double scale,
                              const TextWidth& measure) {
  return Builder(view, width, height, scale, measure).build();
}

std::int32_t fixedControlsHeight(const ControlsView& view, double scale, const TextWidth& measure) {
  const ControlsLayout layout =
      layoutControls(view, scaledLength(windowWidthDip, scale), measureHeight, scale, measure);
  // Whatever the measuring height leaves after the viewport is the height of everything else.
  return measureHeight - static_cast<std::int32_t>(layout.list.height());
}

std::int32_t controlsHeightForRows(const ControlsView& view, double scale, const TextWidth& measure, int rows) {
  // One 28-DIP header and rows of 32 DIP are scaled as a single length, so the sum can differ by a
  // pixel from the Builder's per-length rounding.
  return fixedControlsHeight(view, scale, measure) + scaledLength(28.0 + 32.0 * rows, scale);
}

std::vector<Segment> segmentRow(std::int32_t x0, std::int32_t x1, const std::vector<std::int64_t>& weights,
                                std::int32_t gap) {
  std::vector<Segment> segments;
  if (weights.empty()) return segments;
  const auto n = static_cast<std::int64_t>(weights.size());
  // The room left for buttons after the gaps between them, never below 0; weights under 1 count as
  // 1, so total is never 0.
  const std::int64_t avail = std::max<std::int64_t>(0, std::int64_t{x1} - x0 - (n - 1) * gap);
  std::int64_t total = 0;
  for (std::int64_t w : weights) total += std::max<std::int64_t>(1, w);
  std::int64_t cumulative = 0;
  std::int64_t left = x0;
  for (std::int64_t i = 0; i < n; ++i) {
    cumulative += std::max<std::int64_t>(1, weights[static_cast<std::size_t>(i)]);
    // Each right edge comes from the running weight sum rather than from adding widths, so
    // rounding never accumulates, and the last edge is pinned to x1. With x0 0, x1 100, gap 4 and
    // weights 1,1,1, the room is 92, the rights are 30, 65 and 100, and the lefts are 0, 34 and
    // 69.
    const std::int64_t right = i == n - 1 ? x1 : x0 + i * gap + cumulative * avail / total;
    // A right edge before its left, which happens when the room is 0, is raised to the left so
    // that no segment is inverted.
    segments.push_back({static_cast<std::int32_t>(left), static_cast<std::int32_t>(std::max(right, left))});
    left = right + gap;
  }
  return segments;
}

const ControlsButton* buttonFor(const ControlsView& view, ControlKind kind, std::uint64_t index) {
  switch (kind) {
    case ControlKind::favorite: return &view.favorite;
    case ControlKind::previous: return &view.previous;
    case ControlKind::next: return &view.next;
    // Scope and period zones index the view's vectors; an index out of range answers null instead
    // of reading past the end.
    case ControlKind::scope: return index < view.scopes.size() ? &view.scopes[index] : nullptr;
    case ControlKind::period: return index < view.periods.size() ? &view.periods[index] : nullptr;
    case ControlKind::pictures: return &view.pictures;
    case ControlKind::picturesAside: return &view.picturesAside;
    case ControlKind::videos: return &view.videos;
    case ControlKind::videosAside: return &view.videosAside;
    case ControlKind::leave: return &view.leave;
    case ControlKind::exit: return &view.exit;
    default: return nullptr;
  }
}

ControlHit hitTestControls(const ControlsView& view, const ControlsLayout& layout, std::int32_t offset,
                           std::int32_t x, std::int32_t y) {
  // Outside the viewport the first zone containing the point decides; if its button is absent or
  // disabled the answer is no hit, and later zones are not tried.
  if (!inside(layout.list, x, y)) {
    for (const ControlZone& zone : layout.zones) {
      if (!inside(zone.rect, x, y)) continue;
      const ControlsButton* button = buttonFor(view, zone.kind, zone.index);
      if (button == nullptr || button->command == 0 || !button->enabled) return {};
      return {zone.kind, zone.index, button->command};
    }
    return {};
  }
  // The right 10 DIP of the viewport act as the scroll strip only while a thumb is shown; the
  // painted rows stop short of the same strip.
  if (thumbLength(layout) > 0 && x >= layout.list.right - scaledLength(10, layout.scale))
    return {ControlKind::scrollbar, 0, 0};
  // The client y becomes a content y using the same clamped offset that painting uses, so a hit
  // matches what is on screen.
  const std::int64_t inContent = std::int64_t{y} + clampListOffset(layout, offset) - layout.list.top;
  for (std::size_t i = 0; i < layout.spans.size(); ++i) {
    const ListSpan& span = layout.spans[i];
    if (inContent < span.top || inContent >= span.bottom) continue;
    if (span.kind != ListSpan::Kind::placeRow || span.volume >= view.volumes.size()) return {};
    const std::vector<ControlsPlace>& places = view.volumes[span.volume].places;
    if (span.place >= places.size() || !places[span.place].enabled) return {};
    // The index is the span's position in layout.spans, not the place's index within its volume;
    // only enabled place rows hit, while headers and the pack line answer none.
    return {ControlKind::place, i, places[span.place].command};
  }
  return {};
}

std::int32_t greatestListOffset(const ControlsLayout& layout) {
  return static_cast<std::int32_t>(std::max<std::int64_t>(0, layout.contentHeight - viewportHeight(layout)));
}

std::int32_t clampListOffset(const ControlsLayout& layout, std::int64_t offset) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, greatestListOffset(layout)));
}

std::optional<ScrollThumb> scrollThumb(const ControlsLayout& layout, std::int32_t offset) {
  const std::int64_t length = thumbLength(layout);
  if (length < 1) return std::nullopt;
  const std::int64_t h = viewportHeight(layout);
  const std::int64_t greatest = greatestListOffset(layout);
  // greatest is positive here, because a thumb exists only when the content is taller than the
  // viewport. With h 200, content 800, length 50 and offset 300, the top is 300 × 150 / 600 = 75.
  const std::int64_t top = std::int64_t{clampListOffset(layout, offset)} * (h - length) / greatest;
  return ScrollThumb{static_cast<std::int32_t>(top), static_cast<std::int32_t>(length)};
}

std::int32_t thumbDragScroll(const ControlsLayout& layout, std::int32_t startOffset, std::int32_t dy) {
  const std::int64_t length = thumbLength(layout);
  const std::int64_t h = viewportHeight(layout);
  if (length < 1 || h - length <= 0) return clampListOffset(layout, startOffset);
  const std::int64_t content = layout.contentHeight;
  // Thumb travel maps to content travel by the ratio of the scrollable content to the thumb's free
  // track; with h 200, content 800 and length 50, a 15-pixel drag moves the offset 15 × 600 / 150
  // = 60.
  const std::int64_t moved = std::int64_t{startOffset} + std::int64_t{dy} * (content - h) / (h - length);
  return clampListOffset(layout, std::clamp<std::int64_t>(moved, 0, content));
}

std::int32_t revealCurrent(const ControlsView& view, const ControlsLayout& layout, std::int32_t offset) {
  for (const ListSpan& span : layout.spans) {
    if (span.kind != ListSpan::Kind::placeRow || span.volume >= view.volumes.size()) continue;
    const std::vector<ControlsPlace>& places = view.volumes[span.volume].places;
    if (span.place >= places.size() || !places[span.place].current) continue;
    const std::int64_t h = viewportHeight(layout);
    std::int64_t next = offset;
    // A row taller than the viewport, or one above it, is aligned to the top; a row below the
    // viewport is aligned to the bottom; a row already in view leaves the offset unchanged.
    if (span.bottom - span.top >= h || span.top < offset) {
      next = span.top;
    } else if (span.bottom > offset + h) {
      next = span.bottom - h;
    }
    return clampListOffset(layout, next);
  }
  // Without a current place the offset comes back unclamped.
  return offset;
}

std::int32_t wheelScroll(const ControlsLayout& layout, std::int32_t offset, std::int32_t delta, int linesPerNotch) {
  constexpr int pageLines = 1000;
  constexpr std::int64_t notch = 120;
  const std::int64_t line = std::max(1, scaledLength(16, layout.scale));
  const std::int64_t page = std::max<std::int64_t>(1, viewportHeight(layout));
  std::int64_t step = std::int64_t{linesPerNotch} * line;
  // A page setting, or a step bigger than the viewport, scrolls one page per notch.
  if (linesPerNotch >= pageLines || step > page) step = page;
  // A positive delta scrolls up, hence the negative divisor. Partial notches scale in proportion,
  // truncated toward zero, and one event moves at most 4 pages; at scale 1 with 3 lines, delta 120
  // gives −48 and delta 40 gives −16.
  const std::int64_t change = std::clamp(step * delta / -notch, -4 * page, 4 * page);
  return clampListOffset(layout, std::int64_t{offset} + change);
}

std::optional<std::int32_t> keyScroll(const ControlsLayout& layout, std::int32_t offset, int key) {
  // A line here is one place row of 32 DIP; a page keeps one line of overlap but is never shorter
  // than a line.
  const std::int64_t line = scaledLength(32, layout.scale);
  const std::int64_t page = std::max(viewportHeight(layout) - line, line);
  std::int64_t next = offset;
  switch (key) {
    case os::vk::up: next -= line; break;
    case os::vk::down: next += line; break;
    case os::vk::pageUp: next -= page; break;
    case os::vk::pageDown: next += page; break;
    case os::vk::home: next = 0; break;
    // End asks for the whole content height and relies on the clamp to stop at the greatest
    // offset.
    case os::vk::end: next = layout.contentHeight; break;
    // Any other key answers none, leaving it to the caller.
    default: return std::nullopt;
  }
  return clampListOffset(layout, next);
}

}  // namespace lum::win
