// Where the controls window puts its parts, how a point finds a control, and the list's scrolling: offsets,
// the thumb, dragging it, the wheel and the keys, and bringing the current place into view.
#include "win/ControlsLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "os/VirtualKeys.h"
#include "win/ControlsMenus.h"
#include "win/RectPrinting.h"

namespace lum::win {
namespace {

using os::ScreenRect;

// Seven pixels a byte, like a 14-pixel font that is half as wide as it is tall.
const TextWidth sevenEach = [](std::string_view text) { return static_cast<std::int32_t>(text.size() * 7); };

}  // namespace

void PrintTo(const ControlHit& hit, std::ostream* out) {
  *out << "{kind " << int(hit.kind) << ", index " << hit.index << ", command " << hit.command << "}";
}

namespace {

ControlsView fullView(int current = 2) { return ControlsView::fromMenu(fullModel(current)); }

// A view with one volume of `count` places, the one at `current` on screen.
ControlsView longList(int count, int current) {
  MenuRows rows{submenu("Places"), submenu("Volumes"), submenu("Volume 1")};
  for (int i = 0; i < count; ++i)
    rows.push_back(command(3000 + static_cast<std::uint32_t>(i), "Place " + std::to_string(i), i == current));
  rows.insert(rows.end(), {end(), end(), end()});
  return ControlsView::fromMenu(rows);
}

ScreenRect zoneRect(const ControlsLayout& layout, ControlKind kind, std::uint64_t index = 0) {
  for (const ControlZone& zone : layout.zones)
    if (zone.kind == kind && zone.index == index) return zone.rect;
  return {-1, -1, -1, -1};
}

TEST(ControlsLayout, EveryControlAt96Dpi) {
  const ControlsLayout layout = layoutControls(fullView(), 340, 700, 1.0, sevenEach);
  EXPECT_EQ(layout.title, (ScreenRect{16, 16, 284, 48}));
  EXPECT_EQ(zoneRect(layout, ControlKind::favorite), (ScreenRect{292, 16, 324, 48}));
  EXPECT_EQ(zoneRect(layout, ControlKind::previous), (ScreenRect{16, 56, 166, 88}));
  EXPECT_EQ(zoneRect(layout, ControlKind::next), (ScreenRect{174, 56, 324, 88}));
  EXPECT_EQ(layout.placesHeader, (ScreenRect{16, 104, 324, 124}));
  EXPECT_EQ(layout.list.top, 128);
  // From the bottom up: leave and exit side by side, then the four picture and video buttons.
  EXPECT_EQ(zoneRect(layout, ControlKind::leave), (ScreenRect{16, 652, 166, 684}));
  EXPECT_EQ(zoneRect(layout, ControlKind::exit), (ScreenRect{174, 652, 324, 684}));
  EXPECT_EQ(zoneRect(layout, ControlKind::videosAside), (ScreenRect{16, 612, 324, 644}));
  EXPECT_EQ(zoneRect(layout, ControlKind::videos), (ScreenRect{16, 572, 324, 604}));
  EXPECT_EQ(zoneRect(layout, ControlKind::picturesAside), (ScreenRect{16, 532, 324, 564}));
  EXPECT_EQ(zoneRect(layout, ControlKind::pictures), (ScreenRect{16, 492, 324, 524}));
  // The period row 16 above the pictures button, with "Every" (35) and "minutes" (49) at its ends.
  EXPECT_EQ(layout.every, (ScreenRect{16, 444, 51, 476}));
  EXPECT_EQ(layout.minutes, (ScreenRect{275, 444, 324, 476}));
  EXPECT_EQ(zoneRect(layout, ControlKind::period, 0), (ScreenRect{59, 444, 90, 476}));
  EXPECT_EQ(zoneRect(layout, ControlKind::period, 5), (ScreenRect{235, 444, 267, 476}));
  // Scopes shared by label width plus padding: 101, 87, 45 and 45 over 308 - 12 pixels.
  EXPECT_EQ(zoneRect(layout, ControlKind::scope, 0), (ScreenRect{16, 404, 123, 436}));
  EXPECT_EQ(zoneRect(layout, ControlKind::scope, 1), (ScreenRect{127, 404, 220, 436}));
  EXPECT_EQ(zoneRect(layout, ControlKind::scope, 2), (ScreenRect{224, 404, 272, 436}));
  EXPECT_EQ(zoneRect(layout, ControlKind::scope, 3), (ScreenRect{276, 404, 324, 436}));
  EXPECT_EQ(layout.cyclingHeader, (ScreenRect{16, 380, 324, 400}));
  EXPECT_EQ(layout.list, (ScreenRect{16, 128, 324, 364}));
  // Two volume headers, five places and the pack line.
  ASSERT_EQ(layout.spans.size(), 8u);
  EXPECT_EQ(layout.spans[0], (ListSpan{ListSpan::Kind::volumeHeader, 0, 0, 0, 28}));
  EXPECT_EQ(layout.spans[3], (ListSpan{ListSpan::Kind::placeRow, 0, 2, 92, 124}));
  EXPECT_EQ(layout.spans[4], (ListSpan{ListSpan::Kind::volumeHeader, 1, 0, 124, 152}));
  EXPECT_EQ(layout.spans[7], (ListSpan{ListSpan::Kind::packLine, 0, 0, 216, 256}));
  EXPECT_EQ(layout.contentHeight, 256);
}

TEST(ControlsLayout, LengthsScaleOneByOne) {
  const ControlsLayout layout = layoutControls(fullView(), 510, 1000, 1.5, sevenEach);
  EXPECT_EQ(layout.title, (ScreenRect{24, 24, 426, 72}));
  EXPECT_EQ(zoneRect(layout, ControlKind::favorite), (ScreenRect{438, 24, 486, 72}));
  EXPECT_EQ(zoneRect(layout, ControlKind::previous), (ScreenRect{24, 84, 249, 132}));
  EXPECT_EQ(layout.list.top, 192);
  EXPECT_EQ(layout.spans[1], (ListSpan{ListSpan::Kind::placeRow, 0, 0, 42, 90}));
  // A scale that is no number counts as 1.
  const ControlsLayout plain = layoutControls(fullView(), 340, 700, std::nan(""), sevenEach);
  EXPECT_EQ(plain.title, (ScreenRect{16, 16, 284, 48}));
  EXPECT_EQ(scaledLength(1.5, 1.0), 2);
  EXPECT_EQ(scaledLength(2.5, 1.0), 3);
  EXPECT_EQ(scaledLength(12, 0.0), 12);
}

TEST(ControlsLayout, LeaveAndExitAloneSpanTheWidth) {
  ControlsView view;
  view.leave = {"Leave Live Wallpaper", 2001, true, false};
  ControlsLayout layout = layoutControls(view, 340, 600, 1.0, sevenEach);
  EXPECT_EQ(zoneRect(layout, ControlKind::leave), (ScreenRect{16, 552, 324, 584}));
  // Nothing else: the list runs down to 16 above that button.
  EXPECT_EQ(layout.list, (ScreenRect{16, 128, 324, 536}));
  EXPECT_TRUE(layout.cyclingHeader.empty());
  EXPECT_TRUE(layout.every.empty());

  view = {};
  layout = layoutControls(view, 340, 600, 1.0, sevenEach);
  EXPECT_TRUE(layout.zones.empty());
  EXPECT_EQ(layout.list, (ScreenRect{16, 128, 324, 576}));  // H - 24 with nothing stacked
  EXPECT_EQ(layout.contentHeight, 0);
  EXPECT_EQ(greatestListOffset(layout), 0);
  EXPECT_EQ(clampListOffset(layout, 500), 0);
}

TEST(ControlsLayout, SegmentRule) {
  EXPECT_EQ(segmentRow(0, 100, {1, 1, 1, 1, 1, 1}, 4),
            (std::vector<Segment>{{0, 13}, {17, 30}, {34, 48}, {52, 65}, {69, 82}, {86, 100}}));
  // Weights under 1 count as 1; a span too narrow gives empty segments that end where they begin.
  EXPECT_EQ(segmentRow(10, 20, {0, -5}, 4), (std::vector<Segment>{{10, 13}, {17, 20}}));
  EXPECT_EQ(segmentRow(59, 27, {1, 1, 1}, 4), (std::vector<Segment>{{59, 59}, {63, 63}, {67, 67}}));
  EXPECT_TRUE(segmentRow(0, 100, {}, 4).empty());
}

TEST(ControlsLayout, NarrowWindowPeriodButtonsAreNeverHit) {
  const ControlsView view = fullView();
  const ControlsLayout layout = layoutControls(view, 100, 700, 1.0, sevenEach);
  const ScreenRect first = zoneRect(layout, ControlKind::period, 0);
  EXPECT_EQ(first.left, first.right);
  for (std::int32_t x = 0; x < 100; ++x)
    EXPECT_NE(hitTestControls(view, layout, 0, x, first.top + 4).kind, ControlKind::period) << x;
}

TEST(ControlsLayout, DefaultAndLeastHeights) {
  const ControlsView view = fullView();
  const std::int32_t fixed = fixedControlsHeight(view, 1.0, sevenEach);
  EXPECT_EQ(fixed, 700 - (364 - 128));
  EXPECT_EQ(controlsHeightForRows(view, 1.0, sevenEach, 7), fixed + 252);
  const std::int32_t least = controlsHeightForRows(view, 1.0, sevenEach, 3);
  EXPECT_EQ(layoutControls(view, 340, least, 1.0, sevenEach).list.height(), 124);
  EXPECT_EQ(controlsHeightForRows(view, 1.5, sevenEach, 3) - fixedControlsHeight(view, 1.5, sevenEach), 186);
}

struct HitCase {
  const char* name;
  std::int32_t offset;
  std::int32_t x;
  std::int32_t y;
  ControlHit expected;
};

TEST(ControlsLayout, HitTests) {
  ControlsView view = fullView();
  view.periods[1].enabled = false;
  const ControlsLayout layout = layoutControls(view, 340, 700, 1.0, sevenEach);
  const ScreenRect disabled = zoneRect(layout, ControlKind::period, 1);
  const HitCase cases[] = {
      {"star", 0, 300, 30, {ControlKind::favorite, 0, 1200}},
      {"previous's first pixel", 0, 16, 56, {ControlKind::previous, 0, 1301}},
      {"previous's right edge is outside", 0, 166, 60, {}},
      {"next", 0, 323, 87, {ControlKind::next, 0, 1300}},
      {"scope All", 0, 240, 420, {ControlKind::scope, 2, 2142}},
      {"gap between scopes", 0, 221, 420, {}},
      {"disabled period", 0, disabled.left + 2, disabled.top + 2, {}},
      {"exit", 0, 200, 660, {ControlKind::exit, 0, 2400}},
      {"title", 0, 100, 30, {}},
      {"volume header", 0, 100, 140, {}},
      {"first place", 0, 100, 160, {ControlKind::place, 1, 3000}},
      {"scrolled to the end", 20, 100, 170, {ControlKind::place, 2, 3001}},
      {"an offset beyond the end clamps", 900, 100, 170, {ControlKind::place, 2, 3001}},
      {"scroll strip", 0, 314, 200, {ControlKind::scrollbar, 0, 0}},
      {"left of the strip", 0, 313, 160, {ControlKind::place, 1, 3000}},
      {"pack line", 20, 100, 350, {}},
  };
  for (const HitCase& c : cases) EXPECT_EQ(hitTestControls(view, layout, c.offset, c.x, c.y), c.expected) << c.name;
}

TEST(ControlsLayout, AGreyedPlaceIsNeverHit) {
  ControlsView view = fullView();
  view.volumes[0].places[1].enabled = false;  // BatCat, the second row of the first volume
  const ControlsLayout layout = layoutControls(view, 340, 700, 1.0, sevenEach);
  EXPECT_EQ(hitTestControls(view, layout, 0, 100, 160), (ControlHit{ControlKind::place, 1, 3000}));
  EXPECT_EQ(hitTestControls(view, layout, 0, 100, 192), ControlHit{}) << "the greyed row";
  EXPECT_EQ(hitTestControls(view, layout, 0, 100, 224), (ControlHit{ControlKind::place, 3, 3002}));
}

TEST(ControlsLayout, AListThatFitsHasNoThumbAndAnswersPlacesAcrossItsWidth) {
  const ControlsView view = longList(3, 0);
  const ControlsLayout layout = layoutControls(view, 340, 600, 1.0, sevenEach);
  EXPECT_FALSE(scrollThumb(layout, 0));
  EXPECT_EQ(hitTestControls(view, layout, 0, 323, 160), (ControlHit{ControlKind::place, 1, 3000}));
  EXPECT_EQ(thumbDragScroll(layout, 0, 50), 0);
}

TEST(ControlsLayout, ThumbAndItsDrag) {
  // 20 places: 28 + 640 = 668 pixels of content in a 236-pixel viewport.
  const ControlsView view = longList(20, 0);
  ControlsLayout layout = layoutControls(view, 340, 600, 1.0, sevenEach);
  layout.list = {16, 128, 324, 364};
  ASSERT_EQ(layout.contentHeight, 668);
  EXPECT_EQ(greatestListOffset(layout), 432);
  // Length max(min(24, 236), 236 * 236 / 668 = 83); top offset * (236 - 83) / 432.
  EXPECT_EQ(scrollThumb(layout, 0), (ScrollThumb{0, 83}));
  EXPECT_EQ(scrollThumb(layout, 216), (ScrollThumb{76, 83}));
  EXPECT_EQ(scrollThumb(layout, 5000), (ScrollThumb{153, 83}));
  // Each pixel of thumb travel moves the content (668 - 236) / (236 - 83) pixels.
  EXPECT_EQ(thumbDragScroll(layout, 0, 10), 28);
  EXPECT_EQ(thumbDragScroll(layout, 100, -1000), 0);
  EXPECT_EQ(thumbDragScroll(layout, 100, 1000), 432);
  // A tiny viewport: the thumb is the whole viewport, so it cannot be dragged.
  layout.list = {16, 128, 324, 140};
  EXPECT_EQ(scrollThumb(layout, 0), (ScrollThumb{0, 12}));
  EXPECT_EQ(thumbDragScroll(layout, 30, 5), 30);
}

TEST(ControlsLayout, WheelAndKeys) {
  ControlsLayout layout = layoutControls(longList(20, 0), 340, 600, 1.0, sevenEach);
  layout.list = {16, 128, 324, 364};
  EXPECT_EQ(wheelScroll(layout, 100, -120, 3), 148);   // toward the user: down 3 lines of 16
  EXPECT_EQ(wheelScroll(layout, 100, 120, 3), 52);     // away: up
  EXPECT_EQ(wheelScroll(layout, 100, -60, 3), 124);    // half a notch
  EXPECT_EQ(wheelScroll(layout, 0, -120, 1000), 236);  // a page a notch
  EXPECT_EQ(wheelScroll(layout, 0, -120, 20), 236);    // 320 would be more than a page
  EXPECT_EQ(wheelScroll(layout, 0, -120 * 10, 3), 432);
  EXPECT_EQ(wheelScroll(layout, 10, 120, 3), 0);

  struct KeyCase {
    int key;
    std::int32_t from;
    std::optional<std::int32_t> to;
  };
  const KeyCase keys[] = {{os::vk::down, 0, 32},       {os::vk::up, 100, 68},   {os::vk::up, 10, 0},
                          {os::vk::pageDown, 0, 204},  {os::vk::pageUp, 300, 96}, {os::vk::home, 300, 0},
                          {os::vk::end, 0, 432},       {os::vk::left, 0, std::nullopt},
                          {os::vk::right, 0, std::nullopt}, {'D', 0, std::nullopt}};
  for (const KeyCase& k : keys) EXPECT_EQ(keyScroll(layout, k.from, k.key), k.to) << k.key;
}

TEST(ControlsLayout, RevealingTheCurrentPlace) {
  ControlsLayout layout = layoutControls(longList(20, 15), 340, 600, 1.0, sevenEach);
  layout.list = {16, 128, 324, 364};
  const ControlsView below = longList(20, 15);  // row 15: 508 to 540
  EXPECT_EQ(revealCurrent(below, layout, 0), 540 - 236);
  EXPECT_EQ(revealCurrent(below, layout, 400), 400);  // already in view
  EXPECT_EQ(revealCurrent(below, layout, 432), 432);
  const ControlsView above = longList(20, 2);  // row 2: 92 to 124
  EXPECT_EQ(revealCurrent(above, layout, 300), 92);
  EXPECT_EQ(revealCurrent(longList(20, -1), layout, 77), 77);
  // A viewport shorter than a row shows the row's top.
  layout.list = {16, 128, 324, 148};
  EXPECT_EQ(revealCurrent(below, layout, 0), 508);
}

}  // namespace
}  // namespace lum::win
