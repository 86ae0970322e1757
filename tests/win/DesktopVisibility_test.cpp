// The windows that may cover the live wallpaper and the full-screen test, from listings of the desktop.
#include <gtest/gtest.h>

#include "win/DesktopVisibility.h"

namespace lum::win {
namespace {

// Each helper window starts viewable, with a class name and an 800 by 600 rect, so a case sets
// only the flags it tests.
os::DesktopWindow window(std::uint64_t id, const char* className) {
  os::DesktopWindow w;
  w.id = id;
  w.client = id;
  w.className = className;
  w.viewable = true;
  w.rect = {0, 0, 800, 600};
  return w;
}

os::DesktopTree desktopOf(std::vector<os::DesktopWindow> windows) {
  os::DesktopTree tree;
  tree.root = 1;
  tree.windows = std::move(windows);
  return tree;
}

TEST(TopWindows, ListsViewableWindowsFromTheTopWithTheirFlags) {
  os::DesktopTree tree = desktopOf({});
  tree.windows.push_back(window(10, "Firefox"));
  os::DesktopWindow hidden = window(11, "Hidden");
  hidden.viewable = false;
  tree.windows.push_back(hidden);
  os::DesktopWindow panel = window(12, "Panel");
  panel.dock = true;
  tree.windows.push_back(panel);
  os::DesktopWindow icons = window(13, "Desktop");
  icons.desktop = true;
  tree.windows.push_back(icons);
  os::DesktopWindow mine = window(14, "SonorelumeWindow");
  mine.ours = true;
  mine.minimised = true;
  tree.windows.push_back(mine);

  // Of five windows the unviewable one is dropped, leaving four in listing order; docks and
  // desktop windows are marked shell, and our own window is kept even while minimised.
  const std::vector<TopWindow> listed = topWindows(tree);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].className, "Firefox");
  EXPECT_FALSE(listed[0].shell);
  EXPECT_EQ(listed[0].rect, (Rect{0, 0, 800, 600}));
  EXPECT_TRUE(listed[1].shell) << "a panel is the desktop's own";
  EXPECT_TRUE(listed[2].shell) << "so is a desktop window";
  EXPECT_TRUE(listed[3].ours);
  EXPECT_TRUE(listed[3].minimised);
  // Every window listed from this tree reports visible and not cloaked.
  for (const TopWindow& w : listed) {
    EXPECT_TRUE(w.visible);
    EXPECT_FALSE(w.cloaked);
  }
}

TEST(TopWindows, OnlyATranslucentWindowThatNeverTakesTheKeyboardIsSeenThrough) {
  struct Case {
    bool translucent;
    bool focusable;
    bool seeThrough;
  };
  // A window is seen through only when it is both translucent and never focusable; either one
  // alone is not enough.
  const Case cases[] = {{false, true, false}, {false, false, false}, {true, true, false}, {true, false, true}};
  for (const Case& c : cases) {
    os::DesktopWindow w = window(10, "Overlay");
    w.translucent = c.translucent;
    w.focusable = c.focusable;
    const std::vector<TopWindow> listed = topWindows(desktopOf({w}));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].seeThrough, c.seeThrough) << c.translucent << c.focusable;
  }
}

struct FrontCase {
  const char* name;
  bool activeKnown;
  std::uint64_t active;
  bool fullscreen;
  bool ours;
  bool dock;
  bool inFront;
  std::uint8_t notification;
  const char* what;
};

TEST(FullScreenInFront, CountsOnlySomeoneElsesFullScreenWindowInFront) {
  // Without a known active window what is empty, and with none or an unlisted one it is "none".
  // Notification is 2 for any full-screen window in front, ours and panels included, but inFront
  // holds only for one that is neither ours nor a dock; our own is named with an "ours, " prefix.
  const FrontCase cases[] = {
      {"no window manager to ask", false, 0, true, false, false, false, 0, ""},
      {"no window in front", true, 0, false, false, false, false, 0, "none"},
      {"the window in front is not listed", true, 99, true, false, false, false, 0, "none"},
      {"an ordinary window in front", true, 20, false, false, false, false, 0, "Player"},
      {"a full-screen player in front", true, 20, true, false, false, true, 2, "Player"},
      {"our own full-screen window in front", true, 20, true, true, false, false, 2, "ours, Player"},
      {"a full-screen panel in front", true, 20, true, false, true, false, 2, "Player"},
  };
  for (const FrontCase& c : cases) {
    os::DesktopWindow front = window(21, "Player");
    // The frame is 21 but the active value 20 matches the client, so the active window is found by
    // its client.
    front.client = 20;
    front.fullscreen = c.fullscreen;
    front.ours = c.ours;
    front.dock = c.dock;
    os::DesktopTree tree = desktopOf({window(30, "Editor"), front});
    tree.activeKnown = c.activeKnown;
    tree.active = c.active;
    // The what text names the front window by its class, Player, whether or not it counts.
    const FullScreenState state = fullScreenInFront(tree);
    EXPECT_EQ(state.inFront, c.inFront) << c.name;
    EXPECT_EQ(state.notification, c.notification) << c.name;
    EXPECT_EQ(state.what, c.what) << c.name;
  }
}

// Being minimised outweighs being full screen and active.
TEST(FullScreenInFront, AMinimisedFullScreenWindowIsNotInFront) {
  os::DesktopWindow front = window(20, "Game");
  front.fullscreen = true;
  front.minimised = true;
  os::DesktopTree tree = desktopOf({front});
  tree.activeKnown = true;
  tree.active = 20;
  EXPECT_FALSE(fullScreenInFront(tree).inFront);
}

}  // namespace
}  // namespace lum::win
