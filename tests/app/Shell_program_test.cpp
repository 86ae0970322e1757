// The whole program on a display of its own (Xvfb at 1920x1080, no window manager), driven as a person would:
// the window where it starts, keys sent through the XTEST extension (xdotool), the picture read back from the
// X server, and the live wallpaper on the desktop, killed outright and repaired by the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "testing/LateFrameManager.h"
#include "os/ScreenGrab.h"
#include "testing/ChildProcess.h"
#include "testing/NamedPipe.h"
#include "testing/OwnDisplay.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

using testing::ChildProcess;
using testing::commandOutput;
using testing::OwnDisplay;
using testing::readFile;
using testing::TempFolder;
using testing::waitForText;

constexpr char settingsHeader[] = "# Sonorelume's settings, written by the program: changed by hand at your own risk.\n";
constexpr char repairLine[] = "backdrop: an earlier run ended as the desktop's background; the desktop drawn again\n";

std::string program() { return testing::buildFolder() + "/sonorelume"; }

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct WindowView {
  std::string id;  // empty when there is no such window
  int x = -1;
  int y = -1;
  int width = -1;
  int height = -1;
};

int numberAfter(const std::string& text, const std::string& label) {
  const std::size_t found = text.find(label);
  return found == std::string::npos ? -1 : std::atoi(text.c_str() + found + label.size());
}

// The program's picture window as the X server sees it, found by its class.
WindowView pictureWindow(const OwnDisplay& display) {
  WindowView view;
  const std::string tree = display.run("xwininfo -root -children 2>/dev/null");
  const std::size_t at = tree.find("(\"sonorelume\" \"SonorelumeWindow\")");
  if (at == std::string::npos) return view;
  const std::size_t hex = tree.rfind("0x", at);
  view.id = tree.substr(hex, tree.find(' ', hex) - hex);
  const std::string info = display.run("xwininfo -id " + view.id + " 2>/dev/null");
  view.x = numberAfter(info, "Absolute upper-left X:");
  view.y = numberAfter(info, "Absolute upper-left Y:");
  view.width = numberAfter(info, "Width:");
  view.height = numberAfter(info, "Height:");
  return view;
}

// Waits until the window stands at the size asked for.
WindowView waitForSize(const OwnDisplay& display, int width, int height) {
  WindowView view;
  for (int tries = 0; tries < 100; ++tries) {
    view = pictureWindow(display);
    if (view.width == width && view.height == height) break;
    pause(0.1);
  }
  return view;
}

void pressKey(const OwnDisplay& display, const WindowView& window, const std::string& key) {
  display.run("xdotool windowfocus " + window.id + " key " + key + " 2>&1");
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// How many places of the catalogue this build can open, as the start says.
int openablePlaces(const std::string& log) {
  std::smatch match;
  static const std::regex line("place: (?:all )?([0-9]+)(?: of the [0-9]+)? places are in this program");
  return std::regex_search(log, match, line) ? std::stoi(match[1]) : -1;
}

// The share of pixels that are not black in the top half of the picture, above the notice strip.
double litShare(const os::ScreenGrab& grab) {
  std::size_t lit = 0;
  const std::size_t count = static_cast<std::size_t>(grab.width) * (grab.height / 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto channel = [&](int c) { return std::to_integer<int>(grab.pixels[i * 4 + static_cast<std::size_t>(c)]); };
    if (channel(0) + channel(1) + channel(2) > 24) ++lit;
  }
  return count == 0 ? 0 : static_cast<double>(lit) / static_cast<double>(count);
}

class ShellOnItsOwnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "Xvfb and xdotool are needed";
    }
    display = std::make_unique<OwnDisplay>(home);
    ASSERT_TRUE(display->running()) << readFile(home.file("xvfb.txt"));
  }

  // With `errorsTo`, the program's standard error goes to that file of the test's folder.
  std::unique_ptr<ChildProcess> start(const std::string& logName, const std::string& errorsTo = {},
                                      const std::string& programFile = program()) {
    const std::map<std::string, std::optional<std::string>> environment{
        {"HOME", home.path()},
        {"XDG_DATA_HOME", std::nullopt},
        {"XDG_CONFIG_HOME", std::nullopt},
        {"DISPLAY", display->name()},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"LUM_ANY_GRAPHICS", "1"},
        {"LUM_WINDOWS_LOG", home.file(logName)},
        {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json"}};
    return std::make_unique<ChildProcess>(programFile, std::vector<std::string>{}, environment,
                                          errorsTo.empty() ? std::string() : home.file(errorsTo));
  }

  std::string dataFile(const std::string& name) const { return home.file(".local/share/Sonorelume/" + name); }

  TempFolder home;
  std::unique_ptr<OwnDisplay> display;
};

TEST_F(ShellOnItsOwnDisplay, TheWindowShowsItsPlaceAndFollowsTheKeys) {
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  ASSERT_TRUE(run->started());
  std::string log = waitForText(home.file("log.txt"), " ready in ", 90);
  ASSERT_NE(log.find(" ready in "), std::string::npos) << log;

  // A picture of 1280x720 (the menu bar may stand above it) in a window centred on the 1920x1080 screen.
  const WindowView window = pictureWindow(*display);
  ASSERT_FALSE(window.id.empty()) << display->run("xwininfo -root -tree");
  EXPECT_EQ(window.width, 1280);
  EXPECT_GE(window.height, 720);
  EXPECT_LT(window.height, 800);
  EXPECT_EQ(window.x, (1920 - window.width) / 2);
  EXPECT_EQ(window.y, (1080 - window.height) / 2);
  EXPECT_NE(log.find("graphics: llvmpipe"), std::string::npos);

  // The open place's picture, not a black window.
  pause(2);
  std::string why;
  const os::ScreenGrab grab = os::grabScreen(display->name(), std::stoul(window.id, nullptr, 16), why);
  ASSERT_EQ(grab.width, static_cast<std::uint32_t>(window.width)) << why;
  EXPECT_GT(litShare(grab), 0.02) << "the window shows a black picture";

  // The name card's lines: the open place's name as it opens, nothing once the card has faded after 3 seconds.
  log = waitForText(home.file("log.txt"), ": its name\n", 10);
  std::smatch named;
  ASSERT_TRUE(std::regex_search(log, named, std::regex("caption: ([a-z0-9-]+): its name\n"))) << log;
  const std::string slug = named[1].str();
  log = waitForText(home.file("log.txt"), "caption: " + slug + ": nothing\n", 10);
  EXPECT_NE(log.find("caption: " + slug + ": nothing\n"), std::string::npos) << log;

  // C turns cycling on and Ctrl+D makes the open place a favourite; both reach the settings file.
  pressKey(*display, window, "c");
  pressKey(*display, window, "ctrl+d");
  const std::string settings = waitForText(dataFile("settings.txt"), "favorites=" + slug + "\n", 10);
  EXPECT_NE(settings.find("favorites=" + slug + "\n"), std::string::npos) << settings;
  EXPECT_NE(waitForText(dataFile("settings.txt"), "cycle=1\n", 10).find("cycle=1\n"), std::string::npos);

  // Right asks for the next place: another place opens when the build has one, else the open one stays.
  const int places = openablePlaces(log);
  pressKey(*display, window, "Right");
  if (places >= 2) {
    for (int tries = 0; tries < 600 && countOf(log, " ready in ") < 2; ++tries) {
      pause(0.1);
      log = readFile(home.file("log.txt"));
    }
    EXPECT_EQ(countOf(log, " ready in "), 2u) << log;
  }

  // F11 fills the monitor; Escape leaves full screen at once and does not count towards quitting.
  pressKey(*display, window, "F11");
  WindowView full = waitForSize(*display, 1920, 1080);
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  pressKey(*display, window, "Escape");
  EXPECT_EQ(waitForSize(*display, window.width, window.height).x, window.x);
  EXPECT_FALSE(run->waitForExit(1).has_value()) << "Escape in full screen only leaves full screen";

  // Another key between two presses of Escape clears the first.
  pressKey(*display, window, "Escape");
  pressKey(*display, window, "Left");
  pressKey(*display, window, "Escape");
  EXPECT_FALSE(run->waitForExit(1).has_value()) << "a key between the presses starts the count again";

  pressKey(*display, window, "Escape");
  EXPECT_EQ(run->waitForExit(30), 0) << "Escape twice within 3 seconds ends the program";
  log = readFile(home.file("log.txt"));
  if (places < 2) {
    EXPECT_EQ(countOf(log, " ready in "), 1u) << "the only place stays open:\n" << log;
  }
  EXPECT_NE(log.find("pipelines: kept"), std::string::npos) << "the shutdown ran in its order:\n" << log;
  EXPECT_NE(readFile(dataFile("settings.txt")).find("\nfullscreen=0\n"), std::string::npos);
}

// The program's menus on the screen: the toolkit's popup windows, which carry the program's own class.
std::vector<WindowView> shownMenuWindows(const OwnDisplay& display) {
  const std::string tree = display.run("xwininfo -root -children 2>/dev/null");
  std::vector<WindowView> shown;
  for (std::size_t at = tree.find("(\"sonorelume\" \"Sonorelume\")"); at != std::string::npos;
       at = tree.find("(\"sonorelume\" \"Sonorelume\")", at + 1)) {
    const std::size_t hex = tree.rfind("0x", at);
    const std::string id = tree.substr(hex, tree.find(' ', hex) - hex);
    const std::string info = display.run("xwininfo -id " + id + " 2>/dev/null");
    if (info.find("IsViewable") == std::string::npos) continue;
    shown.push_back({id, numberAfter(info, "Absolute upper-left X:"), numberAfter(info, "Absolute upper-left Y:"),
                     numberAfter(info, "Width:"), numberAfter(info, "Height:")});
  }
  return shown;
}

int shownMenus(const OwnDisplay& display) { return static_cast<int>(shownMenuWindows(display).size()); }

// A loaded machine may keep the program from its input for a while: the wait is long.
bool waitForMenus(const OwnDisplay& display, int count) {
  for (int tries = 0; tries < 300; ++tries) {
    if (shownMenus(display) == count) return true;
    pause(0.1);
  }
  return false;
}

// Keys pressed in the right-click menu, each once the menus it opened are on the screen. The pointer leaves
// the menu first, so that only the keys choose. With `menusSeen`, the menus shown before the last key are kept
// there.
void menuKeys(const OwnDisplay& display, const WindowView& window, const std::vector<std::string>& keys,
              std::vector<WindowView>* menusSeen = nullptr, const std::string& at = "600 400") {
  display.run("xdotool mousemove --window " + window.id + " " + at + " click 3");
  int open = 1;
  ASSERT_TRUE(waitForMenus(display, open)) << "the right-click menu shows";
  display.run("xdotool mousemove 0 0");
  for (const std::string& key : keys) {
    if (menusSeen != nullptr && &key == &keys.back()) *menusSeen = shownMenuWindows(display);
    display.run("xdotool key " + key);
    if (key == "Right") ++open;
    if (key == "Return" || key == "Escape") open = 0;
    if (key == "Right" || key == "Return" || key == "Escape") {
      ASSERT_TRUE(waitForMenus(display, open)) << "after " << key;
    } else {
      pause(0.2);
    }
  }
}

// The right-click menu is the shell's model: File > Lobby chosen with the keys opens the lobby.
TEST_F(ShellOnItsOwnDisplay, APlaceChosenInTheRightClickMenuOpens) {
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  ASSERT_NE(waitForText(home.file("log.txt"), " ready in ", 90).find(" ready in "), std::string::npos);
  const WindowView window = pictureWindow(*display);
  ASSERT_FALSE(window.id.empty());
  // The popup's first entry is File, whose first entry is Lobby.
  menuKeys(*display, window, {"Down", "Right", "Return"});
  const std::string log = waitForText(home.file("log.txt"), "place: lobby ready in ", 60);
  EXPECT_NE(log.find("place: lobby ready in "), std::string::npos) << log;
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(30), 0);
}

// How many pixels of the rectangles (on the screen) differ between two grabs of the window standing at
// `window`, and how many were compared.
std::pair<std::size_t, std::size_t> differencesWithin(const os::ScreenGrab& a, const os::ScreenGrab& b,
                                                      const WindowView& window,
                                                      const std::vector<WindowView>& rectangles) {
  std::size_t differing = 0;
  std::size_t compared = 0;
  for (const WindowView& rectangle : rectangles) {
    const int left = std::max(rectangle.x - window.x, 0);
    const int top = std::max(rectangle.y - window.y, 0);
    const int right = std::min(rectangle.x + rectangle.width - window.x, static_cast<int>(a.width));
    const int bottom = std::min(rectangle.y + rectangle.height - window.y, static_cast<int>(a.height));
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * a.width + static_cast<std::size_t>(x)) * 4;
        int change = 0;
        for (std::size_t c = at; c < at + 3; ++c) {
          change = std::max(change, std::abs(std::to_integer<int>(a.pixels[c]) - std::to_integer<int>(b.pixels[c])));
        }
        if (change > 8) ++differing;
        ++compared;
      }
    }
  }
  return {differing, compared};
}

// Pause chosen from the View menu: the menus closed over the picture before the pause took hold, and the paused
// picture stands where they were, as it does after a menu closed with Escape while paused.
TEST_F(ShellOnItsOwnDisplay, PauseChosenFromTheViewMenuLeavesThePausedPictureWhereTheMenuWas) {
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  std::string log = waitForText(home.file("log.txt"), " ready in ", 90);
  ASSERT_NE(log.find(" ready in "), std::string::npos) << log;
  const WindowView window = pictureWindow(*display);
  ASSERT_FALSE(window.id.empty());
  // The name card fades first, so that nothing over the picture changes meanwhile.
  waitForText(home.file("log.txt"), ": nothing\n", 20);

  // View is the popup's third entry, Pause the third of its own.
  std::vector<WindowView> menus;
  menuKeys(*display, window, {"Down", "Down", "Down", "Right", "Down", "Down", "Return"}, &menus, "200 80");
  ASSERT_EQ(menus.size(), 2u) << "the popup and its View menu";
  log = waitForText(home.file("log.txt"), "pause: paused by the person", 20);
  ASSERT_NE(log.find("pause: paused by the person"), std::string::npos) << log;
  pause(1);
  std::string why;
  const os::ScreenGrab paused = os::grabScreen(display->name(), std::stoul(window.id, nullptr, 16), why);
  ASSERT_EQ(paused.width, static_cast<std::uint32_t>(window.width)) << why;

  // A menu closed with Escape while paused shows the paused picture whole again.
  menuKeys(*display, window, {"Escape"}, nullptr, "200 80");
  pause(1);
  const os::ScreenGrab again = os::grabScreen(display->name(), std::stoul(window.id, nullptr, 16), why);
  ASSERT_EQ(again.width, paused.width) << why;
  const auto [differing, compared] = differencesWithin(paused, again, window, menus);
  ASSERT_GT(compared, 10000u) << "the menus stood over the picture";
  EXPECT_LT(differing, compared / 100) << "what the menus covered is not the paused picture";

  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(30), 0);
}

// The desktop's browser, scripted: the user's own handler of https addresses writes each address it is given.
std::string scriptBrowser(const TempFolder& home) {
  const std::string opened = home.file("opened.txt");
  std::filesystem::create_directories(home.file(".local/share/applications"));
  std::filesystem::create_directories(home.file(".config"));
  testing::writeFile(home.file("browser.sh"), "#!/bin/sh\necho \"$1\" >> " + opened + "\n");
  std::filesystem::permissions(home.file("browser.sh"), std::filesystem::perms::owner_all);
  testing::writeFile(home.file(".local/share/applications/lum-browser.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Scripted browser\nExec=" + home.file("browser.sh") +
                         " %u\nMimeType=x-scheme-handler/https;\n");
  testing::writeFile(home.file(".config/mimeapps.list"),
                     "[Default Applications]\nx-scheme-handler/https=lum-browser.desktop\n");
  return opened;
}

// What a person meets: the window named by the logo and the graphics at the window's size, Help's web site in
// the browser, a place that is not in the program greyed so that it cannot be chosen, and Alt+F4 ending the
// program where no window manager takes the key.
TEST_F(ShellOnItsOwnDisplay, TheMenusOfferWhatWorksAndAltF4EndsTheProgram) {
  const std::string opened = scriptBrowser(home);
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  std::string log = waitForText(home.file("log.txt"), " ready in ", 90);
  ASSERT_NE(log.find(" ready in "), std::string::npos) << log;
  EXPECT_EQ(log.find("the logo ("), std::string::npos) << "the logo is built with the program:\n" << log;
  const WindowView window = pictureWindow(*display);
  ASSERT_FALSE(window.id.empty());
  std::smatch screen;
  ASSERT_TRUE(std::regex_search(log, screen, std::regex("\ngraphics: [^\n]*: ([0-9]+) by ([0-9]+), "))) << log;
  EXPECT_EQ(std::stoi(screen[1]), window.width) << "the first swap chain is made at the window's size";
  EXPECT_EQ(std::stoi(screen[2]), window.height);

  // Help is the fourth menu; its first entry that can be chosen is the web site's.
  menuKeys(*display, window, {"Down", "Down", "Down", "Down", "Right", "Return"});
  EXPECT_EQ(waitForText(opened, "\n", 20), "https://sonorelume.app/\n");

  // Places, then past Favorites and its toggle to Volumes and the first volume: the first place that can be
  // chosen there is one the program has, though the volume lists others before it.
  menuKeys(*display, window, {"Down", "Down", "Right", "Down", "Down", "Right", "Right", "Return"});
  for (int tries = 0; tries < 600 && countOf(log, " ready in ") < 2; ++tries) {
    pause(0.1);
    log = readFile(home.file("log.txt"));
  }
  EXPECT_EQ(countOf(log, " ready in "), 2u) << "a place of the program opens:\n" << log;
  EXPECT_EQ(log.find("is not in this program yet"), std::string::npos) << log;

  display->run("xdotool windowfocus " + window.id + " key alt+F4 2>&1");
  EXPECT_EQ(run->waitForExit(30), 0) << "Alt+F4 ends the program";
  EXPECT_NE(readFile(home.file("log.txt")).find("pipelines: kept"), std::string::npos) << "the shutdown ran";
}

// Help's web site with no browser to hand it to: a box gives the address and says no browser could be started,
// the refusal is logged, and the program goes on.
TEST_F(ShellOnItsOwnDisplay, TheWebSiteWithNoBrowserIsGivenInABox) {
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  std::string log = waitForText(home.file("log.txt"), " ready in ", 90);
  ASSERT_NE(log.find(" ready in "), std::string::npos) << log;
  const WindowView window = pictureWindow(*display);
  ASSERT_FALSE(window.id.empty());
  // Return is pressed on its own: the box is one of the program's windows, and the menus' count would take it in.
  menuKeys(*display, window, {"Down", "Down", "Down", "Down", "Right"});
  display->run("xdotool key Return");
  const std::string box =
      display->run("timeout 60 xdotool search --sync --onlyvisible --name '^The web site could not be opened$' 2>&1");
  EXPECT_FALSE(box.empty()) << "a box says the site could not be opened";
  log = waitForText(home.file("log.txt"), "help: the desktop's browser did not open https://sonorelume.app/", 20);
  EXPECT_NE(log.find("help: the desktop's browser did not open https://sonorelume.app/"), std::string::npos) << log;
  if (!box.empty()) display->run("xdotool windowfocus --sync " + box.substr(0, box.find('\n')) + " key Return 2>&1");
  display->run("xdotool sleep 0.5 windowfocus " + window.id + " key alt+F4 2>&1");
  EXPECT_EQ(run->waitForExit(60), 0) << "the program went on and Alt+F4 ended it";
}

TEST_F(ShellOnItsOwnDisplay, TheLiveWallpaperIsRepairedAfterARunKilledOutright) {
  std::filesystem::create_directories(dataFile(""));
  testing::writeFile(dataFile("settings.txt"), std::string(settingsHeader) + "wallpaper=1\n");
  {
    const std::unique_ptr<ChildProcess> run = start("log.txt");
    const std::string log = waitForText(home.file("log.txt"), "backdrop: every picture\n", 90);
    ASSERT_NE(log.find("backdrop: the window behind the desktop's icons\n"), std::string::npos) << log;

    // A desktop-type window below every other window of the screen (xwininfo lists the top one first).
    const WindowView window = pictureWindow(*display);
    ASSERT_FALSE(window.id.empty());
    EXPECT_NE(display->run("xprop -id " + window.id + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DESKTOP"),
              std::string::npos);
    EXPECT_EQ(window.width, 1920);
    EXPECT_EQ(window.height, 1080);
    const std::string children = display->run("xwininfo -root -children");
    EXPECT_EQ(children.find('\n', children.find("\"SonorelumeWindow\")")), children.rfind('\n', children.size() - 2))
        << "the picture is the bottom window:\n" << children;
    EXPECT_EQ(readFile(dataFile("backdrop.txt")).rfind("backdrop ", 0), 0u) << "the marker is written";
    EXPECT_NE(readFile(dataFile("settings.txt")).find("\nwallpaper=1\n"), std::string::npos);

    run->signal(SIGKILL);
    EXPECT_EQ(run->waitForExit(30), -SIGKILL);
  }
  EXPECT_TRUE(testing::exists(dataFile("backdrop.txt"))) << "a run killed outright leaves its marker";

  // Started again without the live wallpaper: the desktop is drawn again and the marker goes.
  std::string settings = readFile(dataFile("settings.txt"));
  settings.replace(settings.find("wallpaper=1"), 11, "wallpaper=0");
  testing::writeFile(dataFile("settings.txt"), settings);
  const std::unique_ptr<ChildProcess> again = start("second-log.txt");
  const std::string log = waitForText(home.file("second-log.txt"), "pace: ", 90);
  EXPECT_NE(log.find(repairLine), std::string::npos) << log;
  EXPECT_LT(log.find(repairLine), log.find("graphics: ")) << "the repair comes before the window is drawn into";
  EXPECT_FALSE(testing::exists(dataFile("backdrop.txt")));
  again->signal(SIGTERM);
  EXPECT_EQ(again->waitForExit(30), 0);
}

TEST_F(ShellOnItsOwnDisplay, LeavingTheLiveWallpaperAtTheEndKeepsTheChoiceAndRemovesTheMarker) {
  std::filesystem::create_directories(dataFile(""));
  testing::writeFile(dataFile("settings.txt"), std::string(settingsHeader) + "wallpaper=1\n");
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  waitForText(home.file("log.txt"), "backdrop: every picture\n", 90);
  ASSERT_TRUE(testing::exists(dataFile("backdrop.txt")));
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(30), 0);
  const std::string log = readFile(home.file("log.txt"));
  EXPECT_NE(log.find("backdrop: left; the desktop as it was\n"), std::string::npos) << log;
  EXPECT_FALSE(testing::exists(dataFile("backdrop.txt")));
  EXPECT_NE(readFile(dataFile("settings.txt")).find("\nwallpaper=1\n"), std::string::npos)
      << "the next run goes onto the desktop again";
}

// A kept window size far beyond any screen that the settings still accept: the window is fitted to the screen
// before it is made, the place opens, and what is kept afterwards fits the screen too.
TEST_F(ShellOnItsOwnDisplay, AWindowFarLargerThanTheScreenIsFittedToItAndThePlaceOpens) {
  std::filesystem::create_directories(dataFile(""));
  testing::writeFile(dataFile("settings.txt"), std::string(settingsHeader) + "window=0,0,100000,100000@960\n");
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  const std::string log = waitForText(home.file("log.txt"), " ready in ", 90);
  EXPECT_NE(log.find(" ready in "), std::string::npos) << log;
  const WindowView window = pictureWindow(*display);
  ASSERT_FALSE(window.id.empty());
  EXPECT_GE(window.x, 0);
  EXPECT_GE(window.y, 0);
  EXPECT_LE(window.x + window.width, 1920);
  EXPECT_LE(window.y + window.height, 1080);
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(30), 0);
  std::smatch kept;
  const std::string settings = readFile(dataFile("settings.txt"));
  ASSERT_TRUE(std::regex_search(settings, kept, std::regex("\nwindow=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+)@")))
      << settings;
  EXPECT_LE(std::stoi(kept[3]) - std::stoi(kept[1]), 1920) << settings;
  EXPECT_LE(std::stoi(kept[4]) - std::stoi(kept[2]), 1080) << settings;
}

// The picture window's size under a window manager, which puts it inside a frame window of its own, and the
// size of its outside with the frame the manager says it put round it (none while it has said nothing).
struct FramedView {
  WindowView window;
  int outerWidth = -1;
  int outerHeight = -1;
};

FramedView managedPictureWindow(const OwnDisplay& display) {
  FramedView view;
  const std::string found = display.run("xdotool search --classname '^sonorelume$' 2>/dev/null");
  for (std::size_t at = 0; at < found.size();) {
    const std::size_t end = found.find('\n', at);
    const std::string id = found.substr(at, end - at);
    at = end == std::string::npos ? found.size() : end + 1;
    if (display.run("xprop -id " + id + " WM_CLASS").find("\"SonorelumeWindow\"") == std::string::npos) continue;
    const std::string info = display.run("xwininfo -id " + id + " 2>/dev/null");
    view.window.id = id;
    view.window.x = numberAfter(info, "Absolute upper-left X:");
    view.window.y = numberAfter(info, "Absolute upper-left Y:");
    view.window.width = numberAfter(info, "Width:");
    view.window.height = numberAfter(info, "Height:");
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    const std::string frame = display.run("xprop -id " + id + " _NET_FRAME_EXTENTS");
    const std::size_t equals = frame.find(" = ");
    if (equals != std::string::npos &&
        std::sscanf(frame.c_str() + equals, " = %d, %d, %d, %d", &left, &right, &top, &bottom) == 4) {
      view.outerWidth = view.window.width + left + right;
      view.outerHeight = view.window.height + top + bottom;
    }
  }
  return view;
}

// Waits until the picture window is found, framed, and (when asked) as large as `outerWidth` by `outerHeight`
// with its frame. The tools' walk of the window tree ends in an error when a window goes while it looks (a
// menu's, the manager's), so it is asked again; a busy machine may take seconds to frame the window.
FramedView waitForFramedPictureWindow(const OwnDisplay& display, int outerWidth = -1, int outerHeight = -1) {
  FramedView view;
  for (int tries = 0; tries < 600; ++tries) {
    view = managedPictureWindow(display);
    const bool framed = !view.window.id.empty() && view.outerWidth > 0;
    if (framed && (outerWidth < 0 || (view.outerWidth == outerWidth && view.outerHeight == outerHeight))) break;
    pause(0.1);
  }
  return view;
}

// openbox managing the test's display, once it says so.
std::unique_ptr<ChildProcess> startOpenbox(const OwnDisplay& display, const TempFolder& home) {
  auto manager = std::make_unique<ChildProcess>(
      "openbox", std::vector<std::string>{},
      std::map<std::string, std::optional<std::string>>{{"DISPLAY", display.name()}, {"HOME", home.path()}},
      home.file("manager.txt"));
  for (int tries = 0; tries < 100; ++tries) {
    if (display.run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) break;
    pause(0.1);
  }
  return manager;
}

// Under a window manager the placement kept includes its frame: a start with a kept window gets the same window
// back, not one grown by the frame at every start, also when the manager frames the window after the program
// placed it.
TEST_F(ShellOnItsOwnDisplay, TwoStartsUnderAWindowManagerKeepTheSameWindow) {
  if (std::system("command -v openbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "openbox is needed";
  const std::unique_ptr<ChildProcess> manager = startOpenbox(*display, home);
  std::string kept[2];
  std::smatch keptRect;
  FramedView second;
  for (int run = 0; run < 2; ++run) {
    const std::string logName = "log" + std::to_string(run) + ".txt";
    const std::unique_ptr<ChildProcess> program = start(logName);
    const std::string log = waitForText(home.file(logName), " ready in ", 300);
    ASSERT_NE(log.find(" ready in "), std::string::npos) << log;
    // The second start's window stands at the size the first kept, once framed.
    const FramedView view =
        run == 0 ? waitForFramedPictureWindow(*display)
                 : waitForFramedPictureWindow(*display, std::stoi(keptRect[3]) - std::stoi(keptRect[1]),
                                              std::stoi(keptRect[4]) - std::stoi(keptRect[2]));
    ASSERT_FALSE(view.window.id.empty()) << display->run("xwininfo -root -tree");
    ASSERT_GT(view.outerWidth, 0) << "the manager framed the window";
    if (run == 1) second = view;
    program->signal(SIGTERM);
    ASSERT_EQ(program->waitForExit(120), 0);
    std::smatch placed;
    const std::string settings = readFile(dataFile("settings.txt"));
    ASSERT_TRUE(std::regex_search(settings, placed, std::regex("\nwindow=[^\n]*\n"))) << settings;
    kept[run] = placed[0].str();
    if (run == 0) {
      static const std::regex rect("window=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+)@");
      ASSERT_TRUE(std::regex_search(kept[0], keptRect, rect)) << kept[0];
    }
  }
  EXPECT_EQ(kept[1], kept[0]);
  EXPECT_EQ(second.outerWidth, std::stoi(keptRect[3]) - std::stoi(keptRect[1])) << kept[0];
  EXPECT_EQ(second.outerHeight, std::stoi(keptRect[4]) - std::stoi(keptRect[2])) << kept[0];
}

// The live wallpaper under a window manager, from a window of the person's own (1278 x 720 in openbox's frame):
// a double click on the wallpaper leaves it on the desktop; F11 leaves it for full screen, and F11 again gives
// the window of before at its own rectangle. The program ending on the wallpaper keeps that window, and the
// next start, on the wallpaper again, comes back to it when the wallpaper is left from the right-click menu.
TEST_F(ShellOnItsOwnDisplay, LeavingTheLiveWallpaperComesBackToTheWindowOfBeforeAlsoAfterARestart) {
  if (std::system("command -v openbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "openbox is needed";
  const std::unique_ptr<ChildProcess> manager = startOpenbox(*display, home);
  std::filesystem::create_directories(dataFile(""));
  const std::string keptWindow = "\nwindow=320,167,1600,912@96\n";
  testing::writeFile(dataFile("settings.txt"), std::string(settingsHeader) + "window=320,167,1600,912@96\n");
  // View is the right-click menu's third entry, Live Wallpaper the second of its own.
  const std::vector<std::string> liveWallpaperKeys = {"Down", "Down", "Down", "Right", "Down", "Return"};
  const auto expectOwnWindow = [this](const std::string& when) {
    const FramedView view = waitForFramedPictureWindow(*display, 1280, 745);
    EXPECT_EQ(view.window.width, 1278) << when;
    EXPECT_EQ(view.window.height, 720) << when;
    EXPECT_EQ(view.window.x, 321) << when;
    EXPECT_EQ(view.window.y, 187) << when;
    return view;
  };

  std::unique_ptr<ChildProcess> program = start("log0.txt");
  ASSERT_NE(waitForText(home.file("log0.txt"), " ready in ", 300).find(" ready in "), std::string::npos);
  FramedView view = expectOwnWindow("as it starts");
  ASSERT_FALSE(view.window.id.empty());
  menuKeys(*display, view.window, liveWallpaperKeys);
  std::string log = waitForText(home.file("log0.txt"), "backdrop: every picture\n", 60);
  ASSERT_NE(log.find("backdrop: every picture\n"), std::string::npos) << log;
  waitForFramedPictureWindow(*display, 1920, 1080);
  display->run("xdotool mousemove 700 300 click --repeat 2 --delay 80 1");
  pressKey(*display, view.window, "F11");
  log = waitForText(home.file("log0.txt"), "backdrop: left; the desktop as it was\n", 60);
  ASSERT_NE(log.find("backdrop: left"), std::string::npos) << log;
  pause(2);
  pressKey(*display, view.window, "F11");
  expectOwnWindow("F11 twice after the wallpaper");
  menuKeys(*display, view.window, liveWallpaperKeys);
  const std::string onTheDesktop = "backdrop: the window behind the desktop's icons\n";
  for (int tries = 0; tries < 600 && countOf(log, onTheDesktop) < 2; ++tries) {
    pause(0.1);
    log = readFile(home.file("log0.txt"));
  }
  ASSERT_EQ(countOf(log, onTheDesktop), 2u) << log;
  EXPECT_EQ(countOf(log, "backdrop: left"), 1u) << "left by F11 alone:\n" << log;
  program->signal(SIGTERM);
  ASSERT_EQ(program->waitForExit(120), 0);
  std::string settings = readFile(dataFile("settings.txt"));
  EXPECT_NE(settings.find(keptWindow), std::string::npos) << settings;
  EXPECT_NE(settings.find("\nfullscreen=0\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\nwallpaper=1\n"), std::string::npos) << settings;

  program = start("log1.txt");
  log = waitForText(home.file("log1.txt"), "backdrop: every picture\n", 300);
  ASSERT_NE(log.find("backdrop: every picture\n"), std::string::npos) << log;
  view = waitForFramedPictureWindow(*display, 1920, 1080);
  menuKeys(*display, view.window, liveWallpaperKeys);
  log = waitForText(home.file("log1.txt"), "backdrop: left; the desktop as it was\n", 60);
  ASSERT_NE(log.find("backdrop: left"), std::string::npos) << log;
  expectOwnWindow("the wallpaper left after a restart");
  program->signal(SIGTERM);
  ASSERT_EQ(program->waitForExit(120), 0);
  settings = readFile(dataFile("settings.txt"));
  EXPECT_NE(settings.find(keptWindow), std::string::npos) << settings;
}

// A window manager that publishes its frame later than the program waits for it: the window placed from its kept
// rectangle fills the rectangle without a frame at first, and is sized again for the frame when it comes, so
// that what is kept at the end is what was kept before. A person who resized the window meanwhile keeps that
// size; one who moved it keeps the new place. A manager that answers nothing for a while gives the frame before
// it takes the window's size and shows it.
struct LateFrameCase {
  const char* name;
  testing::LateFrameManager::Holds holds;
  enum class Person { away, resizes, moves } person;
  std::string keptAtTheEnd;
  int width;  // the window inside the frame, at the end
  int height;
};

void PrintTo(const LateFrameCase& c, std::ostream* out) { *out << c.name; }

class WithALateWindowManager : public ShellOnItsOwnDisplay, public ::testing::WithParamInterface<LateFrameCase> {};

TEST_P(WithALateWindowManager, TheWindowKeptIsTheWindowShown) {
  const LateFrameCase& c = GetParam();
  // openbox's frame: 1 pixel each side, a title of 20 and a bottom edge of 5.
  testing::LateFrameManager manager(display->name(), {.left = 1, .right = 1, .top = 20, .bottom = 5}, c.holds);
  ASSERT_TRUE(manager.running());
  std::filesystem::create_directories(dataFile(""));
  testing::writeFile(dataFile("settings.txt"), std::string(settingsHeader) + "window=320,167,1600,912@96\n");
  const std::unique_ptr<ChildProcess> run = start("log.txt");
  const testing::ManagedWindow shown = manager.waitForMapAsked("SonorelumeWindow", 300);
  ASSERT_NE(shown.id, 0u) << readFile(home.file("log.txt"));
  if (c.holds == testing::LateFrameManager::Holds::nothing) {
    EXPECT_EQ(shown.width, 1280) << "without a frame known, the window fills the kept rectangle";
    EXPECT_EQ(shown.height, 745);
  }

  if (c.person == LateFrameCase::Person::resizes) manager.resizeAsPerson(shown.id, 1000, 600);
  if (c.person == LateFrameCase::Person::moves) manager.moveAsPerson(shown.id, 100, 50);
  manager.publishFrames();
  // A key pressed after the frame came reaches the program after it: once the key has taken effect, the program
  // has seen the frame.
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", shown.id);
  display->run(std::string("xdotool windowfocus ") + id + " key c 2>&1");
  const std::string settings = waitForText(dataFile("settings.txt"), "\ncycle=1\n", 300);
  ASSERT_NE(settings.find("\ncycle=1\n"), std::string::npos) << settings;
  const testing::ManagedWindow framed = manager.waitFor(
      shown.id, [&c](const testing::ManagedWindow& w) { return w.width == c.width && w.height == c.height; }, 120);
  EXPECT_EQ(framed.width, c.width);
  EXPECT_EQ(framed.height, c.height);

  run->signal(SIGTERM);
  ASSERT_EQ(run->waitForExit(120), 0);
  const std::string kept = readFile(dataFile("settings.txt"));
  EXPECT_NE(kept.find("\n" + c.keptAtTheEnd + "\n"), std::string::npos) << kept;
}

using Holds = testing::LateFrameManager::Holds;
using Person = LateFrameCase::Person;
INSTANTIATE_TEST_SUITE_P(
    Cases, WithALateWindowManager,
    ::testing::Values(
        LateFrameCase{"LeftAlone", Holds::nothing, Person::away, "window=320,167,1600,912@96", 1278, 720},
        LateFrameCase{"ResizedMeanwhile", Holds::nothing, Person::resizes, "window=320,167,1322,792@96", 1000, 600},
        LateFrameCase{"MovedMeanwhile", Holds::nothing, Person::moves, "window=100,50,1380,795@96", 1278, 720},
        LateFrameCase{"ShownOnlyOnceFramed", Holds::everything, Person::away, "window=320,167,1600,912@96", 1278,
                      720}),
    [](const ::testing::TestParamInfo<LateFrameCase>& info) { return std::string(info.param.name); });

// Two copies on one data folder: the first holds the log, so the second logs nothing (it says so once on its
// standard error) and leaves the first's lines whole; as the live wallpaper too, it neither writes over nor
// deletes the first's marker.
TEST_F(ShellOnItsOwnDisplay, ASecondCopyOnTheSameFolderLeavesTheFirstsLogAndMarkerWhole) {
  std::filesystem::create_directories(dataFile(""));
  testing::writeFile(dataFile("settings.txt"), std::string(settingsHeader) + "wallpaper=1\n");
  const std::unique_ptr<ChildProcess> first = start("log.txt");
  waitForText(home.file("log.txt"), "backdrop: every picture\n", 90);
  const std::string marker = readFile(dataFile("backdrop.txt"));
  ASSERT_EQ(marker.rfind("backdrop ", 0), 0u) << marker;
  const std::string firstLines = readFile(home.file("log.txt"));

  const std::unique_ptr<ChildProcess> second = start("log.txt", "second-errors.txt");
  const std::string said = waitForText(home.file("second-errors.txt"), "\n", 30);
  EXPECT_EQ(said, "log: " + home.file("log.txt") +
                      " is held by another copy of Sonorelume on the same folder, so this one logs nothing\n");
  // The second's window joins the first's, and it too goes behind the desktop's icons.
  for (int tries = 0; tries < 900; ++tries) {
    if (countOf(display->run("xwininfo -root -children"), "\"SonorelumeWindow\")") == 2) break;
    pause(0.1);
  }
  EXPECT_EQ(countOf(display->run("xwininfo -root -children"), "\"SonorelumeWindow\")"), 2u);
  pause(3);
  second->signal(SIGTERM);
  EXPECT_EQ(second->waitForExit(30), 0);
  EXPECT_EQ(readFile(dataFile("backdrop.txt")), marker) << "the first still covers the desktop";
  const std::string log = readFile(home.file("log.txt"));
  EXPECT_EQ(log.substr(0, firstLines.size()), firstLines) << log;
  EXPECT_EQ(countOf(log, "start: "), 1u) << log;

  first->signal(SIGTERM);
  EXPECT_EQ(first->waitForExit(30), 0);
  EXPECT_NE(readFile(home.file("log.txt")).find("backdrop: left; the desktop as it was\n"), std::string::npos);
  EXPECT_FALSE(testing::exists(dataFile("backdrop.txt")));
}

// Named pipes in the place of every file the program keeps and of the shipped files it reads (a copy of the
// program's folder holds those): each is refused with its usual answer, the place opens, and SIGTERM ends the
// program within 5 seconds. Then the log itself as a pipe: said once on standard error, and the same end.
class NamedPipesInPlace : public ShellOnItsOwnDisplay {
 protected:
  // The program's folder again, its program file the same (linked where the folders allow, else copied), its
  // shaders linked, and pipes for the weights, one shader and the shipped resources.
  std::string makeProgramFolder() {
    const std::filesystem::path folder = home.file("program");
    std::filesystem::create_directories(folder / "Shaders");
    std::filesystem::create_directories(folder / "Resources");
    std::error_code linked;
    std::filesystem::create_hard_link(program(), folder / "sonorelume", linked);
    if (linked) std::filesystem::copy_file(program(), folder / "sonorelume");
    for (const auto& shader : std::filesystem::directory_iterator(testing::buildFolder() + "/Shaders")) {
      if (shader.path().filename() != pipedShader) {
        std::filesystem::create_symlink(shader.path(), folder / "Shaders" / shader.path().filename());
      }
    }
    const std::string piped[] = {"beatnet_ballroom.bin", "Shaders/" + std::string(pipedShader),
                                 "Resources/pipelines.txt", "Resources/sonorelume-logo.png"};
    for (const std::string& name : piped) {
      EXPECT_TRUE(testing::makeNamedPipe((folder / name).string())) << name;
    }
    return (folder / "sonorelume").string();
  }

  // A shader of the first row's place (BatCat), the place opened when no place is remembered: that place is
  // refused with its line and the lobby opens instead.
  static constexpr const char* pipedShader = "ringFragment.spv";
};

TEST_F(NamedPipesInPlace, NeitherStallTheStartNorItsEnd) {
  const std::string programFile = makeProgramFolder();
  std::filesystem::create_directories(dataFile(""));
  for (const char* name : {"settings.txt", "pipelines.bin", "pipelines.txt", "backdrop.txt", "machine-tier.txt",
                           "rightsize.tsv"}) {
    ASSERT_TRUE(testing::makeNamedPipe(dataFile(name))) << name;
  }
  {
    const std::unique_ptr<ChildProcess> run = start("log.txt", {}, programFile);
    const std::string log = waitForText(home.file("log.txt"), " ready in ", 90);
    EXPECT_NE(log.find(" ready in "), std::string::npos) << log;
    EXPECT_NE(log.find("settings: " + dataFile("settings.txt") + " could not be read (not a regular file), so it was "
                       "moved to " + dataFile("settings.txt.unread") + " and the defaults are used\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(home.file("program/Shaders/") + pipedShader + " could not be read (not a regular "
                       "file)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("BeatNet: " + home.file("program/beatnet_ballroom.bin") + " could not be read (not a regular file)\n"),
              std::string::npos)
        << log;
    run->signal(SIGTERM);
    EXPECT_EQ(run->waitForExit(5), 0) << readFile(home.file("log.txt"));
  }

  ASSERT_TRUE(testing::makeNamedPipe(home.file("pipe-log.txt")));
  const std::unique_ptr<ChildProcess> run = start("pipe-log.txt", "errors.txt", programFile);
  EXPECT_EQ(waitForText(home.file("errors.txt"), "\n", 30),
            "log: " + home.file("pipe-log.txt") + " could not be opened (not a regular file), so nothing is logged\n");
  for (int tries = 0; tries < 900 && pictureWindow(*display).id.empty(); ++tries) pause(0.1);
  EXPECT_FALSE(pictureWindow(*display).id.empty()) << "the program started without its log";
  pause(2);
  run->signal(SIGTERM);
  EXPECT_EQ(run->waitForExit(5), 0);
}

}  // namespace
}  // namespace lum
