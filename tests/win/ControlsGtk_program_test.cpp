// The Live Wallpaper controls window for real: a GTK window painted with Cairo and Pango on the X display the
// tests run under (Xvfb, no window manager), checked through the X server's view of it, a grab of what it
// shows, and pointer and keys sent through the XTEST extension (xdotool). Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "os/ControlsDesk.h"
#include "os/GtkControlsDesk.h"
#include "os/GtkWindowSystem.h"
#include "os/ScreenGrab.h"
#include "os/VirtualKeys.h"
#include "testing/ChildProcess.h"
#include "win/ControlsMenus.h"
#include "win/ControlsPainter.h"
#include "win/ControlsWindow.h"
#include "win/WindowEvents.h"

namespace lum::win {
namespace {

using lum::testing::commandOutput;

constexpr const char* windowTitle = "Sonorelume Live Wallpaper";

// The full model with ten more places in the second volume, so that the list scrolls.
MenuRows longModel() {
  MenuRows rows = fullModel(2);
  auto spot = std::find_if(rows.begin(), rows.end(), [](const MenuEntry& e) { return e.id == 3004; });
  for (std::uint32_t i = 0; i < 10; ++i) spot = rows.insert(spot + 1, command(3005 + i, "More " + std::to_string(i)));
  return rows;
}

struct ServerView {
  std::string id;
  std::string line;
  bool viewable = false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The X server's view of the controls window: id and classes from the window tree, place and map state from
// xwininfo.
ServerView serverView() {
  ServerView view;
  const std::string tree = commandOutput("xwininfo -root -tree 2>/dev/null");
  const std::size_t at = tree.find(std::string("\"") + windowTitle + "\": (");
  if (at == std::string::npos) return view;
  const std::size_t start = tree.rfind('\n', at) + 1;
  view.line = tree.substr(start, tree.find('\n', at) - start);
  const std::size_t hex = view.line.find("0x");
  view.id = view.line.substr(hex, view.line.find(' ', hex) - hex);
  const std::string info = commandOutput("xwininfo -id " + view.id + " 2>/dev/null");
  const auto number = [&info](const std::string& label) {
    const std::size_t found = info.find(label);
    return found == std::string::npos ? -1 : std::atoi(info.c_str() + found + label.size());
  };
  view.x = number("Absolute upper-left X:");
  view.y = number("Absolute upper-left Y:");
  view.width = number("Width:");
  view.height = number("Height:");
  view.viewable = info.find("Map State: IsViewable") != std::string::npos;
  return view;
}

class RealControls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
    std::string why;
    system = os::makeGtkWindowSystem(why);
    ASSERT_NE(system, nullptr) << why;
    std::unique_ptr<os::ControlsDesk> made = os::makeGtkControlsDesk(why);
    ASSERT_NE(made, nullptr) << why;
    desk = made.get();
    controls = std::make_unique<BackdropController>(
        std::move(made), [this] { return model; }, [this](std::uint32_t id) { commands.push_back(id); },
        [this](int key, bool system, bool control) { keys.push_back({key, system, control}); });
  }

  // Runs the toolkit and the controls as the main loop would until `done` holds, at most 5 seconds.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      controls->tick();
      system->dispatchPending();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Shows the window and waits until the server has it on the screen and the toolkit has drawn it.
  ServerView showAndSettle() {
    controls->show();
    ServerView view;
    EXPECT_TRUE(pumpUntil([&] {
      view = serverView();
      return view.viewable;
    }));
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pumpUntil([&] { return std::chrono::steady_clock::now() > settle; });
    return view;
  }

  static void xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()), 0) << arguments;
  }

  std::unique_ptr<os::WindowSystem> system;
  os::ControlsDesk* desk = nullptr;
  MenuRows model = longModel();
  std::vector<std::uint32_t> commands;
  std::vector<KeyPress> keys;
  std::unique_ptr<BackdropController> controls;
};

// The grabbed window's colour at a client point, as 0xRRGGBB.
std::uint32_t colourAt(const os::ScreenGrab& grab, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || std::uint32_t(x) >= grab.width || std::uint32_t(y) >= grab.height) return 0xFF000000;
  const std::size_t at = (std::size_t(y) * grab.width + std::size_t(x)) * 4;
  return std::uint32_t(grab.pixels[at]) << 16 | std::uint32_t(grab.pixels[at + 1]) << 8 |
         std::uint32_t(grab.pixels[at + 2]);
}

// How many pixels of a rectangle differ from the background: the strokes of its text.
int inked(const os::ScreenGrab& grab, const os::ScreenRect& rect, std::uint32_t background) {
  int count = 0;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y)
    for (std::int32_t x = rect.left; x < rect.right; ++x) count += colourAt(grab, x, y) != background;
  return count;
}

os::ScreenRect zoneOf(const ControlsLayout& layout, ControlKind kind, std::uint64_t index = 0) {
  for (const ControlZone& zone : layout.zones)
    if (zone.kind == kind && zone.index == index) return zone.rect;
  return {};
}

TEST_F(RealControls, OpensInTheWorkAreasCornerAndShowsWhatTheLayoutSays) {
  const ServerView view = showAndSettle();
  ASSERT_TRUE(view.viewable) << view.line;
  EXPECT_NE(view.line.find("\"SonorelumeControls\""), std::string::npos) << view.line;
  const std::vector<os::MonitorDescription> monitors = desk->monitors();
  ASSERT_FALSE(monitors.empty());
  const os::ScreenRect area = monitors[0].workArea.empty() ? monitors[0].bounds : monitors[0].workArea;
  EXPECT_EQ(view.width, 340);
  EXPECT_EQ(view.x + view.width, area.right - 12);
  EXPECT_EQ(view.y + view.height, area.bottom - 12);
  // Room for seven place rows when the work area has it, else as much as it has, but never under three rows.
  const std::int32_t full = controlsHeightForRows(controls->view(), 1.0, controls->measure(), 7);
  const std::int32_t least = controlsHeightForRows(controls->view(), 1.0, controls->measure(), 3);
  EXPECT_EQ(view.height, std::max(least, std::min(full, static_cast<std::int32_t>(area.height()) - 24)));
  EXPECT_NE(commandOutput("xprop -id " + view.id + " _GTK_THEME_VARIANT").find("\"light\""), std::string::npos);

  std::string why;
  const os::ScreenGrab grab = os::grabScreen("", std::stoul(view.id, nullptr, 16), why);
  ASSERT_EQ(grab.width, 340u) << why;
  const ControlsLayout& layout = controls->layout();
  const ControlsPalette palette = lightControlsPalette();
  EXPECT_EQ(colourAt(grab, 2, 2), palette.background);
  // Previous at rest: its outline on the top edge, its fill inside, its label inked.
  const os::ScreenRect previous = zoneOf(layout, ControlKind::previous);
  EXPECT_EQ(previous, (os::ScreenRect{16, 56, 166, 88}));
  EXPECT_EQ(colourAt(grab, 90, previous.top), palette.buttonBorder);
  EXPECT_EQ(colourAt(grab, 90, previous.bottom - 1), palette.buttonBorder);
  EXPECT_EQ(colourAt(grab, previous.left, 72), palette.buttonBorder);
  EXPECT_EQ(colourAt(grab, previous.left + 6, previous.top + 6), palette.buttonFill);
  EXPECT_EQ(colourAt(grab, previous.left - 1, 72), palette.background);
  EXPECT_GT(inked(grab, previous, palette.buttonFill), 40);
  // The selected period and scope are filled with the accent colour, outline included.
  const os::ScreenRect five = zoneOf(layout, ControlKind::period, 2);
  EXPECT_EQ(colourAt(grab, five.left + 3, (five.top + five.bottom) / 2), palette.accent);
  EXPECT_EQ(colourAt(grab, five.left, (five.top + five.bottom) / 2), palette.accent);
  const os::ScreenRect all = zoneOf(layout, ControlKind::scope, 2);
  EXPECT_EQ(colourAt(grab, all.left + 3, all.top + 5), palette.accent);
  // The current place's row (Burble, the third place) and its accent pill.
  const std::int32_t top = layout.list.top + 28 + 2 * 32 - controls->listOffset();
  const std::int32_t rowsRight = layout.list.right - 10;
  EXPECT_EQ(colourAt(grab, rowsRight - 4, top + 16), palette.currentRowFill);
  EXPECT_EQ(colourAt(grab, layout.list.left + 3, top + 16), palette.accent);
  EXPECT_GT(inked(grab, {layout.list.left + 14, top + 2, rowsRight - 26, top + 30}, palette.currentRowFill), 40);
  // The title says the current place; the star is drawn from its stand-in glyph.
  EXPECT_GT(inked(grab, layout.title, palette.background), 80);
  EXPECT_GT(inked(grab, zoneOf(layout, ControlKind::favorite), palette.background), 20);
  // The list does not fit: the thumb stands 2 pixels inside the viewport's right edge.
  const std::optional<ScrollThumb> thumb = scrollThumb(layout, controls->listOffset());
  ASSERT_TRUE(thumb);
  const std::int32_t thumbMiddle = layout.list.top + thumb->top + thumb->length / 2;
  EXPECT_EQ(colourAt(grab, layout.list.right - 4, thumbMiddle), palette.scrollThumb);
  EXPECT_EQ(colourAt(grab, layout.list.right - 1, thumbMiddle), palette.background);
}

// The rightmost column of a rectangle holding ink; -1 when there is none.
std::int32_t rightmostInk(const os::ScreenGrab& grab, const os::ScreenRect& rect, std::uint32_t background) {
  for (std::int32_t x = rect.right - 1; x >= rect.left; --x)
    for (std::int32_t y = rect.top; y < rect.bottom; ++y)
      if (colourAt(grab, x, y) != background) return x;
  return -1;
}

TEST_F(RealControls, TextKeepsToItsColumns) {
  for (MenuEntry& row : model)
    if (row.id == 3000) row.text = "Threadwell, the place whose name is far too long for its row";
  const ServerView view = showAndSettle();
  ASSERT_TRUE(view.viewable);
  std::string why;
  const os::ScreenGrab grab = os::grabScreen("", std::stoul(view.id, nullptr, 16), why);
  ASSERT_EQ(grab.width, 340u) << why;
  const ControlsLayout& layout = controls->layout();
  const std::uint32_t background = lightControlsPalette().background;
  const std::int32_t rowsRight = layout.list.right - 10;
  // The long name ends in an ellipsis before the favourite mark's column, which stays empty for it.
  const std::int32_t longTop = layout.list.top + 28 - controls->listOffset();
  const os::ScreenRect label{layout.list.left + 14, longTop + 2, rowsRight - 26, longTop + 30};
  EXPECT_GT(rightmostInk(grab, label, background), label.right - 20);
  EXPECT_EQ(inked(grab, {rowsRight - 26, longTop + 2, rowsRight, longTop + 30}, background), 0);
  // BatCat is a favourite: its mark sits at the right of that column.
  const std::int32_t batTop = longTop + 32;
  const std::int32_t mark = rightmostInk(grab, {rowsRight - 26, batTop + 2, rowsRight - 6, batTop + 30}, background);
  EXPECT_GE(mark, rowsRight - 9);
  EXPECT_LT(mark, rowsRight - 6);
  // "minutes" is set against the right edge, "Every" against the left.
  EXPECT_GE(rightmostInk(grab, layout.minutes, background), layout.minutes.right - 3);
  EXPECT_GT(inked(grab, {layout.every.left, layout.every.top, layout.every.left + 3, layout.every.bottom},
                  background), 0);
}

TEST_F(RealControls, PointerAndKeysReachTheControls) {
  const ServerView view = showAndSettle();
  ASSERT_TRUE(view.viewable);
  const os::ScreenRect next = zoneOf(controls->layout(), ControlKind::next);
  const std::int32_t x = view.x + (next.left + next.right) / 2;
  const std::int32_t y = view.y + (next.top + next.bottom) / 2;
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  EXPECT_TRUE(pumpUntil([&] { return controls->hover().kind == ControlKind::next; }));
  xdotool("click 1");
  EXPECT_TRUE(pumpUntil([&] { return !commands.empty(); }));
  EXPECT_EQ(commands, (std::vector<std::uint32_t>{1300}));

  // The wheel turned toward the user scrolls three lines of 16 down.
  const os::ScreenRect list = controls->layout().list;
  xdotool("mousemove " + std::to_string(view.x + list.left + 40) + " " + std::to_string(view.y + list.top + 40));
  xdotool("click 5");
  EXPECT_TRUE(pumpUntil([&] { return controls->listOffset() == 48; })) << controls->listOffset();

  xdotool("windowfocus --sync " + view.id);
  xdotool("key Right");
  xdotool("key Down");
  EXPECT_TRUE(pumpUntil([&] { return !keys.empty() && controls->listOffset() == 80; }));
  EXPECT_EQ(keys, (std::vector<KeyPress>{{os::vk::right, false, false}}));

  xdotool("key Escape");
  EXPECT_TRUE(pumpUntil([&] { return !serverView().viewable; }));
  controls->show();
  EXPECT_TRUE(pumpUntil([&] { return serverView().viewable; }));
}

TEST_F(RealControls, ClosingRemembersThePlaceAndTheNextShowReturnsThere) {
  ServerView view = showAndSettle();
  ASSERT_TRUE(view.viewable);
  xdotool("windowmove --sync " + view.id + " 100 50");
  pumpUntil([&] { return serverView().x == 100; });
  controls->close();
  EXPECT_TRUE(pumpUntil([&] { return serverView().id.empty(); }));
  view = showAndSettle();
  EXPECT_EQ(view.x, 100);
  EXPECT_EQ(view.y, 50);
}

}  // namespace
}  // namespace lum::win
