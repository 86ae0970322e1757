// What the main window does with its menus, the Live Wallpaper controls and the tray icon, over scripted
// displays: a right click, the menu key and Alt with a menu's letter in full screen pop up the model, the
// choice joins the pump's commands; the controls window is made once, ticked by the pump, and hands its clicks
// and keys on; the tray icon's clicks are routed by the pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "os/ScriptedControlsDesk.h"
#include "os/ScriptedPopupMenus.h"
#include "os/ScriptedTrayIcon.h"
#include "os/ScriptedWindowSystem.h"
#include "os/VirtualKeys.h"
#include "win/ControlsMenus.h"
#include "win/PopupMenu.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

using os::NativeEvent;
using Kind = os::NativeEvent::Kind;

// Frame borders handed to the scripted system in SetUp, so the picture's client rectangle sits
// inside the frame rather than at the frame's corner; clientOrigin reads the resulting position
// back instead of working it out from these numbers.
constexpr os::FrameInsets framed{8, 51, 8, 8};

// The controls' model with an entry in the View and Help menus too, so that every top-level menu can open.
MenuRows everyMenuFilled() {
  // The base is fullModel(2); the Places test below expects exactly two volumes from it, Volume 1
  // and Volume 2.
  MenuRows rows = fullModel(2);
  // Each pair names a top-level title row and the row to insert right after it, which makes that
  // row the menu's first entry.
  for (const auto& [menu, entry] : {std::pair{"View", command(1400, "Full Screen\tF11")},
                                    std::pair{"Help", command(1500, "About Sonorelume")}}) {
    const std::string title = menu;
    // The title row is searched for again on every pass, because the insert on the previous pass
    // invalidates any iterator into rows.
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const MenuEntry& row) { return row.text == title; });
    rows.insert(at + 1, entry);
  }
  return rows;
}

// A scripted window system with a single monitor, and scripted popups that record each menu shown
// and hand back queued answers; each test gets a fresh fixture and therefore a fresh model.
class WindowMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scripted = std::make_unique<os::ScriptedWindowSystem>();
    scripted->monitorList = {{"DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1, true, 60000}};
    scripted->decoration = framed;
    std::string why;
    window = Win32Window::create(std::move(scripted), {"Sonorelume", {}}, why);
    ASSERT_NE(window, nullptr) << why;
    // The downcast holds only because the window system passed to create is the scripted one;
    // native does not own the window, and it must be taken again whenever window->window is
    // replaced.
    native = static_cast<os::ScriptedWindow*>(window->window.get());
    auto menus = std::make_unique<os::ScriptedPopupMenus>();
    // The raw pointer is kept before ownership moves into the window, so the tests can still
    // script answers and read back what was shown.
    popups = menus.get();
    window->popupMenus = std::move(menus);
    // The model function returns a copy of the member on each call, so a test can change model
    // between two openings; modelCalls counts how often the window asks for it.
    window->setMenuBar([this] {
      ++modelCalls;
      return model;
    });
    // This pump clears away whatever the window's creation produced, so the first pump inside a
    // test reports only that test's own events.
    window->pump();
  }

  // Every event is queued before a single pump runs, so one WindowEvents gathers what all of them
  // produced.
  WindowEvents post(std::initializer_list<NativeEvent> happenings) {
    for (const NativeEvent& event : happenings) native->post(event);
    return window->pump();
  }

  // The picture's top-left corner on the screen.
  os::ScreenPoint clientOrigin() const {
    // clientRect is in screen coordinates, and popups are placed relative to its top-left corner.
    const Rect client = native->clientRect();
    return {client.left, client.top};
  }

  MenuRows model = everyMenuFilled();
  int modelCalls = 0;
  std::unique_ptr<Win32Window> window;
  os::ScriptedWindow* native = nullptr;
  os::ScriptedPopupMenus* popups = nullptr;
};

NativeEvent rightClick(double x, double y) {
  // The click position is given relative to the picture; the window adds the client origin before
  // it opens the popup.
  NativeEvent event{.kind = Kind::menuRequested};
  event.x = x;
  event.y = y;
  return event;
}

// A keyboard request carries no position, so the window chooses one itself; see
// TheMenuKeyOpensAtTheMiddleOfThePicture.
NativeEvent menuKey() { return {.kind = Kind::menuRequested, .keyboard = true}; }

// system marks Alt as held, control marks Ctrl, and repeat marks an auto-repeat of a key that is
// still held.
NativeEvent key(int code, bool system = false, bool control = false, bool repeat = false) {
  NativeEvent event{.kind = Kind::keyDown};
  event.key = code;
  event.system = system;
  event.control = control;
  event.repeat = repeat;
  return event;
}

// Only the top level is flattened here; the children stay in each item.
std::vector<std::string> captions(const std::vector<os::MenuItem>& items) {
  std::vector<std::string> texts;
  for (const os::MenuItem& item : items) texts.push_back(item.caption);
  return texts;
}

TEST_F(WindowMenusTest, ARightClickPopsUpTheWholeModelAndQueuesTheChoice) {
  // The single queued answer is used up by this popup, so the second right click below gets no
  // choice back and adds no command.
  popups->answers = {3005};
  const WindowEvents events = post({rightClick(100, 50)});
  EXPECT_EQ(events.commands, std::vector<std::int32_t>{3005});
  ASSERT_EQ(popups->shown.size(), 1u);
  // The popup position is the client origin plus the click: (x+100, y+50).
  EXPECT_EQ(popups->shown[0].at, (os::ScreenPoint{clientOrigin().x + 100, clientOrigin().y + 50}));
  EXPECT_EQ(captions(popups->shown[0].items), (std::vector<std::string>{"&File", "&Places", "&View", "&Help"}));
  EXPECT_EQ(modelCalls, 1) << "the model is asked afresh as the menu opens";

  const WindowEvents dismissed = post({rightClick(10, 10)});
  EXPECT_TRUE(dismissed.commands.empty());
  EXPECT_EQ(popups->shown.size(), 2u);
  EXPECT_EQ(modelCalls, 2);
}

TEST_F(WindowMenusTest, ThePlacesMenuHoldsEveryVolumeAndAChosenPlaceComesBack) {
  popups->answers = {3003};
  const WindowEvents events = post({rightClick(5, 5)});
  // Item 1 is Places, second in the top-level order File, Places, View, Help.
  const std::vector<os::MenuItem>& places = popups->shown.at(0).items.at(1).children;
  const auto volumes = std::find_if(places.begin(), places.end(),
                                    [](const os::MenuItem& item) { return item.caption == "Volumes"; });
  ASSERT_NE(volumes, places.end());
  EXPECT_EQ(captions(volumes->children), (std::vector<std::string>{"Volume 1", "Volume 2"}));
  EXPECT_EQ(volumes->children[0].children.at(2).caption, "Burble");
  EXPECT_TRUE(volumes->children[0].children.at(2).checked);
  EXPECT_EQ(events.commands, std::vector<std::int32_t>{3003});
}

TEST_F(WindowMenusTest, TheMenuKeyOpensAtTheMiddleOfThePicture) {
  post({menuKey()});
  ASSERT_EQ(popups->shown.size(), 1u);
  // With the picture 1280 by 720 here, its middle is 640 to the right and 360 down from the client
  // origin.
  EXPECT_EQ(popups->shown[0].at, (os::ScreenPoint{clientOrigin().x + 640, clientOrigin().y + 360}));
}

TEST_F(WindowMenusTest, NoMenuWithoutAModelOrAPopupToShowItIn) {
  // An empty function means there is no model, so neither request shows anything; afterwards there
  // is a model but no popup service to show it in.
  window->setMenuBar({});
  EXPECT_TRUE(post({rightClick(5, 5), menuKey()}).commands.empty());
  EXPECT_TRUE(popups->shown.empty());
  window->setMenuBar([] { return fullModel(); });
  window->popupMenus.reset();
  EXPECT_TRUE(post({rightClick(5, 5)}).commands.empty());
}

TEST_F(WindowMenusTest, AMenuShowsTheHiddenPointerAgain) {
  window->setFullscreen(true);
  // The pump lets the full-screen change take effect before the idle pointer is hidden.
  window->pump();
  window->hideIdleCursor(100);
  ASSERT_TRUE(native->pointerHidden);
  post({rightClick(5, 5)});
  EXPECT_FALSE(window->cursorHidden);
  EXPECT_FALSE(native->pointerHidden);
}

// Alt and a menu's first letter open that menu alone at the picture's corner, in full screen only (the menu
// bar answers the letter in the normal window); the key is reported in every case.
TEST_F(WindowMenusTest, AltAndAMenusLetterInFullScreen) {
  struct Case {
    const char* what;
    NativeEvent press;
    bool fullscreen;
    // Menu indices follow the top-level order: 0 is File, 1 Places, 2 View, 3 Help.
    int menu;  // -1: none opens
  };
  const Case cases[] = {
      {"Alt+F", key('F', true), true, 0},
      {"Alt+P", key('P', true), true, 1},
      {"Alt+V", key('V', true), true, 2},
      {"Alt+H", key('H', true), true, 3},
      {"Alt+P windowed", key('P', true), false, -1},
      {"P without Alt", key('P'), true, -1},
      {"Ctrl+Alt+P", key('P', true, true), true, -1},
      {"Alt+Q", key('Q', true), true, -1},
      {"Alt+Numpad 6 (the code of a lower-case f)", key(0x66, true), true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own mode and clears the record of shown menus, so earlier cases cannot
    // leak into its checks.
    window->setFullscreen(c.fullscreen);
    window->pump();
    popups->shown.clear();
    const WindowEvents events = post({c.press});
    EXPECT_EQ(events.keys.size(), 1u);
    if (c.menu < 0) {
      EXPECT_TRUE(popups->shown.empty());
      continue;
    }
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].at, clientOrigin());
    // topMenuItems builds that single menu from the model, which is the popup expected here
    // instead of the whole model.
    EXPECT_EQ(popups->shown[0].items, topMenuItems([this] { return model; }, static_cast<std::size_t>(c.menu)));
  }
}

TEST_F(WindowMenusTest, AHeldAltLetterOpensItsMenuOnce) {
  window->setFullscreen(true);
  window->pump();
  popups->answers = {1300};
  // The second press carries the repeat flag, so only the first press opens Places and the one
  // answer gives one command.
  const WindowEvents events = post({key('P', true), key('P', true, false, true)});
  EXPECT_EQ(popups->shown.size(), 1u);
  EXPECT_EQ(events.commands, std::vector<std::int32_t>{1300});
}

TEST_F(WindowMenusTest, TheMenuBarHasTheFourMenusAndFillsEachAfreshAsItOpens) {
  os::ScriptedMenuBar* bar = native->menuBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->titles, (std::vector<std::string>{"&File", "&Places", "&View", "&Help"}));
  EXPECT_TRUE(bar->visible);
  const int asked = modelCalls;
  // Each call to filler asks the model again, which is two calls in all, as checked below.
  EXPECT_EQ(bar->filler(2), topMenuItems([this] { return model; }, 2));
  model[1].checked = true;  // the model changes between two openings of the same menu
  // model[0] is the File title row, so model[1] is File's first entry, and a fresh fill picks up
  // the change.
  EXPECT_TRUE(bar->filler(0).at(0).checked);
  EXPECT_EQ(modelCalls, asked + 2);

  window->setMenuBar([] { return fullModel(); });
  // Only the model source is replaced; the existing bar is kept.
  EXPECT_EQ(native->menuBarsMade, 1) << "later models only replace the source";

  // A choice queued on the bar comes out of the next pump the same way a popup choice does.
  bar->chosen = {2142};
  EXPECT_EQ(window->pump().commands, std::vector<std::int32_t>{2142});
}

TEST_F(WindowMenusTest, TheMenuBarHidesInFullScreenAndOnTheDesktop) {
  const os::ScriptedMenuBar& bar = *native->menuBar;
  // setFullscreen updates the bar at once, without a pump; when the desktop host or live wallpaper
  // changes, layOverlays is called to recompute the bar.
  window->setFullscreen(true);
  EXPECT_FALSE(bar.visible);
  window->setFullscreen(false);
  EXPECT_TRUE(bar.visible);
  window->desktopHost = 7;
  window->layOverlays();
  EXPECT_FALSE(bar.visible);
  window->desktopHost = 0;
  window->liveWallpaper = true;
  window->layOverlays();
  EXPECT_FALSE(bar.visible);
  window->liveWallpaper = false;
  window->layOverlays();
  EXPECT_TRUE(bar.visible);
}

// The desktop took the window with it and the live wallpaper made a new one.
TEST_F(WindowMenusTest, AWindowMadeAgainGetsItsOverlaysAndMenuBarAgain) {
  auto* scripted = static_cast<os::ScriptedWindowSystem*>(window->system.get());
  const std::size_t overlays = scripted->overlays.size();
  // The old native window disappears and is processed by a pump before a replacement is made;
  // windowRemade then attaches new overlays and a new menu bar to it.
  native->vanish();
  window->pump();
  std::string why;
  window->window = scripted->makeWindow("Sonorelume", "SonorelumeWindow", why);
  native = scripted->lastWindow;
  // liveWallpaper is false, so the new bar is expected to be visible.
  window->liveWallpaper = false;
  window->windowRemade();
  EXPECT_EQ(scripted->overlays.size(), overlays + 6);
  ASSERT_NE(native->menuBar, nullptr);
  EXPECT_TRUE(native->menuBar->visible);
  native->menuBar->chosen = {1301};
  EXPECT_EQ(window->pump().commands, std::vector<std::int32_t>{1301});
}

// The toolkit tells the window of every display change, also while it lies on the desktop, where the live
// wallpaper places it: only the change is reported then.
TEST_F(WindowMenusTest, OnTheDesktopADisplayChangeLeavesThePlacingToTheWallpaper) {
  auto* scripted = static_cast<os::ScriptedWindowSystem*>(window->system.get());
  window->desktopHost = 7;
  // While desktopHost is non-zero, the pump leaves this off-monitor position alone.
  native->place({-5000, -5000, -4000, -4000});  // off every monitor, where a normal window would be brought back
  window->pump();
  // placeCount is taken as the baseline after the window has settled, so any later placement shows
  // up as an increase.
  const int placed = native->placeCount;
  scripted->monitorList.push_back({"HDMI-1", {1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 1, false, 60000});
  EXPECT_TRUE(post({{.kind = Kind::monitorsChanged}}).monitorChanged);
  // On the desktop, only monitorChanged is reported and the window is not placed again.
  EXPECT_EQ(native->placeCount, placed);
  window->desktopHost = 0;
  post({{.kind = Kind::monitorsChanged}});
  // Once the window is off the desktop, the same change places it again.
  EXPECT_GT(native->placeCount, placed);
}

TEST(WindowWithoutAMenuModel, MakesNoMenuBar) {
  std::string why;
  std::unique_ptr<Win32Window> window =
      Win32Window::create(std::make_unique<os::ScriptedWindowSystem>(), {"Sonorelume", {}}, why);
  ASSERT_NE(window, nullptr);
  window->setMenuBar({});
  // With no model given, no menu bar is ever made.
  EXPECT_EQ(static_cast<os::ScriptedWindow*>(window->window.get())->menuBarsMade, 0);
}

class WindowControlsTest : public WindowMenusTest {
 protected:
  void SetUp() override {
    WindowMenusTest::SetUp();
    // The factory counts desks and keeps a pointer to the latest one; it is called only when the
    // controls window first appears.
    window->makeControlsDesk = [this] {
      ++desksMade;
      auto scripted = std::make_unique<os::ScriptedControlsDesk>();
      scripted->monitorList = {{"DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1, true, 60000}};
      scripted->dpis = {96};
      desk = scripted.get();
      return scripted;
    };
  }

  // Clicks the middle of the first zone of that kind in the controls window, then pumps the main window.
  WindowEvents clickControl(ControlKind kind) {
    // Zones come from the controller's current layout, so a controls window must already be shown;
    // if no zone has this kind, nothing is posted and the pump runs anyway.
    for (const ControlZone& zone : window->controller->layout().zones) {
      if (zone.kind != kind) continue;
      // The centre is the midpoint of each edge pair, for example left 100 and right 140 give x =
      // 120.
      const std::int32_t x = (zone.rect.left + zone.rect.right) / 2;
      const std::int32_t y = (zone.rect.top + zone.rect.bottom) / 2;
      // Pointer move, button down and button up are posted in that order to make one complete
      // click.
      for (os::ControlsEvent::Kind step : {os::ControlsEvent::Kind::pointerMoved, os::ControlsEvent::Kind::buttonDown,
                                           os::ControlsEvent::Kind::buttonUp}) {
        os::ControlsEvent event{.kind = step};
        event.x = x;
        event.y = y;
        desk->window->post(event);
      }
      break;
    }
    return window->pump();
  }

  int desksMade = 0;
  os::ScriptedControlsDesk* desk = nullptr;
};

TEST_F(WindowControlsTest, MadeOnceShownAndClosedWithoutLosingIt) {
  EXPECT_EQ(window->controller, nullptr);
  window->showController();
  ASSERT_NE(window->controller, nullptr);
  ASSERT_NE(desk->window, nullptr);
  EXPECT_TRUE(desk->window->visible());
  EXPECT_EQ(modelCalls, 2) << "the window is made from the model and refreshed at once";

  // Closing drops the desk's window but keeps the controller and the desk, so showing it again
  // makes a second window from the same desk.
  window->closeController();
  EXPECT_EQ(desk->window, nullptr);
  window->showController();
  EXPECT_EQ(desksMade, 1);
  EXPECT_EQ(desk->windowsMade, 2);
  ASSERT_NE(desk->window, nullptr);
  EXPECT_TRUE(desk->window->visible());

  window->destroy();
  EXPECT_EQ(window->controller, nullptr);
}

TEST_F(WindowControlsTest, ThePumpTicksTheControlsWhichAskForTheModelTwiceASecond) {
  window->showController();
  const int shown = modelCalls;
  window->pump();
  EXPECT_EQ(modelCalls, shown);
  // desk->now is the controls' clock; moving it on by half a second brings one refresh, which asks
  // for the model once more.
  desk->now += 0.5;
  window->pump();
  EXPECT_EQ(modelCalls, shown + 1);
}

TEST_F(WindowControlsTest, ClicksAndKeysReachTheShellThroughThePump) {
  window->showController();
  // The Next zone gives 1300 and the Previous zone gives 1301.
  EXPECT_EQ(clickControl(ControlKind::next).commands, std::vector<std::int32_t>{1300});
  EXPECT_EQ(clickControl(ControlKind::previous).commands, std::vector<std::int32_t>{1301});

  os::ControlsEvent right{.kind = os::ControlsEvent::Kind::keyDown};
  right.key = os::vk::right;
  desk->window->post(right);
  os::ControlsEvent down = right;
  down.key = os::vk::down;  // scrolls the list instead
  desk->window->post(down);
  const WindowEvents events = window->pump();
  // Only the right arrow comes through as a key press; the down arrow stays inside the controls.
  EXPECT_EQ(events.keys, (std::vector<KeyPress>{{os::vk::right, false, false}}));
}

TEST_F(WindowControlsTest, WithoutADeskNothingShowsAndNothingBreaks) {
  // Without a factory, a controller still exists but has no window; pumping and closing it must
  // still work.
  window->makeControlsDesk = nullptr;
  window->showController();
  ASSERT_NE(window->controller, nullptr);
  EXPECT_FALSE(window->controller->hasWindow());
  window->pump();
  window->closeController();
}

class WindowTrayTest : public WindowControlsTest {
 protected:
  void SetUp() override {
    WindowControlsTest::SetUp();
    // TrayWindow takes a factory and calls it each time the icon is switched on; the pointer keeps
    // the latest icon so tests can post to it.
    window->tray = std::make_unique<TrayWindow>([this] {
      ++iconsMade;
      auto made = std::make_unique<os::ScriptedTrayIcon>();
      icon = made.get();
      return made;
    });
  }

  WindowEvents postToIcon(os::TrayEvent::Kind kind) {
    // The event waits on the icon until the pump routes it.
    icon->posted.push_back({kind});
    return window->pump();
  }

  int iconsMade = 0;
  os::ScriptedTrayIcon* icon = nullptr;
};

TEST_F(WindowTrayTest, TheIconsClicksAreRoutedByThePump) {
  window->setTrayIcon(true);
  // Switching on an icon that is already on makes no new one.
  window->setTrayIcon(true);
  ASSERT_EQ(iconsMade, 1);

  postToIcon(os::TrayEvent::Kind::clicked);
  ASSERT_NE(window->controller, nullptr) << "a left click shows the controls window";
  EXPECT_TRUE(desk->window->visible());

  // A tray menu opens at the pointer rather than over the picture.
  popups->pointerAt = {1700, 1060};
  popups->answers = {2001};
  const WindowEvents menu = postToIcon(os::TrayEvent::Kind::menuAsked);
  EXPECT_EQ(menu.commands, std::vector<std::int32_t>{2001});
  ASSERT_EQ(popups->shown.size(), 1u);
  EXPECT_EQ(popups->shown[0].at, popups->pointerAt);
  EXPECT_EQ(captions(popups->shown[0].items), (std::vector<std::string>{"&File", "&Places", "&View", "&Help"}));

  // trayBack is reported as taskbarCreated.
  EXPECT_TRUE(postToIcon(os::TrayEvent::Kind::trayBack).taskbarCreated);
}

TEST_F(WindowTrayTest, TheIconGoesWhenAskedAndWithTheWindow) {
  window->setTrayIcon(true);
  window->setTrayIcon(false);
  EXPECT_FALSE(window->tray->iconOn());
  window->setTrayIcon(true);
  // After the icon was switched off, switching it on again calls the factory a second time.
  EXPECT_EQ(iconsMade, 2);
  window->destroy();
  EXPECT_FALSE(window->tray->iconOn());
}

TEST_F(WindowTrayTest, DialogsBelongToTheControlsWhileThePictureIsTheWallpaper) {
  EXPECT_EQ(window->ownerWindow(), DialogOwner::mainWindow);
  EXPECT_EQ(window->controller, nullptr);
  // With the picture as the wallpaper, ownerWindow creates and shows the controls window as a side
  // effect.
  window->liveWallpaper = true;
  EXPECT_EQ(window->ownerWindow(), DialogOwner::controls);
  ASSERT_NE(window->controller, nullptr);
  EXPECT_TRUE(desk->window->visible()) << "shown first, so the dialog has something to stand over";
}

TEST(WindowWithoutATray, SettingTheIconDoesNothing) {
  auto scripted = std::make_unique<os::ScriptedWindowSystem>();
  std::string why;
  std::unique_ptr<Win32Window> window = Win32Window::create(std::move(scripted), {"Sonorelume", {}}, why);
  ASSERT_NE(window, nullptr);
  // Without a tray, these calls have nothing to act on; the test only runs them.
  window->setTrayIcon(true);
  window->pump();
}

}  // namespace
}  // namespace lum::win
