// The controls window's behaviour over a scripted desk: where it opens and reopens, when it asks for the menu
// model again, clicks, keys, the wheel, the thumb, hiding and closing, and the desktop's look.
#include "win/ControlsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "os/ScriptedControlsDesk.h"
#include "os/VirtualKeys.h"
#include "win/ControlsMenus.h"
#include "win/RectPrinting.h"
#include "win/WindowEvents.h"

namespace lum::win {
namespace {

using os::ControlsEvent;
using os::ScreenRect;
using Kind = os::ControlsEvent::Kind;

constexpr os::FrameInsets framed{4, 30, 4, 4};

// The full model with ten more places in the second volume, so that the list scrolls at the default size.
MenuRows bigModel(int current) {
  MenuRows rows = fullModel(current);
  auto spot = std::find_if(rows.begin(), rows.end(), [](const MenuEntry& e) { return e.id == 3004; });
  for (std::uint32_t i = 0; i < 10; ++i)
    spot = rows.insert(spot + 1, command(3005 + i, "More " + std::to_string(i), int(5 + i) == current));
  return rows;
}

ControlsEvent at(Kind kind, std::int32_t x, std::int32_t y) {
  ControlsEvent event{.kind = kind};
  event.x = x;
  event.y = y;
  return event;
}

ControlsEvent key(int code, bool repeat = false, bool system = false, bool control = false) {
  ControlsEvent event{.kind = Kind::keyDown};
  event.key = code;
  event.repeat = repeat;
  event.system = system;
  event.control = control;
  return event;
}

class ControlsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { make(); }

  void make() {
    auto scripted = std::make_unique<os::ScriptedControlsDesk>();
    scripted->monitorList = {{"DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1, true, 60000},
                             {"HDMI-1", {1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 1, false, 60000}};
    scripted->dpis = {96, 96};
    scripted->decoration = framed;
    desk = scripted.get();
    controls = std::make_unique<BackdropController>(
        std::move(scripted),
        [this] {
          ++modelCalls;
          return model;
        },
        [this](std::uint32_t id) { commands.push_back(id); },
        [this](int code, bool system, bool control) { keys.push_back({code, system, control}); });
  }

  // Posts the events and lets the main window's pump tick the controls.
  void post(std::initializer_list<ControlsEvent> events) {
    for (const ControlsEvent& event : events) desk->window->post(event);
    controls->tick();
  }

  os::ScriptedControlsSurface& window() { return *desk->window; }

  // The centre of the zone of a control.
  std::pair<std::int32_t, std::int32_t> centreOf(ControlKind kind, std::uint64_t index = 0) const {
    for (const ControlZone& zone : controls->layout().zones)
      if (zone.kind == kind && zone.index == index)
        return {(zone.rect.left + zone.rect.right) / 2, (zone.rect.top + zone.rect.bottom) / 2};
    return {-1, -1};
  }

  void click(ControlKind kind, std::uint64_t index = 0) {
    const auto [x, y] = centreOf(kind, index);
    post({at(Kind::pointerMoved, x, y), at(Kind::buttonDown, x, y), at(Kind::buttonUp, x, y)});
  }

  MenuRows model = bigModel(2);
  int modelCalls = 0;
  std::vector<std::uint32_t> commands;
  std::vector<KeyPress> keys;
  os::ScriptedControlsDesk* desk = nullptr;
  std::unique_ptr<BackdropController> controls;
};

TEST_F(ControlsWindowTest, MakesNoWindowUntilShown) {
  EXPECT_FALSE(controls->hasWindow());
  controls->tick();
  controls->close();
  EXPECT_EQ(desk->windowsMade, 0);
  EXPECT_EQ(modelCalls, 0);
}

TEST(ControlsWithoutADesk, ShowNothing) {
  BackdropController controls(nullptr, {}, {}, {});
  controls.show();
  controls.tick();
  EXPECT_FALSE(controls.hasWindow());
}

TEST_F(ControlsWindowTest, FirstShowStandsInTheWorkAreasBottomRightCorner) {
  controls->show();
  ASSERT_TRUE(controls->hasWindow());
  EXPECT_EQ(desk->lastTitle, "Sonorelume Live Wallpaper");
  EXPECT_EQ(desk->lastClass, "SonorelumeControls");
  const ControlsView view = ControlsView::fromMenu(model);
  const std::int32_t full = controlsHeightForRows(view, 1.0, controls->measure(), 7);
  EXPECT_EQ(window().frame, (ScreenRect{1920 - 12 - 348, 1040 - 12 - full - 34, 1920 - 12, 1040 - 12}));
  EXPECT_EQ(window().clientWidth(), 340);
  EXPECT_TRUE(window().visible());
  EXPECT_EQ(window().paintCount, 1);
  // The width is fixed; the height runs from three rows to the work area.
  EXPECT_EQ(window().limits, (std::array<std::int32_t, 4>{340, controlsHeightForRows(view, 1.0, controls->measure(), 3),
                                                           340, 1040 - 34}));
}

// A window manager that tells its frame only when asked about a window: the first window still stands in the
// corner with its frame, the client as large as with the frame known before.
TEST_F(ControlsWindowTest, AFrameToldOnlyOnceTheWindowIsMadeStillFitsTheCorner) {
  desk->decoration = {};
  desk->decorationOnceAWindowIsMade = framed;
  controls->show();
  const std::int32_t full = controlsHeightForRows(ControlsView::fromMenu(model), 1.0, controls->measure(), 7);
  EXPECT_EQ(window().frame, (ScreenRect{1920 - 12 - 348, 1040 - 12 - full - 34, 1920 - 12, 1040 - 12}));
  EXPECT_EQ(window().clientWidth(), 340);
}

TEST_F(ControlsWindowTest, At144DpiTheClientIs510WideAnd18PixelsInside) {
  desk->dpis = {144, 96};
  controls->show();
  EXPECT_EQ(controls->dpi(), 144u);
  EXPECT_EQ(window().clientWidth(), 510);
  EXPECT_EQ(window().frame.right, 1920 - 18);
  EXPECT_EQ(window().frame.bottom, 1040 - 18);
  EXPECT_EQ(controls->layout().title, (ScreenRect{24, 24, 426, 72}));
}

TEST_F(ControlsWindowTest, AWindowThatDoesNotFitKeepsItsLeastHeight) {
  desk->monitorList[0].workArea = {0, 0, 1920, 500};
  controls->show();
  const ControlsView view = ControlsView::fromMenu(model);
  const std::int32_t least = controlsHeightForRows(view, 1.0, controls->measure(), 3) + 34;
  ASSERT_GT(least, 500 - 24);
  EXPECT_EQ(window().frame.height(), least);
  EXPECT_EQ(window().frame.top, 0);  // no higher than the work area's top
}

TEST_F(ControlsWindowTest, AWindowTheDeskRefusesShowsNothingAndIsTriedAgain) {
  desk->refuseWindows = true;
  controls->show();
  EXPECT_FALSE(controls->hasWindow());
  desk->refuseWindows = false;
  controls->show();
  EXPECT_TRUE(controls->hasWindow());
}

TEST_F(ControlsWindowTest, ClosingRemembersWhereItStoodAndTheNextShowReturnsThere) {
  controls->show();
  const ScreenRect moved{2000, 100, 2348, 700};
  window().place(moved);
  controls->close();
  EXPECT_FALSE(controls->hasWindow());
  controls->show();
  EXPECT_EQ(desk->windowsMade, 2);
  EXPECT_EQ(window().frame, moved);
  // With the monitor under it gone, the rectangle is forgotten and the corner used again.
  controls->close();
  desk->monitorList.pop_back();
  controls->show();
  EXPECT_EQ(window().frame.right, 1920 - 12);
  // A minimised window is not remembered.
  window().place(moved);
  window().isMinimised = true;
  controls->close();
  controls->show();
  EXPECT_EQ(window().frame.right, 1920 - 12);
}

// The first window closed before the window manager told its frame; it tells it once the next is made. The
// corner is worked out again with the frame, but a rectangle the person chose is where the window goes back.
TEST_F(ControlsWindowTest, AWindowClosedBeforeTheFrameWasToldReturnsWhereItWasMoved) {
  desk->decoration = {};
  controls->show();
  const ScreenRect moved{300, 200, 648, 800};
  window().place(moved);
  controls->close();
  desk->decorationOnceAWindowIsMade = framed;
  controls->show();
  EXPECT_EQ(desk->decoration, framed) << "the frame came with the second window";
  EXPECT_EQ(window().frame, moved) << "the moved window was put back in the corner";
}

TEST_F(ControlsWindowTest, CloseRequestsAndEscapeOnlyHide) {
  controls->show();
  post({{.kind = Kind::closeRequested}});
  EXPECT_FALSE(window().visible());
  controls->show();
  EXPECT_TRUE(window().visible());
  post({key(os::vk::escape)});
  EXPECT_FALSE(window().visible());
  controls->show();
  post({key(os::vk::f1 + 3, false, true)});  // Alt+F4
  EXPECT_FALSE(window().visible());
  EXPECT_EQ(desk->windowsMade, 1);
  EXPECT_EQ(keys, (std::vector<KeyPress>{{os::vk::f1 + 3, true, false}}));
}

TEST_F(ControlsWindowTest, TheModelIsAskedAtMostTwiceASecondWhileShown) {
  controls->show();
  const int afterShow = modelCalls;
  const int paints = window().paintCount;
  desk->now += 0.4;
  controls->tick();
  EXPECT_EQ(modelCalls, afterShow);
  desk->now += 0.1;
  controls->tick();
  EXPECT_EQ(modelCalls, afterShow + 1);
  EXPECT_EQ(window().paintCount, paints);  // the same view: no repaint
  desk->now -= 10;                          // the clock went back
  controls->tick();
  EXPECT_EQ(modelCalls, afterShow + 2);
  window().hidden = true;
  desk->now += 5;
  controls->tick();
  window().hidden = false;
  window().isMinimised = true;
  controls->tick();
  EXPECT_EQ(modelCalls, afterShow + 2);
}

TEST_F(ControlsWindowTest, AChangedModelIsShownAndTheNewCurrentPlaceRevealed) {
  controls->show();
  EXPECT_EQ(controls->listOffset(), 0);
  const int paints = window().paintCount;
  model = bigModel(14);  // the last place of the long second volume
  desk->now += 1;
  controls->tick();
  EXPECT_EQ(controls->view().title, "More 9");
  EXPECT_GT(controls->listOffset(), 0);
  EXPECT_EQ(controls->listOffset(), greatestListOffset(controls->layout()) - 40);  // the pack line stays below
  EXPECT_EQ(window().paintCount, paints + 1);
}

TEST_F(ControlsWindowTest, AClickSendsTheRowsCommandAndRefreshesAtTheNextTick) {
  controls->show();
  const int calls = modelCalls;
  // The tick that hands the click over asks for the model at once, though no time has passed.
  click(ControlKind::next);
  EXPECT_EQ(commands, (std::vector<std::uint32_t>{1300}));
  EXPECT_EQ(modelCalls, calls + 1);
  controls->tick();
  EXPECT_EQ(modelCalls, calls + 1);
  click(ControlKind::period, 3);
  click(ControlKind::favorite);
  EXPECT_EQ(commands, (std::vector<std::uint32_t>{1300, 2104, 1200}));
}

TEST_F(ControlsWindowTest, APressReleasedElsewhereSendsNothing) {
  controls->show();
  const auto [nx, ny] = centreOf(ControlKind::next);
  const auto [px, py] = centreOf(ControlKind::previous);
  post({at(Kind::pointerMoved, nx, ny), at(Kind::buttonDown, nx, ny)});
  EXPECT_EQ(controls->pressed(), (ControlHit{ControlKind::next, 0, 1300}));
  post({at(Kind::pointerMoved, px, py), at(Kind::buttonUp, px, py)});
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(controls->pressed(), ControlHit{});
  EXPECT_EQ(controls->hover(), (ControlHit{ControlKind::previous, 0, 1301}));
  // Released outside the window.
  post({at(Kind::buttonDown, nx, ny), at(Kind::buttonUp, -5, -5)});
  EXPECT_TRUE(commands.empty());
  // A press on a place row and its release there chooses the place.
  const ControlsLayout& layout = controls->layout();
  const std::int32_t rowY = layout.list.top + 28 + 16;
  post({at(Kind::pointerMoved, 100, rowY), at(Kind::buttonDown, 100, rowY), at(Kind::buttonUp, 100, rowY)});
  EXPECT_EQ(commands, (std::vector<std::uint32_t>{3000}));
}

TEST_F(ControlsWindowTest, HoverFollowsThePointerAndLeavesWithIt) {
  controls->show();
  const int paints = window().paintCount;
  const auto [x, y] = centreOf(ControlKind::exit);
  post({at(Kind::pointerMoved, x, y)});
  EXPECT_EQ(controls->hover(), (ControlHit{ControlKind::exit, 0, 2400}));
  EXPECT_EQ(window().paintCount, paints + 1);
  post({at(Kind::pointerMoved, x + 1, y)});
  EXPECT_EQ(window().paintCount, paints + 1);  // the same hit: no repaint
  post({{.kind = Kind::pointerLeft}});
  EXPECT_EQ(controls->hover(), ControlHit{});
  EXPECT_EQ(window().paintCount, paints + 2);
}

TEST_F(ControlsWindowTest, KeysTheWindowDoesNotUseReachTheShellOnce) {
  controls->show();
  post({key(os::vk::right), key(os::vk::right, true), key(os::vk::left), key('D', false, false, true),
        key(os::vk::down, false, false, true), key(os::vk::f1 + 10, false, true)});
  EXPECT_EQ(keys, (std::vector<KeyPress>{{os::vk::right, false, false},
                                         {os::vk::left, false, false},
                                         {'D', false, true},
                                         {os::vk::down, false, true},
                                         {os::vk::f1 + 10, true, false}}));
  EXPECT_EQ(controls->listOffset(), 0);
}

TEST_F(ControlsWindowTest, ScrollingKeysTheWheelAndTheThumbMoveTheList) {
  controls->show();
  const std::int32_t greatest = greatestListOffset(controls->layout());
  ASSERT_GT(greatest, 100);
  post({key(os::vk::down)});
  EXPECT_EQ(controls->listOffset(), 32);
  post({key(os::vk::end)});
  EXPECT_EQ(controls->listOffset(), greatest);
  post({key(os::vk::home)});
  EXPECT_EQ(controls->listOffset(), 0);
  EXPECT_TRUE(keys.empty());

  ControlsEvent wheel{.kind = Kind::wheel};
  wheel.delta = -120;
  post({wheel});
  EXPECT_EQ(controls->listOffset(), 48);
  desk->wheelLines = 1;
  wheel.delta = 120;
  post({wheel});
  EXPECT_EQ(controls->listOffset(), 32);

  // A press on the strip away from the thumb starts a drag from where the list is; it does not page.
  const ControlsLayout& layout = controls->layout();
  const std::int32_t x = layout.list.right - 2;
  const std::int32_t y = layout.list.bottom - 5;
  post({at(Kind::pointerMoved, x, y), at(Kind::buttonDown, x, y)});
  EXPECT_EQ(controls->listOffset(), 32);
  post({at(Kind::pointerMoved, x, y + 1000)});
  EXPECT_EQ(controls->listOffset(), greatest);
  post({at(Kind::pointerMoved, x, y - 1000)});
  EXPECT_EQ(controls->listOffset(), 0);
  post({at(Kind::buttonUp, x, y - 1000)});
  post({at(Kind::pointerMoved, x, y + 50)});
  EXPECT_EQ(controls->listOffset(), 0);
  EXPECT_TRUE(commands.empty());
}

TEST_F(ControlsWindowTest, ALostGrabEndsTheDragAndThePress) {
  controls->show();
  const auto [x, y] = centreOf(ControlKind::exit);
  post({at(Kind::buttonDown, x, y), {.kind = Kind::grabLost}, at(Kind::buttonUp, x, y)});
  EXPECT_TRUE(commands.empty());
}

TEST_F(ControlsWindowTest, TheDesktopsLookRecoloursTheWindowAtOnce) {
  desk->look.dark = true;
  controls->show();
  EXPECT_EQ(controls->palette(), darkControlsPalette());
  EXPECT_TRUE(window().darkTitleBar);
  EXPECT_EQ(window().lastPaint.front().colour, 0x202020u);
  desk->look.dark = false;
  post({{.kind = Kind::themeChanged}});
  EXPECT_EQ(controls->palette(), lightControlsPalette());
  EXPECT_FALSE(window().darkTitleBar);
  EXPECT_EQ(window().lastPaint.front().colour, 0xF3F3F3u);
  desk->look.dark = true;
  desk->look.highContrast = true;
  post({{.kind = Kind::themeChanged}});
  EXPECT_FALSE(window().darkTitleBar);
}

TEST_F(ControlsWindowTest, ANewScaleRemakesTheFontsAndTheLayout) {
  controls->show();
  const int fonts = desk->fontsMade;
  window().windowDpi = 192;
  window().place({1000, 100, 1000 + 680 + 8, 100 + 1200});
  post({{.kind = Kind::scaleChanged}});
  EXPECT_EQ(controls->dpi(), 192u);
  EXPECT_EQ(desk->fontsMade, fonts + 1);
  EXPECT_EQ(controls->layout().title.left, 32);
  EXPECT_EQ(window().limits[0], 680);
}

TEST_F(ControlsWindowTest, AnEmptyModelStillShowsTheTitleAndThePlacesHeader) {
  model.clear();
  controls->show();
  ASSERT_TRUE(controls->hasWindow());
  EXPECT_EQ(controls->view(), ControlsView{});
  bool title = false;
  bool places = false;
  for (const os::PaintStep& step : window().lastPaint) {
    title = title || step.text == "Sonorelume";
    places = places || step.text == "Places";
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(places);
}

TEST_F(ControlsWindowTest, ADestroyedWindowIsForgottenAndRemade) {
  controls->show();
  post({{.kind = Kind::destroyed}});
  EXPECT_FALSE(controls->hasWindow());
  controls->show();
  EXPECT_EQ(desk->windowsMade, 2);
}

}  // namespace
}  // namespace lum::win
