// Popup menus for real: GTK menus on the X display the tests run under (Xvfb, no window manager), chosen
// from and dismissed through synthetic input (xdotool, XTest) while the popup waits in its own loop.
// Skipped without a display.
#include <gtest/gtest.h>

#include <errno.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "os/GtkPopupMenus.h"
#include "os/GtkWindowSystem.h"
#include "testing/ChildProcess.h"

namespace lum::os {
namespace {

using lum::testing::commandOutput;

MenuItem command(std::string caption, std::uint32_t id, bool enabled = true) {
  MenuItem item;
  item.caption = std::move(caption);
  item.id = id;
  item.enabled = enabled;
  return item;
}

MenuItem submenu(std::string caption, std::vector<MenuItem> children) {
  MenuItem item;
  item.kind = MenuItem::Kind::submenu;
  item.caption = std::move(caption);
  item.children = std::move(children);
  return item;
}

class GtkPopups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
    std::string why;
    static std::unique_ptr<WindowSystem> system = makeGtkWindowSystem(why);
    ASSERT_NE(system, nullptr) << why;
    menus = makeGtkPopupMenus();
    ASSERT_NE(menus, nullptr);
  }

  // Shows the items at `at` while another thread waits for the menu to appear on the screen, gives it the
  // keyboard (without a window manager nothing has it) and a moment to settle, then runs the xdotool command
  // `then`, in which "{centre}" stands for the menu's middle; answers the popup's choice. A menu still open 30 s
  // after the person is done fails the test and is closed, so that the popup's loop cannot wait for ever.
  std::uint32_t trackWhile(const std::vector<MenuItem>& items, ScreenPoint at, const std::string& then) {
    Watch watch;
    const guint watching = g_timeout_add(50, closeMenusLeftOpen, &watch);
    std::thread person([&] {
      geometry = commandOutput("timeout 10 xdotool search --sync --onlyvisible --classname '^" +
                               std::string(program_invocation_short_name) +
                               "$' windowfocus %1 getwindowgeometry --shell %1");
      std::string command = then;
      const std::size_t marker = command.find("{centre}");
      if (marker != std::string::npos) {
        command.replace(marker, 8, std::to_string(shown("X") + shown("WIDTH") / 2) + " " +
                                   std::to_string(shown("Y") + shown("HEIGHT") / 2));
      }
      std::system(("sleep 0.3; timeout 10 xdotool " + command + " >/dev/null 2>&1").c_str());
      watch.actedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    const std::uint32_t chosen = menus->track(items, at);
    person.join();
    g_source_remove(watching);
    return chosen;
  }

  // When the person was done, in steady-clock ticks; 0 while acting.
  struct Watch {
    std::atomic<std::int64_t> actedAt{0};
  };

  // Runs in the popup's loop, which dispatches the toolkit's sources.
  static gboolean closeMenusLeftOpen(gpointer data) {
    const std::int64_t actedAt = static_cast<Watch*>(data)->actedAt;
    const std::chrono::steady_clock::time_point acted{std::chrono::steady_clock::duration(actedAt)};
    if (actedAt == 0 || std::chrono::steady_clock::now() < acted + std::chrono::seconds(30)) return G_SOURCE_CONTINUE;
    GList* shown = gtk_window_list_toplevels();
    for (GList* item = shown; item != nullptr; item = item->next) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
      if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_mapped(child)) continue;
      ADD_FAILURE() << "a menu was still open 30 s after the person's input";
      gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
    }
    g_list_free(shown);
    return G_SOURCE_CONTINUE;
  }

  // A value of the last shown menu's geometry ("X", "Y", "WIDTH", "HEIGHT").
  int shown(const std::string& name) const {
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(name + "=", 0) == 0) return std::stoi(line.substr(name.size() + 1));
    }
    return -1;
  }

  std::unique_ptr<PopupMenus> menus;
  std::string geometry;
};

TEST_F(GtkPopups, TheKeyboardChoosesAnItemAndThePopupAnswersItsId) {
  const std::vector<MenuItem> items = {command("&Alpha\tCtrl+A", 11), command("Beta && Gamma", 12)};
  EXPECT_EQ(trackWhile(items, {300, 200}, "key Down Down Return"), 12U);
  EXPECT_EQ(shown("X"), 300);
  EXPECT_EQ(shown("Y"), 200);
}

TEST_F(GtkPopups, AClickOnTheItemChoosesIt) {
  const std::vector<MenuItem> items = {command("Only", 31)};
  EXPECT_EQ(trackWhile(items, {500, 400}, "mousemove {centre} sleep 0.2 click 1"), 31U);
}

TEST_F(GtkPopups, DismissingAnswersZero) {
  EXPECT_EQ(trackWhile({command("Alpha", 11)}, {100, 100}, "key Escape"), 0U);
}

TEST_F(GtkPopups, AGreyedItemCannotBeChosen) {
  const std::vector<MenuItem> items = {command("Greyed", 21, false), command("Usable", 22)};
  EXPECT_EQ(trackWhile(items, {100, 100}, "key Down Return"), 22U);
}

TEST_F(GtkPopups, AnItemInASubmenuIsChosenThroughItsKeyLetter) {
  const std::vector<MenuItem> items = {
      submenu("&File", {command("Exit", 2400)}),
      submenu("&Places", {submenu("Volumes", {command("Threadwell", 3000), command("Braid", 3001)})}),
  };
  EXPECT_EQ(trackWhile(items, {200, 150}, "key p sleep 0.2 key Right sleep 0.2 key Down Return"), 3001U);
}

// Escape closes one menu at a time, as a person pressing it once per open menu expects: after two of three the
// first menu is still open and answers, and the third press closes it, leaving none over for the window, where
// two in a row would quit.
TEST_F(GtkPopups, EscapeClosesOnlyTheInnermostMenu) {
  const std::vector<MenuItem> items = {
      command("&Alpha", 11),
      submenu("&Places", {submenu("&Volumes", {command("Threadwell", 3000), command("Braid", 3001)}),
                          command("Lobby", 3100)}),
  };
  struct Case {
    const char* escapes;
    const char* then;
    std::uint32_t chosen;
  };
  const Case cases[] = {
      {"", "key Down Return", 3001},                                        // inside the third menu
      {"key Escape sleep 0.2 key Escape sleep 0.2", "key Down Return", 11}, // back in the first, on its first
      {"key Escape sleep 0.2 key Escape sleep 0.2 key Escape", "", 0},      // all closed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapes);
    const std::string walk = std::string("key p sleep 0.2 key Right sleep 0.3 ") + c.escapes + " sleep 0.2 " + c.then;
    EXPECT_EQ(trackWhile(items, {200, 150}, walk), c.chosen);
  }
}

TEST_F(GtkPopups, AMenuNearTheScreensEdgeStaysOnTheScreen) {
  EXPECT_EQ(trackWhile({command("Edge", 41)}, {100000, 100000}, "key Down Return"), 41U);
  EXPECT_GE(shown("X"), 0);
  EXPECT_GE(shown("Y"), 0);
  const std::string screen = commandOutput("xdotool getdisplaygeometry");
  std::istringstream size(screen);
  int width = 0;
  int height = 0;
  size >> width >> height;
  EXPECT_LE(shown("X") + shown("WIDTH"), width);
  EXPECT_LE(shown("Y") + shown("HEIGHT"), height);
}

}  // namespace
}  // namespace lum::os
