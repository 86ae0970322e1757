// Keys, menu commands and double-clicks translated into actions and carried out, against a fake of the shell
// around them that records what was asked of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandRunner.h"
#include "effect/EffectRegistry.h"
#include "os/VirtualKeys.h"

namespace lum::win {
namespace {

// Stands in for the shell: every request is written to calls as a short string in the order it
// came, and every question is answered from a public field that a test sets directly.
class FakeWorld final : public CommandWorld {
 public:
  FakeWorld() {
    // Three rows whose slug and name are both the slug; each row's entry points into the fake's
    // own array, so entry addresses stand for rows.
    const char* slugs[] = {"threadwell", "braid", "swoop"};
    for (int i = 0; i < 3; ++i) {
      placeRows.rows.push_back({slugs[i], slugs[i]});
      placeRows.entries.push_back(&entries[i]);
    }
  }

  PlaceRows rows() override { return placeRows; }
  const EffectEntry* liveEntry() override { return live; }
  void askRow(const EffectEntry* entry) override {
    // The index is the entry's distance from the start of entries, so "row 1" means entries[1],
    // the braid row.
    calls.push_back("row " + std::to_string(entry - entries));
  }
  void askNeighbour(std::int32_t direction) override { calls.push_back("neighbour " + std::to_string(direction)); }
  void askLobby() override { calls.push_back("lobby"); }
  void restartCycleClock() override { calls.push_back("cycle clock"); }
  // std::to_string prints a double with six decimals, so a delay of 4 seconds is recorded as
  // "cycle clock +4.000000".
  void delayCycleClock(double seconds) override { calls.push_back("cycle clock +" + std::to_string(seconds)); }
  void showPausedPicture() override { calls.push_back("paused picture"); }
  Settings& settings() override { return kept; }
  void saveSettings() override { calls.push_back("save"); }
  bool fullscreen() override { return full; }
  bool liveWallpaper() override { return wallpaper; }
  // The new state is kept, so a later fullscreen() in the same pass sees it; two toggles in one
  // pass therefore go on, then off.
  void setFullscreen(bool on) override {
    full = on;
    calls.push_back(on ? "full screen on" : "full screen off");
  }
  void setSpan(bool span, bool repeat) override {
    calls.push_back(std::string("span ") + (span ? "on" : "off") + (repeat ? " repeat" : ""));
  }
  // Kept the same way, so a second toggle in one pass turns the wallpaper back off.
  void switchLiveWallpaper(bool on) override {
    wallpaper = on;
    calls.push_back(on ? "wallpaper on" : "wallpaper off");
  }
  void showCaptionNotice(const std::string& text, double) override { calls.push_back("notice " + text); }
  bool picturesPickerOpen() override { return picturesPicker; }
  bool videosPickerOpen() override { return videosPicker; }
  void choosePictures() override { calls.push_back("choose pictures"); }
  void resumePictures() override { calls.push_back("resume pictures"); }
  void stopPictures() override { calls.push_back("stop pictures"); }
  void chooseVideos() override { calls.push_back("choose videos"); }
  void resumeVideos() override { calls.push_back("resume videos"); }
  void stopVideos() override { calls.push_back("stop videos"); }
  void askPlace(std::uint8_t code) override { calls.push_back("place command " + std::to_string(code)); }
  void offerPack() override { calls.push_back("pack"); }
  void visitWebsite() override { calls.push_back("website"); }
  void showAbout() override { calls.push_back("about"); }

  // Left default-made; the fake's own code uses only their addresses.
  EffectEntry entries[3];
  PlaceRows placeRows;
  const EffectEntry* live = nullptr;
  Settings kept;
  bool full = false;
  bool wallpaper = false;
  bool picturesPicker = false;
  bool videosPicker = false;
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

class Commands : public ::testing::Test {
 protected:
  // Runs one pass with these keys alone at time now, 10 unless given, and returns whether the
  // runner says the pass ends the program.
  bool keys(std::vector<KeyPress> pressed, double now = 10) {
    WindowEvents events;
    events.keys = std::move(pressed);
    return runner.run(events, now);
  }
  bool commands(std::vector<std::int32_t> ids, double now = 10) {
    WindowEvents events;
    events.commands = std::move(ids);
    return runner.run(events, now);
  }

  FakeWorld world;
  PersonPause pause;
  // Declared after world and pause, which it is given by reference; members are made in
  // declaration order, so both exist before the runner.
  CommandRunner runner{world, pause};
};

TEST(CommandAction, EachIdentityGivesItsAction) {
  struct Case {
    std::int64_t id;
    Action action;
  } cases[] = {
      {3000, {ActionKind::openRow, 0, 0, Within::volume}},
      {3002, {ActionKind::openRow, 2, 0, Within::volume}},
      {3003, {}},  // beyond the rows of this pass
      {3127, {}},
      {3128, {}},
      {3201, {ActionKind::openRow, 1, 0, Within::volume}},
      {3203, {}},
      {2101, {ActionKind::setPeriod, 0, 1, Within::volume}},
      {2104, {ActionKind::setPeriod, 0, 10, Within::volume}},
      {2106, {ActionKind::setPeriod, 0, 30, Within::volume}},
      {2107, {}},
      {2140, {ActionKind::setWithin, 0, 7, Within::volume}},
      {2141, {ActionKind::setWithin, 0, 7, Within::favorites}},
      {2142, {ActionKind::setWithin, 0, 7, Within::all}},
      {1200, {ActionKind::toggleFavorite}},
      {1201, {}},
      {1300, {ActionKind::nextPlace}},
      {1301, {ActionKind::previousPlace}},
      {2000, {ActionKind::toggleFullscreen}},
      {2001, {ActionKind::toggleLiveWallpaper}},
      {2002, {ActionKind::togglePause}},
      {2010, {ActionKind::oneMonitor}},
      {2011, {ActionKind::spanMonitors}},
      {2012, {ActionKind::repeatMonitors}},
      {2020, {}},
      {2030, {ActionKind::offerPack}},
      {2100, {ActionKind::stopCycling}},
      {2200, {ActionKind::toggleFrameRate}},
      {2300, {ActionKind::about}},
      {2400, {ActionKind::exit}},
      {2500, {ActionKind::lobby}},
      {2501, {ActionKind::usePictures}},
      {2502, {ActionKind::useVideos}},
      {2503, {ActionKind::stopPictures}},
      {2504, {ActionKind::resumePictures}},
      {2505, {ActionKind::stopVideos}},
      {2506, {ActionKind::resumeVideos}},
      {2600, {}},
      {2601, {}},
      {2602, {ActionKind::visitWebsite}},
      {0, {}},
      {-3000, {}},
      {99999, {}},
  };
  // With 3 rows, 3000 to 3002 open rows and 3003 gives nothing, while ids from 3200 reach the same
  // rows, 3201 opening row 1; the 7 comes back as the third field of each setWithin action.
  // Periods come from a table: 2101 gives 1, 2104 gives 10, 2106 gives 30, and 2107 lies past its
  // end.
  for (const Case& c : cases) EXPECT_EQ(commandAction(c.id, 3, 7), c.action) << c.id;
}

TEST_F(Commands, KeysGiveTheirActions) {
  struct Case {
    KeyPress key;
    Calls calls;
  } cases[] = {
      {{os::vk::right, false, false}, {"neighbour 1"}},
      {{os::vk::left, false, false}, {"neighbour -1"}},
      {{os::vk::f11, false, false}, {"full screen on"}},
      {{os::vk::f11, true, true}, {"full screen on"}},
      {{os::vk::enter, true, false}, {"full screen on"}},
      {{os::vk::enter, false, false}, {}},
      {{'C', false, false}, {"cycle clock"}},
      {{'C', true, false}, {}},
      {{'C', false, true}, {"place command 17"}},  // one copy for the open place, and cycling untouched
      {{'C', true, true}, {}},
      {{'D', false, true}, {}},  // no current row: the favourite does nothing
      {{os::vk::right, true, false}, {}},
      {{os::vk::right, false, true}, {}},
      {{'X', false, false}, {}},
  };
  // F11 acts with any modifiers, Enter only with the system key, and C alone restarts the cycle
  // clock while Control+C sends place command 17.
  for (const Case& c : cases) {
    world.calls.clear();
    // Reset for each case so F11 always turns full screen on; the fixture's world is shared by all
    // cases.
    world.full = false;
    keys({c.key});
    EXPECT_EQ(world.calls, c.calls) << c.key.key << " " << c.key.system << c.key.control;
  }
}

// Worked: Escapes at 10 and 12.9 are 2.9 seconds apart and quit; at 10 and 13.5 they are 3.5 apart
// and do not, yet a third at 14 is only 0.5 after the second.
TEST_F(Commands, EscapeTwiceWithinThreeSecondsQuits) {
  const KeyPress escape{os::vk::escape, false, false};
  struct Case {
    std::vector<std::pair<KeyPress, double>> presses;  // each in a pass of its own, at its time
    bool quits;
  } cases[] = {
      {{{escape, 10}, {escape, 12.9}}, true},
      {{{escape, 10}, {escape, 13.5}}, false},
      {{{escape, 10}, {escape, 13.5}, {escape, 14}}, true},          // the late one set the mark again
      {{{escape, 10}, {{'X', false, false}, 11}, {escape, 12}}, false},  // another key cleared the mark
      {{{escape, 10}, {{os::vk::escape, true, false}, 11}, {escape, 12}}, false},
      {{{escape, 10}, {escape, 9}}, false},  // a clock that went back does not count
  };
  for (const Case& c : cases) {
    // A runner of its own for each case, so no Escape mark carries from one case to the next.
    CommandRunner fresh(world, pause);
    bool quit = false;
    for (const auto& [key, at] : c.presses) {
      WindowEvents events;
      events.keys = {key};
      quit = fresh.run(events, at);
    }
    EXPECT_EQ(quit, c.quits) << c.presses.size();
  }
}

TEST_F(Commands, EscapeInFullScreenOnlyLeavesItAtOnce) {
  world.full = true;
  const KeyPress escape{os::vk::escape, false, false};
  // Both Escapes come in one pass: the first only leaves full screen, so the pass does not quit.
  EXPECT_FALSE(keys({escape, escape}, 10));
  EXPECT_EQ(world.calls, (Calls{"full screen off"}));
  EXPECT_TRUE(runner.escapePending(11));  // the second Escape of the pass set the mark
  // The mark set at 10 has lapsed by 13.5, 3.5 seconds later, while at 11 it still stands.
  EXPECT_FALSE(runner.escapePending(13.5));
  // 12 is within three seconds of the mark, so this Escape quits.
  EXPECT_TRUE(keys({escape}, 12));
}

TEST_F(Commands, ExitQuitsAfterTheRestOfThePass) {
  WindowEvents events;
  events.commands = {2400, 1300};
  events.doubleClicks.resize(1);
  // 2400 is exit, yet the 1300 after it and the double click still run before the pass reports the
  // quit.
  EXPECT_TRUE(runner.run(events, 10));
  EXPECT_EQ(world.calls, (Calls{"neighbour 1", "full screen on"}));
}

TEST_F(Commands, InputIsTakenKeysFirstThenCommandsThenDoubleClicks) {
  WindowEvents events;
  events.doubleClicks.resize(2);
  events.commands = {3001, 2500};
  events.keys = {{os::vk::left, false, false}};
  runner.run(events, 10);
  // Keys first, then 3001 (row 1) and 2500 (the lobby), then the two double clicks, which turn
  // full screen on and off because the fake keeps its state.
  EXPECT_EQ(world.calls, (Calls{"neighbour -1", "row 1", "lobby", "full screen on", "full screen off"}));
}

TEST_F(Commands, TheFavoriteTogglesForTheCurrentRowAndIsSavedAtOnce) {
  // entries[1] is the braid row, so braid is what the favourite adds and then removes.
  world.live = &world.entries[1];
  keys({{'D', false, true}});
  EXPECT_EQ(world.kept.favorites, (std::vector<std::string>{"braid"}));
  commands({1200});
  EXPECT_TRUE(world.kept.favorites.empty());
  // Each toggle shows its notice and saves at once, one save for each change.
  EXPECT_EQ(world.calls, (Calls{"notice Added to Favorites", "save", "notice Removed from Favorites", "save"}));
}

TEST_F(Commands, PausingNeedsAPlaceAndItsLengthDoesNotCountTowardsCycling) {
  // No live place yet, so this first pause request changes nothing.
  commands({2002}, 10);
  EXPECT_FALSE(pause.on);
  world.live = &world.entries[0];
  commands({2002}, 10);
  EXPECT_TRUE(pause.on);
  world.live = nullptr;  // ending a pause needs no place
  commands({2002}, 14);
  EXPECT_FALSE(pause.on);
  // The pause ran from 10 to 14, so 4 seconds are added to its total and the cycle clock is put
  // back by the same 4.
  EXPECT_DOUBLE_EQ(pause.total, 4);
  // The paused picture is shown once more as the pause begins, over what a closing menu left.
  EXPECT_EQ(world.calls, (Calls{"paused picture", "cycle clock +4.000000"}));
}

TEST_F(Commands, CyclingCommandsChangeTheSettings) {
  world.kept.minutes = 7;
  // 2142 turns cycling on within all places and keeps the 7 minutes set before it.
  commands({2142});
  EXPECT_TRUE(world.kept.cycle);
  EXPECT_EQ(world.kept.within, Within::all);
  EXPECT_EQ(world.kept.minutes, 7);
  // 2105 sets the period to 15 minutes.
  commands({2105});
  EXPECT_EQ(world.kept.minutes, 15);
  commands({2100});
  EXPECT_FALSE(world.kept.cycle);
  keys({{'C', false, false}});
  EXPECT_TRUE(world.kept.cycle);
  // An odd number of frame-rate toggles from a default Settings leaves frametimes on; none of them
  // touches the cycle clock.
  commands({2200, 2200, 2200});
  EXPECT_TRUE(world.kept.frametimes);
  // Stopping leaves the cycle clock as it is; the others restart it.
  EXPECT_EQ(world.calls, (Calls{"cycle clock", "cycle clock", "cycle clock"}));
}

TEST_F(Commands, SpanAndRepeatFillTheMonitors) {
  // Span and repeat each also ask for full screen, even when it is already on; going back to one
  // monitor turns spanning off and leaves full screen alone.
  commands({2011, 2012, 2010});
  EXPECT_EQ(world.calls,
            (Calls{"span on", "full screen on", "span on repeat", "full screen on", "span off"}));
}

TEST_F(Commands, AsLiveWallpaperFullScreenAndAboutLeaveItFirst) {
  world.wallpaper = true;
  world.full = true;
  // The fake says full screen is on, yet once the wallpaper is left the toggle turns full screen
  // on, not off.
  commands({2000});
  EXPECT_EQ(world.calls, (Calls{"wallpaper off", "full screen on"}));
  world.calls.clear();
  world.wallpaper = true;
  commands({2300});
  EXPECT_EQ(world.calls, (Calls{"wallpaper off", "about"}));
  world.calls.clear();
  // Two 2001s in one pass: the fake keeps the new state, so the second turns the wallpaper off
  // again.
  commands({2001, 2001});
  EXPECT_EQ(world.calls, (Calls{"wallpaper on", "wallpaper off"}));
}

TEST_F(Commands, APickerOfTheOtherKindDropsPicturesAndVideosActions) {
  struct Case {
    bool picturesPicker, videosPicker;
    Calls calls;
  } cases[] = {
      {false, false,
       {"choose pictures", "resume pictures", "stop pictures", "choose videos", "resume videos", "stop videos"}},
      {false, true, {"stop pictures", "choose videos", "resume videos", "stop videos"}},
      {true, false, {"choose pictures", "resume pictures", "stop pictures", "stop videos"}},
  };
  for (const Case& c : cases) {
    world.calls.clear();
    world.picturesPicker = c.picturesPicker;
    world.videosPicker = c.videosPicker;
    // With a picker of one kind open, choosing and resuming the other kind are dropped, while
    // stopping either kind still goes through.
    commands({2501, 2504, 2503, 2502, 2506, 2505});
    EXPECT_EQ(world.calls, c.calls);
  }
}

TEST_F(Commands, TheRestReachTheShell) {
  // Only 2030 and 2602 have actions here; 1201, 2020, 2600, 2601 and 3100 map to none and reach
  // nothing.
  commands({2030, 2602, 1201, 2020, 2600, 2601, 3100});
  EXPECT_EQ(world.calls, (Calls{"pack", "website"}));
}

}  // namespace
}  // namespace lum::win
