// Where the live wallpaper goes, decided from listings of the desktop's windows.
#include <gtest/gtest.h>

#include "win/DesktopSpot.h"

namespace lum::win {
namespace {

// The root must be nonzero: a tree whose root is 0 reads as no display, so the spot is nowhere
// even with a desktop window listed.
constexpr std::uint64_t root = 1;

// Client equals id, so an unframed window names itself; framed gives the frame its own id and a
// separate client.
os::DesktopWindow window(std::uint64_t id, bool desktop, bool viewable = true, bool ours = false) {
  os::DesktopWindow w;
  w.id = id;
  w.client = id;
  w.desktop = desktop;
  w.viewable = viewable;
  w.ours = ours;
  return w;
}

os::DesktopTree desktopOf(std::uint64_t rootWindow, std::vector<os::DesktopWindow> windows) {
  os::DesktopTree tree;
  tree.root = rootWindow;
  tree.windows = std::move(windows);
  return tree;
}

struct SpotCase {
  const char* name;
  os::DesktopTree tree;
  DesktopKind kind;
  std::uint64_t host;
  std::uint64_t icons;
};

os::DesktopWindow framed(std::uint64_t frame, std::uint64_t client) {
  os::DesktopWindow w = window(frame, true);
  w.client = client;
  return w;
}

os::DesktopWindow dock(std::uint64_t id) {
  os::DesktopWindow w = window(id, false);
  w.dock = true;
  return w;
}

TEST(FindDesktop, DecidesFromTheWindowsOnTheScreen) {
  // Windows are listed from the top, so in the two-desktop case 21 wins. Windows that are not
  // desktops, our own and unmapped ones are passed over, and with none left the wallpaper goes
  // behind the icons on the root, with no icon view. A framed desktop window is reported by its
  // client, 41, not by its frame.
  const SpotCase cases[] = {
      {"no display", desktopOf(0, {window(10, true)}), DesktopKind::nowhere, 0, 0},
      {"a bare root window", desktopOf(root, {}), DesktopKind::behindIcons, root, 0},
      {"ordinary windows and a panel only", desktopOf(root, {window(10, false), dock(11)}), DesktopKind::behindIcons,
       root, 0},
      {"a desktop program's window", desktopOf(root, {window(10, false), window(20, true)}), DesktopKind::belowIcons,
       20, 20},
      {"the topmost of two desktop windows holds the icons", desktopOf(root, {window(21, true), window(20, true)}),
       DesktopKind::belowIcons, 21, 21},
      {"our own desktop window is not a desktop to go behind", desktopOf(root, {window(30, true, true, true)}),
       DesktopKind::behindIcons, root, 0},
      {"an unmapped desktop window does not count", desktopOf(root, {window(20, true, false)}),
       DesktopKind::behindIcons, root, 0},
      {"a framed desktop window is named by its client", desktopOf(root, {framed(40, 41)}), DesktopKind::belowIcons, 41,
       41},
  };
  for (const SpotCase& c : cases) {
    const DesktopSpot spot = findDesktop(c.tree);
    EXPECT_EQ(spot.kind, c.kind) << c.name;
    EXPECT_EQ(spot.host, c.host) << c.name;
    EXPECT_EQ(spot.iconView, c.icons) << c.name;
  }
}

TEST(FindDesktop, DescribesEveryKindAndReadsUnknownValuesAsNowhere) {
  EXPECT_STREQ(describeDesktopKind(DesktopKind::nowhere), "nowhere: no desktop to go behind");
  EXPECT_STREQ(describeDesktopKind(DesktopKind::belowIcons), "the desktop's own window, below its icons");
  EXPECT_STREQ(describeDesktopKind(DesktopKind::behindIcons), "the window behind the desktop's icons");
  // A value outside the enum, here 7, gets the same text as nowhere.
  EXPECT_STREQ(describeDesktopKind(static_cast<DesktopKind>(7)), "nowhere: no desktop to go behind");
}

}  // namespace
}  // namespace lum::win
