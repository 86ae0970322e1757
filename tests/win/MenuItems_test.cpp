// Rows of the menu model as menu items: captions, nesting, greying and check marks, and finding a top-level
// menu's rows.
#include <gtest/gtest.h>

#include "win/MenuItems.h"

namespace lum::win {
namespace {

using Kind = MenuEntry::Kind;
using Item = os::MenuItem;

// The rows below depend on this field order: kind, text, id, checked, enabled.
MenuEntry command(std::string text, std::uint32_t id, bool checked = false, bool enabled = true) {
  return {Kind::command, std::move(text), id, checked, enabled};
}
// Submenu, end and separator rows carry id 0 and are enabled; only their kind, and for submenus
// the text, matter.
MenuEntry submenu(std::string text) { return {Kind::submenu, std::move(text), 0, false, true}; }
MenuEntry end() { return {Kind::end, "", 0, false, true}; }
MenuEntry separator() { return {Kind::separator, "", 0, false, true}; }

// The model's shape in short: File (Exit), Places (Volumes (Sonorelume (Threadwell))), View, Help.
MenuRows fourMenus() {
  // The row indices matter for TopMenuRange. File opens at row 0 and is closed by row 2; Places
  // runs from 3 to 10; View from 11 to 14; Help from 15 to 16.
  return {submenu("File"),       command("Exit\tAlt+F4", 2400), end(),
          submenu("Places"),     submenu("Volumes"),            submenu("Sonorelume"),
          command("Threadwell", 3000, true), end(),              end(),
          command("Next Place\tRight Arrow", 1300),              end(),
          submenu("View"),       command("Pause", 2002),        separator(), end(),
          submenu("Help"),       end()};
}

// With mnemonic set, one "&" goes before the text. Each "&" in the text is doubled, so "&" becomes
// "&&&" and empty text becomes "&". Invalid UTF-8 turns into U+FFFD (EF BF BD), here one per bad
// byte: two for the cut sequence and the overlong form, three for the surrogate.
TEST(MenuText, CaptionsDoubleAmpersandsAndMarkTheKeyLetter) {
  struct Case {
    std::string text;
    bool mnemonic;
    std::string caption;
  } cases[] = {
      {"File", true, "&File"},
      {"File", false, "File"},
      {"Salt & Pepper", false, "Salt && Pepper"},
      {"&", true, "&&&"},
      {"", true, "&"},
      {"", false, ""},
      {"Next Place\tRight Arrow", false, "Next Place\tRight Arrow"},
      {"Use My Pictures\xE2\x80\xA6", false, "Use My Pictures\xE2\x80\xA6"},
      {"Caf\xC3\xA9", true, "&Caf\xC3\xA9"},
      {"bad \xFF byte", false, "bad \xEF\xBF\xBD byte"},
      {"cut \xE2\x80", false, "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", false, "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", false, "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(menuText(c.text, c.mnemonic), c.caption) << c.text;
}

// Only the four top rows become items, with everything else nested under them. Tab-separated
// shortcut text stays as it is.
TEST(AppendMenuEntries, NestsSubmenusAndKeysOnlyTheFirstLevel) {
  const MenuRows rows = fourMenus();
  std::vector<Item> menu;
  appendMenuEntries(menu, rows, 0, rows.size(), true);
  ASSERT_EQ(menu.size(), 4U);
  EXPECT_EQ(menu[0].caption, "&File");
  EXPECT_EQ(menu[1].caption, "&Places");
  EXPECT_EQ(menu[3].caption, "&Help");
  EXPECT_TRUE(menu[3].children.empty());
  const Item& volumes = menu[1].children.at(0);
  EXPECT_EQ(volumes.caption, "Volumes");  // deeper submenus get no key letter
  ASSERT_EQ(volumes.children.size(), 1U);
  // Threadwell sits two submenus deep, under Volumes and Sonorelume.
  const Item& threadwell = volumes.children[0].children.at(0);
  EXPECT_EQ(threadwell.id, 3000U);
  EXPECT_TRUE(threadwell.checked);
  EXPECT_EQ(menu[1].children.at(1).id, 1300U);
  EXPECT_EQ(menu[1].children.at(1).caption, "Next Place\tRight Arrow");
  // View holds Pause and the separator; its end row adds no item.
  ASSERT_EQ(menu[2].children.size(), 2U);
  EXPECT_EQ(menu[2].children[1].kind, Item::Kind::separator);
}

// Every pairing of checked and enabled passes through unchanged, along with the ids.
TEST(AppendMenuEntries, KeepsGreyingAndCheckMarksOfEveryCombination) {
  const MenuRows rows = {command("a", 1, false, true), command("b", 2, false, false), command("c", 3, true, true),
                         command("d", 4, true, false)};
  std::vector<Item> menu;
  appendMenuEntries(menu, rows, 0, rows.size(), false);
  ASSERT_EQ(menu.size(), 4U);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(menu[i].checked, rows[i].checked);
    EXPECT_EQ(menu[i].enabled, rows[i].enabled);
    EXPECT_EQ(menu[i].id, rows[i].id);
  }
}

// The end at row 0 and the second end after S have nothing to close, so they are passed over
// rather than leaving the target menu. The end at row 4 closes S, which holds only b, and c still
// joins the top.
TEST(AppendMenuEntries, ASurplusEndNeverClimbsAboveTheTargetMenu) {
  const MenuRows rows = {end(), command("a", 1), submenu("S"), command("b", 2), end(), end(), command("c", 3)};
  std::vector<Item> menu;
  appendMenuEntries(menu, rows, 0, rows.size(), false);
  ASSERT_EQ(menu.size(), 3U);
  EXPECT_EQ(menu[0].id, 1U);
  EXPECT_EQ(menu[1].children.size(), 1U);
  EXPECT_EQ(menu[2].id, 3U);
}

// Only rows from the first index up to, not including, the second are read, and they are appended
// after the existing item with id 99: the range 1 to 2 adds just b.
TEST(AppendMenuEntries, AppendsAfterWhatTheMenuHoldsAndOnlyTheRange) {
  const MenuRows rows = {command("a", 1), command("b", 2), command("c", 3)};
  std::vector<Item> menu(1);
  menu[0].id = 99;
  appendMenuEntries(menu, rows, 1, 2, false);
  ASSERT_EQ(menu.size(), 2U);
  EXPECT_EQ(menu[1].id, 2U);
  appendMenuEntries(menu, rows, 2, 50, false);  // a range past the rows ends with them
  EXPECT_EQ(menu.back().id, 3U);
}

// A kind value outside the enum is forced in, and the row still becomes a command that keeps its
// id.
TEST(AppendMenuEntries, AnUnknownKindCountsAsACommand) {
  MenuRows rows = {command("odd", 7)};
  rows[0].kind = static_cast<Kind>(9);
  std::vector<Item> menu;
  appendMenuEntries(menu, rows, 0, 1, false);
  ASSERT_EQ(menu.size(), 1U);
  EXPECT_EQ(menu[0].kind, Item::Kind::command);
  EXPECT_EQ(menu[0].id, 7U);
}

// A range runs from the row after a top-level submenu up to, not including, its closing end, so
// Help gives the empty {16, 16}. An index past the last menu gives nullopt.
TEST(TopMenuRange, FindsEachTopLevelMenuInModelOrder) {
  const MenuRows rows = fourMenus();
  struct Case {
    std::size_t index;
    std::optional<MenuRange> range;
  } cases[] = {
      {0, MenuRange{1, 2}}, {1, MenuRange{4, 10}}, {2, MenuRange{12, 14}}, {3, MenuRange{16, 16}}, {4, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(topMenuRange(rows, c.index), c.range) << c.index;
}

// The loose command, the end at row 1, the surplus end at row 5 and the separator at row 6 lie
// outside any menu and are not counted. File spans {3, 4}, and Places at row 7, with its end at
// row 8, gives the empty {8, 8}.
TEST(TopMenuRange, PassesOverRowsOutsideMenusAndSurplusEnds) {
  const MenuRows rows = {command("loose", 1), end(), submenu("File"), command("Exit", 2400), end(), end(),
                         separator(), submenu("Places"), end()};
  EXPECT_EQ(topMenuRange(rows, 0), (MenuRange{3, 4}));
  EXPECT_EQ(topMenuRange(rows, 1), (MenuRange{8, 8}));
  EXPECT_EQ(topMenuRange({}, 0), std::nullopt);
  // A menu that never ends is not a menu.
  EXPECT_EQ(topMenuRange({submenu("File"), command("Exit", 2400)}, 0), std::nullopt);
}

}  // namespace
}  // namespace lum::win
