// The controls window's view read from the shell's menu model: which rows become which controls, the places
// grouped by volume, the favourite star and the view's equality.
#include "win/ControlsView.h"

#include <gtest/gtest.h>

#include "win/ControlsMenus.h"

namespace lum::win {
namespace {

TEST(ControlsView, EmptyModelGivesEmptyView) {
  // A null pointer with a zero count is a menu of no rows; the result must equal a default view,
  // whose current place command is 0.
  const ControlsView view = ControlsView::fromMenu(nullptr, 0);
  EXPECT_EQ(view, ControlsView{});
  EXPECT_TRUE(view.title.empty());
  EXPECT_TRUE(view.packText.empty());
  EXPECT_EQ(view.currentPlaceCommand(), 0u);
}

TEST(ControlsView, ReadsEveryControlFromTheWholeModel) {
  // The checked place in fullModel(2) is Burble, command 3002, which supplies both the title and
  // currentPlaceCommand.
  const ControlsView view = ControlsView::fromMenu(fullModel(2));
  EXPECT_EQ(view.title, "Burble");
  // A button reads as text, command, enabled, on; the star is off because Burble lacks the
  // favourite flag, the fourth field of its place.
  EXPECT_EQ(view.favorite, (ControlsButton{"Add to Favorites", 1200, true, false}));
  EXPECT_EQ(view.previous, (ControlsButton{"Previous", 1301, true, false}));
  EXPECT_EQ(view.next, (ControlsButton{"Next", 1300, true, false}));
  EXPECT_EQ(view.packText, "Get the wide picture pack (120 MB)");
  EXPECT_EQ(view.pictures, (ControlsButton{"Choose Pictures...", 2501, true, false}));
  EXPECT_EQ(view.picturesAside, (ControlsButton{"Set Pictures Aside", 2503, true, false}));
  EXPECT_EQ(view.videos, (ControlsButton{"Choose Videos...", 2502, true, false}));
  EXPECT_EQ(view.videosAside, (ControlsButton{"Bring Videos Back", 2506, true, false}));
  EXPECT_EQ(view.leave, (ControlsButton{"Leave Live Wallpaper", 2001, true, false}));
  EXPECT_EQ(view.exit, (ControlsButton{"Exit", 2400, true, false}));

  // Scope commands are not consecutive: Off is 2100, below the periods, and the rest run from
  // 2140; only All is on.
  const char* scopes[] = {"This Volume", "Favorites", "All", "Off"};
  const std::uint32_t scopeIds[] = {2140, 2141, 2142, 2100};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(view.scopes[i], (ControlsButton{scopes[i], scopeIds[i], true, i == 2})) << i;
  }
  // Periods take 2101 upward in list order, so index 3, "10", is 2104; only "5" is on.
  const char* periods[] = {"1", "2", "5", "10", "15", "30"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(view.periods[i], (ControlsButton{periods[i], 2101 + static_cast<std::uint32_t>(i), true, i == 2}))
        << i;
  }

  // Each volume submenu under Places and Volumes gives one entry; a place reads as text, command,
  // current, favourite.
  ASSERT_EQ(view.volumes.size(), 2u);
  EXPECT_EQ(view.volumes[0].title, "Volume 1");
  EXPECT_EQ(view.volumes[0].places,
            (std::vector<ControlsPlace>{{"Threadwell", 3000, false, false},
                                        {"BatCat", 3001, false, true},
                                        {"Burble", 3002, true, false}}));
  EXPECT_EQ(view.volumes[1].title, "Volume 2");
  EXPECT_EQ(view.volumes[1].places,
            (std::vector<ControlsPlace>{{"Catch", 3003, false, false}, {"Spark", 3004, false, true}}));
  EXPECT_EQ(view.currentPlaceCommand(), 3002u);
}

// Spark, 3004, carries the favourite flag, so making it current fills the star; -1 leaves no
// current place and no star.
TEST(ControlsView, TheStarIsFilledExactlyWhenTheFavouritesHoldTheCurrentPlace) {
  EXPECT_FALSE(ControlsView::fromMenu(fullModel(2)).favorite.on);
  EXPECT_TRUE(ControlsView::fromMenu(fullModel(4)).favorite.on);
  EXPECT_FALSE(ControlsView::fromMenu(fullModel(-1)).favorite.on);
}

TEST(ControlsView, NoPlaceOpenLeavesTheTitleEmpty) {
  const ControlsView view = ControlsView::fromMenu(fullModel(-1));
  EXPECT_TRUE(view.title.empty());
  EXPECT_EQ(view.currentPlaceCommand(), 0u);
  EXPECT_EQ(view.volumes.size(), 2u);
}

TEST(ControlsView, PlacesCountOnlyInsidePlacesVolumesAndAVolume) {
  // Only 3002 sits on the exact path Places, Volumes, a volume: 3000 and 3001 stop short, 3003 is
  // under View, and 3004 is under "Places " with a trailing space; the volume's own name can be
  // anything.
  const MenuRows rows{submenu("Places"), command(3000, "Loose"), submenu("Volumes"), command(3001, "In Volumes"),
                      submenu("Volume 1"), command(3002, "Kept", true), end(), end(), end(),
                      submenu("View"), submenu("Volumes"), submenu("Volume 1"), command(3003, "Elsewhere"), end(),
                      end(), end(),
                      submenu("Places "), submenu("Volumes"), submenu("V"), command(3004, "Near miss"), end(), end(),
                      end()};
  const ControlsView view = ControlsView::fromMenu(rows);
  ASSERT_EQ(view.volumes.size(), 1u);
  EXPECT_EQ(view.volumes[0].places, (std::vector<ControlsPlace>{{"Kept", 3002, true, false}}));
  EXPECT_EQ(view.title, "Kept");
}

// A place the menu greys (its code is not in the program) keeps its row, greyed, and is told apart in the view.
TEST(ControlsView, AGreyedPlaceRowStaysGreyed) {
  const MenuRows rows{submenu("Places"), submenu("Volumes"), submenu("Volume 1"), command(3000, "Built", true),
                      command(3001, "Not Built", false, false), end(), end(), end()};
  const ControlsView view = ControlsView::fromMenu(rows);
  ASSERT_EQ(view.volumes.size(), 1u);
  EXPECT_EQ(view.volumes[0].places, (std::vector<ControlsPlace>{{"Built", 3000, true, false, true},
                                                                {"Not Built", 3001, false, false, false}}));
  // Enabled takes part in equality, so flipping it on a copy must make the views differ.
  ControlsView enabled = view;
  enabled.volumes[0].places[1].enabled = true;
  EXPECT_NE(enabled, view) << "a place becoming choosable repaints the window";
}

TEST(ControlsView, AVolumeSplitByAnotherIsListedTwice) {
  // Neighbouring submenus of the same title merge, so the first two A blocks give one volume with
  // a1 and a2; the A after B opens a third volume.
  const MenuRows rows{submenu("Places"), submenu("Volumes"),
                      submenu("A"), command(3000, "a1"), end(),
                      submenu("A"), command(3001, "a2"), end(),
                      submenu("B"), command(3002, "b1"), end(),
                      submenu("A"), command(3003, "a3"), end(),
                      end(), end()};
  const ControlsView view = ControlsView::fromMenu(rows);
  ASSERT_EQ(view.volumes.size(), 3u);
  EXPECT_EQ(view.volumes[0].title, "A");
  EXPECT_EQ(view.volumes[0].places.size(), 2u);
  EXPECT_EQ(view.volumes[1].title, "B");
  EXPECT_EQ(view.volumes[2].title, "A");
}

TEST(ControlsView, RowsOfTheSameIdOverwriteAndOtherIdsAreIgnored) {
  // Both 2400 rows feed Exit and the later one wins, its text cut at the tab and its disabled
  // state kept; 2505 also feeds the videos aside button, 2504 changes neither aside button, and
  // 9999 changes nothing.
  const MenuRows rows{command(2400, "Quit"), command(2400, "Exit\tAlt+F4", false, false), command(2504, "Back"),
                      command(2503, "Aside"), command(2505, "Videos aside"), command(9999, "Unknown"),
                      command(2001, "Live Wallpaper", true, false), end(), end()};
  const ControlsView view = ControlsView::fromMenu(rows);
  EXPECT_EQ(view.exit, (ControlsButton{"Exit", 2400, false, false}));
  EXPECT_EQ(view.picturesAside, (ControlsButton{"Aside", 2503, true, false}));
  EXPECT_EQ(view.videosAside, (ControlsButton{"Videos aside", 2505, true, false}));
  // Leave keeps its own label and ignores the row's check mark, but takes the row's disabled
  // state.
  EXPECT_EQ(view.leave, (ControlsButton{"Leave Live Wallpaper", 2001, false, false}));
}

TEST(ControlsView, ModelsDifferingOnlyInShortcutTextsGiveEqualViews) {
  // The Next row's text changes before the tab too, yet the views stay equal; a different current
  // place, by contrast, makes them differ.
  MenuRows other = fullModel(2);
  for (MenuEntry& row : other) {
    if (row.id == 1300) row.text = "Next Place\tN";
    if (row.id == 2400) row.text = "Exit\tCtrl+Q";
  }
  EXPECT_EQ(ControlsView::fromMenu(fullModel(2)), ControlsView::fromMenu(other));
  EXPECT_NE(ControlsView::fromMenu(fullModel(2)), ControlsView::fromMenu(fullModel(3)));
}

}  // namespace
}  // namespace lum::win
