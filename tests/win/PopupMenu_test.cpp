// The popup menus over the picture and the keyboard's menus in full screen, against scripted popups: what
// each shows, where, and which ids reach the command list.
#include <gtest/gtest.h>

#include "os/ScriptedPopupMenus.h"
#include "win/PopupMenu.h"

namespace lum::win {
namespace {

using Kind = MenuEntry::Kind;

// Each submenu row opens a top-level menu and each end row closes it. Command rows carry the ids
// that are queued when chosen.
MenuRows model() {
  return {{Kind::submenu, "File", 0, false, true},       {Kind::command, "Exit\tAlt+F4", 2400, false, true},
          {Kind::end, "", 0, false, true},               {Kind::submenu, "Places", 0, false, true},
          {Kind::command, "Fish & Chips", 3001, true, true}, {Kind::end, "", 0, false, true},
          {Kind::submenu, "View", 0, false, true},       {Kind::end, "", 0, false, true},
          {Kind::submenu, "Help", 0, false, true},       {Kind::command, "About Sonorelume", 2300, false, true},
          {Kind::end, "", 0, false, true}};
}

class Popups : public ::testing::Test {
 protected:
  // The model source counts its calls: every menu must ask afresh.
  MenuModelSource source = [this] {
    ++asked;
    return model();
  };
  os::ScriptedPopupMenus menus;
  std::vector<std::int32_t> commands;
  int asked = 0;
};

// Each top-level caption gets a key-letter marker, and a literal ampersand in a caption is
// doubled. The chosen id is appended to the command list.
TEST_F(Popups, TheContextMenuShowsTheWholeModelWithKeyLettersAndQueuesTheChoice) {
  menus.answers = {3001};
  EXPECT_TRUE(contextMenu(menus, source, {640, 360}, commands));
  ASSERT_EQ(menus.shown.size(), 1U);
  const auto& items = menus.shown[0].items;
  ASSERT_EQ(items.size(), 4U);
  EXPECT_EQ(items[0].caption, "&File");
  EXPECT_EQ(items[1].caption, "&Places");
  EXPECT_EQ(items[2].caption, "&View");
  EXPECT_EQ(items[3].caption, "&Help");
  EXPECT_EQ(items[1].children.at(0).caption, "Fish && Chips");
  EXPECT_EQ(menus.shown[0].at, (os::ScreenPoint{640, 360}));
  EXPECT_EQ(commands, (std::vector<std::int32_t>{3001}));
}

// With no scripted answers, each menu is dismissed. The call still reports true, queues nothing,
// and asks the source again.
TEST_F(Popups, DismissingQueuesNothingAndEachMenuAsksForAFreshModel) {
  EXPECT_TRUE(contextMenu(menus, source, {1, 2}, commands));
  EXPECT_TRUE(contextMenu(menus, source, {1, 2}, commands));
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(asked, 2);
}

TEST_F(Popups, NothingShowsWithoutAModelSource) {
  EXPECT_FALSE(contextMenu(menus, MenuModelSource{}, {1, 2}, commands));
  EXPECT_FALSE(popUpMenu(menus, MenuModelSource{}, 1, {0, 0}, commands));
  EXPECT_TRUE(topMenuItems(MenuModelSource{}, 0).empty());
  EXPECT_TRUE(menus.shown.empty());
}

// Index 3 is the Help menu. Its single command is shown without any key-letter marker.
TEST_F(Popups, TheKeyboardMenuShowsOneTopLevelMenuWithoutKeyLetters) {
  menus.answers = {2300};
  EXPECT_TRUE(popUpMenu(menus, source, 3, {100, 50}, commands));
  ASSERT_EQ(menus.shown.size(), 1U);
  ASSERT_EQ(menus.shown[0].items.size(), 1U);
  EXPECT_EQ(menus.shown[0].items[0].caption, "About Sonorelume");
  EXPECT_EQ(menus.shown[0].at, (os::ScreenPoint{100, 50}));
  EXPECT_EQ(commands, (std::vector<std::int32_t>{2300}));
}

TEST_F(Popups, AnEmptyOrMissingTopLevelMenuShowsNothing) {
  // Index 2 has no entries, and index 4 is past the last menu. Neither of them shows anything.
  EXPECT_FALSE(popUpMenu(menus, source, 2, {0, 0}, commands));  // View is empty
  EXPECT_FALSE(popUpMenu(menus, source, 4, {0, 0}, commands));
  EXPECT_TRUE(menus.shown.empty());
}

TEST_F(Popups, AMenuBarMenuIsFilledFromAFreshModelEachTimeItOpens) {
  EXPECT_EQ(topMenuItems(source, 0).at(0).id, 2400U);
  EXPECT_EQ(topMenuItems(source, 0).at(0).id, 2400U);
  EXPECT_EQ(asked, 2);
  // An index past the last top-level menu gives no items.
  EXPECT_TRUE(topMenuItems(source, 7).empty());
}

// The letter match ignores case and maps to the four menus in model order. Any other character
// gives no menu.
TEST(TopMenuForLetter, AltWithTheFirstLetterOfEachMenu) {
  EXPECT_EQ(topMenuForLetter(U'F'), 0U);
  EXPECT_EQ(topMenuForLetter(U'p'), 1U);
  EXPECT_EQ(topMenuForLetter(U'V'), 2U);
  EXPECT_EQ(topMenuForLetter(U'h'), 3U);
  EXPECT_EQ(topMenuForLetter(U'X'), std::nullopt);
  EXPECT_EQ(topMenuForLetter(U'\r'), std::nullopt);
}

}  // namespace
}  // namespace lum::win
