// The shell's menu model: every text, identity, check mark and greyed entry the state calls for, the volumes
// that replace the placeholder, the pack's entry, and the small text functions.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Commands.h"
#include "app/ShellMenu.h"
#include "effect/EffectRegistry.h"
#include "win/MenuModel.h"

namespace lum::win {
namespace {

using Kind = MenuEntry::Kind;

// Rows standing for registry entries of their own; the menus only compare the entries' addresses.
struct FakeRows {
  // Four default-made entries that are never read; row i points at entries[i], and the menus tell
  // places apart only by these addresses.
  EffectEntry entries[4];
  PlaceRows rows;
  FakeRows() {
    const char* slugs[] = {"threadwell", "braid", "theskyline", "fish"};
    const char* shown[] = {"Threadwell", "Braid", "The Skyline", "Fish & Chips"};
    for (int i = 0; i < 4; ++i) {
      // Each row pairs the slug that favourites name with the text the menus show, so "theskyline"
      // is listed as "The Skyline".
      rows.rows.push_back({slugs[i], shown[i]});
      rows.entries.push_back(&entries[i]);
    }
    rows.volumes = {{"Sonorelume", 0, 2}, {"Glimmerly", 2, 2}};
  }
};

// Looks only at command rows, so separators, submenu heads and ends never match even though they
// carry id 0. It returns null when no command has the id, which the pack test relies on.
const MenuEntry* find(const MenuRows& rows, std::uint32_t id) {
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const MenuEntry& row) { return row.kind == Kind::command && row.id == id; });
  return found == rows.end() ? nullptr : &*found;
}

// The rows of the submenu with this path of titles, without nested submenus' rows.
std::vector<MenuEntry> submenuRows(const MenuRows& rows, const std::vector<std::string>& path) {
  // `open` is the stack of submenu titles the walk is inside. A row is kept only when that stack
  // equals `path` exactly, so rows of deeper submenus are skipped.
  std::vector<std::string> open;
  std::vector<MenuEntry> found;
  for (const MenuEntry& row : rows) {
    // An end closes the innermost submenu. The guard keeps an unmatched end from popping an empty
    // stack.
    if (row.kind == Kind::end) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    // The test comes before the push below, so a submenu's own heading row counts in its parent.
    // With path {"Places"}, the "Favorites" row is kept but its entries are not.
    if (open == path) found.push_back(row);
    if (row.kind == Kind::submenu) open.push_back(row.text);
  }
  return found;
}

// Reduces rows to their texts so whole menus can be compared as lists. Separators show up as empty
// strings.
std::vector<std::string> texts(const std::vector<MenuEntry>& rows) {
  std::vector<std::string> out;
  for (const MenuEntry& row : rows) out.push_back(row.text);
  return out;
}

// Each test gets a fresh FakeRows, and state() copies its rows into an otherwise default
// MenuState.
class Menus : public ::testing::Test {
 protected:
  MenuState state() {
    MenuState s;
    s.rows = fake.rows;
    return s;
  }
  FakeRows fake;
};

TEST_F(Menus, TheModelHoldsFourTopLevelMenusEachClosed) {
  const MenuRows rows = menuModel(state());
  EXPECT_EQ(texts(submenuRows(rows, {})), (std::vector<std::string>{"File", "Places", "View", "Help"}));
  int depth = 0;
  for (const MenuEntry& row : rows) {
    // Submenus add one level and ends remove one. Depth never dropping below zero and returning to
    // zero shows every submenu is closed in order.
    depth += row.kind == Kind::submenu ? 1 : row.kind == Kind::end ? -1 : 0;
    ASSERT_GE(depth, 0);
    // Only commands may carry an id, a check mark or a greyed state; every other kind keeps the
    // defaults.
    if (row.kind != Kind::command) {
      EXPECT_TRUE(row.enabled);
      EXPECT_FALSE(row.checked);
      EXPECT_EQ(row.id, 0U);
    }
  }
  EXPECT_EQ(depth, 0);
}

// With no current place, Lobby is the checked entry, and both Favorites and Pause stay greyed.
TEST_F(Menus, TheLobbyShownChecksLobbyAndGreysWhatNeedsAPlace) {
  const MenuRows rows = menuModel(state());
  EXPECT_TRUE(find(rows, command::lobby)->checked);
  // Place commands are numbered placeRow plus the row index, one for each of the four fake rows.
  for (std::uint32_t row = 0; row < 4; ++row) EXPECT_FALSE(find(rows, command::placeRow + row)->checked);
  EXPECT_EQ(find(rows, command::toggleFavorite)->text, "Add to Favorites\tCtrl+D");
  EXPECT_FALSE(find(rows, command::toggleFavorite)->enabled);
  EXPECT_FALSE(find(rows, command::pause)->enabled);
  MenuState paused = state();
  paused.paused = true;
  EXPECT_TRUE(find(menuModel(paused), command::pause)->enabled);
  // Pause is enabled and checked only while paused.
  EXPECT_TRUE(find(menuModel(paused), command::pause)->checked);
}

TEST_F(Menus, TheCurrentPlaceIsCheckedInItsVolumeAndInFavorites) {
  MenuState s = state();
  s.currentIsRow = true;
  s.currentRow = 2;
  // Favourites keep their own order and map by slug to rows: "theskyline" is row 2, "gone" matches
  // nothing, and "braid" is row 1. That gives ids favoriteRow+2 and favoriteRow+1.
  s.favorites = {"theskyline", "gone", "braid"};
  const MenuRows rows = menuModel(s);
  EXPECT_FALSE(find(rows, command::lobby)->checked);
  EXPECT_TRUE(find(rows, command::placeRow + 2)->checked);
  EXPECT_FALSE(find(rows, command::placeRow + 1)->checked);
  const std::vector<MenuEntry> favorites = submenuRows(rows, {"Places", "Favorites"});
  ASSERT_EQ(favorites.size(), 2U);  // the slug that names no place adds nothing
  EXPECT_EQ(favorites[0].id, command::favoriteRow + 2);
  EXPECT_TRUE(favorites[0].checked);
  EXPECT_EQ(favorites[1].id, command::favoriteRow + 1);
  EXPECT_EQ(find(rows, command::toggleFavorite)->text, "Remove from Favorites\tCtrl+D");
  EXPECT_TRUE(find(rows, command::toggleFavorite)->enabled);
}

// A place whose code is not in the program is listed greyed, in its volume and among the favourites alike.
TEST_F(Menus, APlaceNotBuiltIsGreyedWhereverItIsListed) {
  MenuState s = state();
  // Row 1 is Braid, so both placeRow+1 and favoriteRow+1 must be greyed, while Threadwell (row 0)
  // stays enabled.
  s.rows.rows[1].built = false;
  s.favorites = {"braid", "threadwell"};
  const MenuRows rows = menuModel(s);
  EXPECT_TRUE(find(rows, command::placeRow + 0)->enabled);
  EXPECT_FALSE(find(rows, command::placeRow + 1)->enabled);
  EXPECT_TRUE(find(rows, command::placeRow + 2)->enabled);
  EXPECT_FALSE(find(rows, command::favoriteRow + 1)->enabled);
  EXPECT_TRUE(find(rows, command::favoriteRow + 0)->enabled);
  // The bar model takes the volume runs and an empty pack entry. Sonorelume's run is rows 0 and 1,
  // so first[1] is the unbuilt Braid.
  const MenuRows bar = menuBarModel(s, s.rows.volumes, {});
  const std::vector<MenuEntry> first = submenuRows(bar, {"Places", "Volumes", "Sonorelume"});
  ASSERT_EQ(first.size(), 2U);
  EXPECT_TRUE(first[0].enabled);
  EXPECT_FALSE(first[1].enabled) << "the volume submenus keep the greyed row";
}

TEST_F(Menus, NoFavoritesLeavesOnlyAGreyedNoneYet) {
  MenuState s = state();
  // A favourite that names no place counts the same as having none.
  s.favorites = {"gone"};
  const std::vector<MenuEntry> favorites = submenuRows(menuModel(s), {"Places", "Favorites"});
  ASSERT_EQ(favorites.size(), 1U);
  EXPECT_EQ(favorites[0].text, "(none yet)");
  EXPECT_EQ(favorites[0].id, command::noFavorites);
  EXPECT_FALSE(favorites[0].enabled);
}

TEST_F(Menus, WithinFavoritesIsGreyedUntilTwoPlacesAreFavorites) {
  struct Case {
    std::vector<std::string> favorites;
    bool cycle;
    Within within;
    bool enabled;
  } cases[] = {
      {{}, false, Within::volume, false},
      {{"braid"}, false, Within::volume, false},
      {{"braid", "gone"}, false, Within::volume, false},
      {{"braid", "fish"}, false, Within::volume, true},
      {{}, true, Within::favorites, true},  // already the cycling mode
      {{}, false, Within::favorites, false},
  };
  for (const Case& c : cases) {
    MenuState s = state();
    s.favorites = c.favorites;
    s.cycle = c.cycle;
    s.within = c.within;
    // The favourites count is printed to show which case failed.
    EXPECT_EQ(find(menuModel(s), command::withinFavorites)->enabled, c.enabled) << c.favorites.size();
  }
}

TEST_F(Menus, CyclingChecksTheModeInForceAndThePeriodOfTheMinutes) {
  struct Case {
    bool cycle;
    Within within;
    std::int32_t minutes;
    std::uint32_t modeChecked;
    std::optional<std::uint32_t> periodChecked;
  } cases[] = {
      {false, Within::all, 5, command::stopCycling, command::firstPeriod + 2},
      {true, Within::volume, 1, command::withinVolume, command::firstPeriod},
      {true, Within::favorites, 30, command::withinFavorites, command::firstPeriod + 5},
      {true, Within::all, 7, command::withinAll, std::nullopt},
  };
  for (const Case& c : cases) {
    MenuState s = state();
    s.cycle = c.cycle;
    s.within = c.within;
    s.minutes = c.minutes;
    const MenuRows rows = menuModel(s);
    for (std::uint32_t id : {command::withinVolume, command::withinFavorites, command::withinAll,
                             command::stopCycling}) {
      EXPECT_EQ(find(rows, id)->checked, id == c.modeChecked) << id;
    }
    for (std::uint32_t id = command::firstPeriod; id < command::firstPeriod + 6; ++id) {
      // A nullopt never equals an id, so when the minutes match no period every period row must be
      // unchecked.
      EXPECT_EQ(find(rows, id)->checked, c.periodChecked == id) << id;
    }
  }
  EXPECT_EQ(texts(submenuRows(menuModel(state()), {"View", "Automatic Cycling", "Period"})),
            (std::vector<std::string>{"Every Minute", "Every 2 Minutes", "Every 5 Minutes", "Every 10 Minutes",
                                      "Every 15 Minutes", "Every 30 Minutes"}));
}

TEST_F(Menus, TheViewMenuFollowsTheWindowsModes) {
  struct Case {
    bool fullscreen, liveWallpaper, span, repeat;
    bool fullChecked;
    std::uint32_t spanChecked;
  } cases[] = {
      {false, false, false, false, false, command::oneMonitor},
      {true, false, true, false, true, command::spanMonitors},
      {true, false, true, true, true, command::repeatMonitors},
      {true, true, false, false, false, command::oneMonitor},
  };
  for (const Case& c : cases) {
    MenuState s = state();
    s.fullscreen = c.fullscreen;
    s.liveWallpaper = c.liveWallpaper;
    s.span = c.span;
    s.repeat = c.repeat;
    const MenuRows rows = menuModel(s);
    EXPECT_EQ(find(rows, command::fullScreen)->checked, c.fullChecked);
    EXPECT_EQ(find(rows, command::liveWallpaper)->checked, c.liveWallpaper);
    for (std::uint32_t id : {command::oneMonitor, command::spanMonitors, command::repeatMonitors}) {
      EXPECT_EQ(find(rows, id)->checked, id == c.spanChecked) << id;
    }
  }
}

TEST_F(Menus, AsLiveWallpaperNoEntryNamesAKey) {
  MenuState s = state();
  s.liveWallpaper = true;
  const MenuRows rows = menuModel(s);
  // As a live wallpaper, every row drops its tab and shortcut. The last line checks that the plain
  // model still names Alt+F4.
  for (const MenuEntry& row : rows) EXPECT_EQ(row.text.find('\t'), std::string::npos) << row.text;
  EXPECT_EQ(find(rows, command::exit)->text, "Exit");
  EXPECT_EQ(find(rows, command::fullScreen)->text, "Full Screen");
  EXPECT_EQ(find(rows, command::nextPlace)->text, "Next Place");
  EXPECT_EQ(find(menuModel(state()), command::exit)->text, "Exit\tAlt+F4");
}

TEST_F(Menus, TheFileMenuOffersPicturesAndVideosAsThePlaceAndPickersAllow) {
  struct Case {
    const char* what;
    MediaMenuState pictures;
    MediaMenuState videos;
    std::vector<std::string> lines;
    bool picturesEnabled;
  } cases[] = {
      {"no place shows them",
       {},
       {},
       {"Lobby", "", "Use My Pictures\u2026  (not in this place)", "Use My Videos\u2026  (not in this place)", "",
        "Exit\tAlt+F4"},
       false},
      {"shown and chosen",
       {true, true, false, false, {"Threadwell"}},
       {false, false, true, false, {"The Skyline", "Braid"}},
       {"Lobby", "", "Use My Pictures\u2026", "Stop Showing My Pictures",
        "Use My Videos\u2026  (in the Skyline or Braid)", "Resume My Videos", "", "Exit\tAlt+F4"},
       true},
      {"the videos picker is open",
       {true, false, true, false, {"A", "B", "The C"}},
       {false, false, false, true, {"A", "B", "C", "D"}},
       {"Lobby", "", "Use My Pictures\u2026", "Resume My Pictures",
        "Use My Videos\u2026  (in a place that shows videos)", "", "Exit\tAlt+F4"},
       false},
  };
  for (const Case& c : cases) {
    MenuState s = state();
    s.pictures = c.pictures;
    s.videos = c.videos;
    const MenuRows rows = menuModel(s);
    EXPECT_EQ(texts(submenuRows(rows, {"File"})), c.lines) << c.what;
    EXPECT_EQ(find(rows, command::usePictures)->enabled, c.picturesEnabled) << c.what;
    // Use My Videos is greyed in all three cases.
    EXPECT_FALSE(find(rows, command::useVideos)->enabled) << c.what;
  }
}

TEST_F(Menus, TheHelpMenuNamesTheProductAndTheMakersSite) {
  const std::vector<MenuEntry> help = submenuRows(menuModel(state()), {"Help"});
  EXPECT_EQ(texts(help), (std::vector<std::string>{"How to Use Sonorelume\tF1", "What's New",
                                                   "Visit sonorelume.app", "", "About Sonorelume"}));
  // The first two Help entries are greyed and the third is enabled.
  EXPECT_FALSE(help[0].enabled);
  EXPECT_FALSE(help[1].enabled);
  EXPECT_TRUE(help[2].enabled);
}

TEST_F(Menus, TheBarModelPutsEachVolumeRunInASubmenuOfItsOwn) {
  const MenuRows rows = menuBarModel(state(), fake.rows.volumes, {});
  // Run names become the Volumes submenus in run order. Once runs are given, the Festoria
  // placeholder is gone.
  EXPECT_EQ(texts(submenuRows(rows, {"Places", "Volumes"})), (std::vector<std::string>{"Sonorelume", "Glimmerly"}));
  const std::vector<MenuEntry> second = submenuRows(rows, {"Places", "Volumes", "Glimmerly"});
  EXPECT_EQ(texts(second), (std::vector<std::string>{"The Skyline", "Fish & Chips"}));
  // Glimmerly's run starts at row 2, so its second entry is row 3 and has id placeRow+3.
  EXPECT_EQ(second[1].id, command::placeRow + 3);
  EXPECT_TRUE(submenuRows(rows, {"Places", "Volumes", "Festoria"}).empty());
  // Everything else is as the plain model has it.
  EXPECT_EQ(submenuRows(rows, {"View"}).size(), submenuRows(menuModel(state()), {"View"}).size());
}

TEST_F(Menus, WithoutVolumeRunsThePlaceholderStaysEvenWhenEmpty) {
  // A default state with no rows and no runs.
  MenuState s;
  const MenuRows rows = menuBarModel(s, {}, {});
  // With no runs, the placeholder submenu stays, empty.
  EXPECT_EQ(texts(submenuRows(rows, {"Places", "Volumes"})), (std::vector<std::string>{"Festoria"}));
  EXPECT_TRUE(submenuRows(rows, {"Places", "Volumes", "Festoria"}).empty());
}

TEST_F(Menus, ThePacksEntryEndsTheViewMenuWhenItHasALabel) {
  // An empty label adds no entry, whatever the second field holds.
  const MenuRows without = menuBarModel(state(), fake.rows.volumes, {"", true});
  EXPECT_EQ(find(without, command::offerPack), nullptr);
  const MenuRows with = menuBarModel(state(), fake.rows.volumes, {"Get the wide pictures\u2026", false});
  const std::vector<MenuEntry> view = submenuRows(with, {"View"});
  EXPECT_EQ(view.back().text, "Get the wide pictures\u2026");
  EXPECT_EQ(view.back().id, command::offerPack);
  EXPECT_FALSE(view.back().enabled);
  // The pack's entry comes straight after Span, at the very end of View.
  EXPECT_EQ(view[view.size() - 2].text, "Span");
}

// Runs against the real catalogue from placeRows().
TEST(ProgramMenus, ThePlacesMenuOffersAllEightVolumesOfTheCatalogue) {
  const PlaceRows rows = placeRows();
  MenuState s;
  s.rows = rows;
  const MenuRows model = menuBarModel(s, rows.volumes, {});
  EXPECT_EQ(texts(submenuRows(model, {"Places", "Volumes"})),
            (std::vector<std::string>{"Sonorelume", "Glimmerly", "Duvudazev", "Zidavi", "Zedadori",
                                      "Dovuviv Ozavirevo", "Devedod Ezid Oride", "Festoria"}));
  std::size_t listed = 0;
  for (const VolumeRun& run : rows.volumes) {
    const std::vector<MenuEntry> places = submenuRows(model, {"Places", "Volumes", std::string(run.name)});
    // Each run's submenu lists exactly its own rows, in order. Ids use the catalogue-wide index
    // first+i, not the position within the submenu.
    ASSERT_EQ(places.size(), run.count) << run.name;
    for (std::size_t i = 0; i < run.count; ++i) {
      EXPECT_EQ(places[i].text, rows.rows[run.first + i].shown);
      EXPECT_EQ(places[i].id, command::placeRow + run.first + i);
    }
    listed += places.size();
  }
  // Because the counts add up to the number of rows, the volume submenus list as many entries as
  // the catalogue has rows.
  EXPECT_EQ(listed, rows.rows.size());
}

TEST(MenuTexts, CountedTextPicksTheFormAndFillsTheNumber) {
  // The singular form is used only for exactly 1, so 0 and -1 take the other form.
  EXPECT_EQ(countedText("Every {n} Minute", "Every {n} Minutes", 1), "Every 1 Minute");
  EXPECT_EQ(countedText("Every {n} Minute", "Every {n} Minutes", 15), "Every 15 Minutes");
  // Every {n} is replaced, not just the first: "{n} and {n}{n}" with 0 becomes "0 and 00".
  EXPECT_EQ(countedText("{n}", "{n} and {n}{n}", 0), "0 and 00");
  EXPECT_EQ(countedText("one", "many", -1), "many");
  // This text comes back from translated() unchanged.
  EXPECT_EQ(translated("Every Minute"), "Every Minute");
}

TEST(MenuTexts, PlacesThatShowJoinsUpToThreeNames) {
  // No names gives "not in this place".
  EXPECT_EQ(placesThatShowText({}, "pictures"), "not in this place");
  // A leading "The " is lowercased inside the phrase: "The Skyline" becomes "in the Skyline".
  EXPECT_EQ(placesThatShowText({"The Skyline"}, "pictures"), "in the Skyline");
  // Neither "Theatre" nor a bare "The" is changed; two names are joined with "or".
  EXPECT_EQ(placesThatShowText({"Theatre", "The"}, "pictures"), "in Theatre or The");
  // Three names take commas and a final ", or".
  EXPECT_EQ(placesThatShowText({"A", "The B", "C"}, "videos"), "in A, the B, or C");
  // Four or more names give a generic phrase built from the kind passed in.
  EXPECT_EQ(placesThatShowText({"A", "B", "C", "D"}, "videos"), "in a place that shows videos");
}

// Without a browser the person is given the site's address to type: on a line of its own, no full stop or other
// mark run into it, so that it is read and copied as it is.
TEST(MenuTexts, TheAddressGivenWithoutABrowserStandsApart) {
  const std::string text = noBrowserText(makerSite);
  const std::string alone = "\n" + std::string(makerSite);
  ASSERT_GE(text.size(), alone.size());
  // The text must end with a newline followed by the address, so nothing follows it on its line.
  EXPECT_EQ(text.substr(text.size() - alone.size()), alone) << text;
  // find returns the first match, so finding the address exactly at the end proves it appears only
  // once.
  EXPECT_EQ(text.find(makerSite), text.size() - makerSite.size()) << "the address is given once, last";
  // The text must also mention a web browser.
  EXPECT_NE(text.find("web browser"), std::string::npos);
}

}  // namespace
}  // namespace lum::win
