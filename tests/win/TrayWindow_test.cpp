// The tray icon's side of the live wallpaper against a scripted icon and scripted popups: the icon made and
// removed once, its clicks routed, the tray menu, a tray that came back, the controls' hooks and the owner of
// dialogs.
#include <gtest/gtest.h>

#include "os/ScriptedPopupMenus.h"
#include "os/ScriptedTrayIcon.h"
#include "win/TrayWindow.h"

namespace lum::win {
namespace {

using Kind = MenuEntry::Kind;
using TrayKind = os::TrayEvent::Kind;

// The rows are a File submenu, an Exit command numbered 2400, and an end row. The tests expect
// 2400 to come back as the chosen command, and they expect the first shown caption to read
// "&File".
MenuRows model() {
  return {{Kind::submenu, "File", 0, false, true}, {Kind::command, "Exit", 2400, false, true},
          {Kind::end, "", 0, false, true}};
}

class Tray : public ::testing::Test {
 protected:
  // The factory counts every icon it makes and keeps a raw pointer to the newest one, so that
  // cases can post events to it. The TrayWindow owns the icon, so icon_ points at a live icon only
  // while the icon is on.
  TrayWindow tray{[this] {
    ++made;
    auto icon = std::make_unique<os::ScriptedTrayIcon>();
    icon_ = icon.get();
    return icon;
  }};
  os::ScriptedTrayIcon* icon_ = nullptr;
  int made = 0;
  os::ScriptedPopupMenus menus;
  // Each call returns a fresh copy of model().
  MenuModelSource source = [] { return model(); };
  WindowEvents events;
  int controllerShown = 0;
  // Counts how many clicks reached the controls.
  std::function<void()> showController = [this] { ++controllerShown; };
};

TEST_F(Tray, TheIconIsMadeAndRemovedOnlyWhenItsStateChanges) {
  // A second request for the same state makes nothing: made stays 1 after two requests to turn it
  // on, and only turning it off and on again makes a second icon.
  tray.setTrayIcon(true);
  tray.setTrayIcon(true);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(tray.iconOn());
  tray.setTrayIcon(false);
  tray.setTrayIcon(false);
  EXPECT_FALSE(tray.iconOn());
  tray.setTrayIcon(true);
  EXPECT_EQ(made, 2);
}

TEST_F(Tray, AnIconThatCannotBeMadeLeavesTheProgramWithoutOne) {
  // The factory returns an empty pointer. iconOn() then stays false, and pumping routes nothing to
  // the controls.
  TrayWindow none{[] { return std::unique_ptr<os::TrayIcon>(); }};
  none.setTrayIcon(true);
  EXPECT_FALSE(none.iconOn());
  none.pump(menus, source, events, showController);
  EXPECT_EQ(controllerShown, 0);
}

TEST_F(Tray, ClicksAreRoutedInOrder) {
  // A case gives the events posted to the icon, the popup answers queued for them, and the
  // controls' count, the commands and the flag that one pump must leave.
  struct Case {
    std::vector<os::TrayEvent> posted;
    std::deque<std::uint32_t> answers;
    int controllers;
    std::vector<std::int32_t> commands;
    bool taskbarCreated;
  } cases[] = {
      {{{TrayKind::clicked}}, {}, 1, {}, false},
      {{{TrayKind::menuAsked}}, {2400}, 0, {2400}, false},
      {{{TrayKind::menuAsked}}, {}, 0, {}, false},  // dismissed
      {{{TrayKind::trayBack}}, {}, 0, {}, true},
      {{{TrayKind::clicked}, {TrayKind::menuAsked}, {TrayKind::clicked}}, {2400}, 2, {2400}, false},
  };
  tray.setTrayIcon(true);
  for (const Case& c : cases) {
    // Each case starts from empty events and a zero count, so the checks see only this pump.
    events = {};
    controllerShown = 0;
    menus.answers = c.answers;
    icon_->posted = c.posted;
    tray.pump(menus, source, events, showController);
    EXPECT_EQ(controllerShown, c.controllers);
    EXPECT_EQ(events.commands, c.commands);
    EXPECT_EQ(events.taskbarCreated, c.taskbarCreated);
  }
}

TEST_F(Tray, TheTrayMenuShowsTheWholeModelAtThePointer) {
  menus.pointerAt = {1900, 1070};
  menus.answers = {2400};
  // The true argument stands for the icon being on.
  trayMenu(menus, source, true, events.commands);
  ASSERT_EQ(menus.shown.size(), 1U);
  EXPECT_EQ(menus.shown[0].at, (os::ScreenPoint{1900, 1070}));
  EXPECT_EQ(menus.shown[0].items.at(0).caption, "&File");
  EXPECT_EQ(events.commands, (std::vector<std::int32_t>{2400}));
}

TEST_F(Tray, TheTrayMenuNeedsAModelAndTheIcon) {
  // An empty model source or an icon that is off shows no menu at all.
  trayMenu(menus, MenuModelSource{}, true, events.commands);
  trayMenu(menus, source, false, events.commands);
  EXPECT_TRUE(menus.shown.empty());
}

TEST_F(Tray, TheControlsHandTheirCommandsAndKeysToTheWindowsLists) {
  const ControllerHooks hooks = controllerHooks(source, events);
  EXPECT_EQ(hooks.source(), model());
  hooks.command(1300);
  hooks.key(0x27, false, true);
  EXPECT_EQ(events.commands, (std::vector<std::int32_t>{1300}));
  EXPECT_EQ(events.keys, (std::vector<KeyPress>{{0x27, false, true}}));
  // An empty source gives empty rows instead of calling an empty function.
  EXPECT_TRUE(controllerHooks(MenuModelSource{}, events).source().empty());
}

TEST(DialogOwner, TheControlsWindowOwnsDialogsWhileThePictureIsTheWallpaper) {
  // The main window owns dialogs only when both flags are false; any true flag hands them to the
  // controls.
  EXPECT_EQ(dialogOwner(false, false), DialogOwner::mainWindow);
  EXPECT_EQ(dialogOwner(true, false), DialogOwner::controls);
  EXPECT_EQ(dialogOwner(false, true), DialogOwner::controls);
  EXPECT_EQ(dialogOwner(true, true), DialogOwner::controls);
}

}  // namespace
}  // namespace lum::win
