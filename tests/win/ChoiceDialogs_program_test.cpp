// The pickers for real: GTK's file chooser on the X display the tests run under (Xvfb, no window manager),
// answered through synthetic keys (xdotool) while the main thread pumps the toolkit, as the program's loop does.
// A picture typed into the picker is tested, kept, and read back by the next start; a folder typed is taken
// whole however the person goes on; each opening starts where the last choice was. Skipped without a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "os/ChoiceDialogs.h"
#include "os/Files.h"
#include "os/GtkWindowSystem.h"
#include "os/PngFile.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/ShellPictures.h"

namespace lum::win {
namespace {

using lum::testing::commandOutput;
using lum::testing::TempFolder;

class GtkChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is needed";
    // The chooser's recent files and bookmarks are the test's own.
    environment.set("HOME", home.path());
    environment.set("XDG_DATA_HOME", home.file(".local/share"));
    environment.set("XDG_CONFIG_HOME", home.file(".config"));
    std::string why;
    static std::unique_ptr<os::WindowSystem> system = os::makeGtkWindowSystem(why);
    ASSERT_NE(system, nullptr) << why;
    windows = system.get();
    dialogs = os::makeGtkChoiceDialogs();
    ASSERT_NE(dialogs, nullptr);
  }

  // Pumps the toolkit, as the main loop does, while `person` acts on the screen from a thread of its own, until
  // `done` answers true (at most 30 s).
  bool pumpWhile(const std::function<void()>& person, const std::function<bool()>& done) {
    std::thread acting(person);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) {
      windows->dispatchPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    acting.join();
    windows->dispatchPending();
    return done();
  }

  // Once the dialog titled `title` shows and has the keyboard: `keys` pressed, then `typed` typed (when given)
  // and Return pressed.
  static void keysFor(const std::string& title, const std::string& keys, const std::string& typed = {}) {
    commandOutput("timeout 20 xdotool search --sync --onlyvisible --name '^" + title +
                  "$' windowfocus --sync %1 sleep 0.5 key " + keys);
    if (typed.empty()) return;
    commandOutput("xdotool sleep 0.3 type --delay 30 '" + typed + "'");
    commandOutput("xdotool sleep 0.5 key Return");
  }

  // `typed` typed as a person types, then a pause in which the location entry fills in what the names in the
  // typed folder share.
  static void typeAsAPerson(const std::string& typed) {
    commandOutput("xdotool sleep 0.3 type --delay 120 '" + typed + "'");
    commandOutput("xdotool sleep 1.5");
  }

  // A click on the button labelled `label` of the window titled `title`, found on the toolkit's thread, which the
  // test's main thread pumps. The list of suggestions under the location entry takes the first click anywhere, to
  // close; a person then clicks again, so the click lands first in an empty corner of the window.
  static void clickButton(const std::string& title, const std::string& label) {
    struct Find {
      std::string title;
      std::string label;
      std::promise<Spots> spots;
    } find{title, label, {}};
    auto spots = find.spots.get_future();
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* asked = static_cast<Find*>(data);
          asked->spots.set_value(spotsOf(asked->title, asked->label));
          return G_SOURCE_REMOVE;
        },
        &find);
    const Spots at = spots.get();
    ASSERT_GE(at.buttonX, 0) << "no button " << label << " on " << title;
    commandOutput("xdotool mousemove --sync " + std::to_string(at.cornerX) + " " + std::to_string(at.cornerY) +
                  " sleep 0.2 click 1 sleep 0.3 mousemove --sync " + std::to_string(at.buttonX) + " " +
                  std::to_string(at.buttonY) + " sleep 0.2 click 1");
  }

  // On the screen: the centre of the button and an empty corner of its window; -1 when no shown window has it.
  struct Spots {
    int buttonX = -1;
    int buttonY = -1;
    int cornerX = -1;
    int cornerY = -1;
  };

  static Spots spotsOf(const std::string& title, const std::string& label) {
    Spots spots;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      GtkWidget* window = GTK_WIDGET(item->data);
      const gchar* named = gtk_window_get_title(GTK_WINDOW(window));
      if (!gtk_widget_get_mapped(window) || named == nullptr || title != named) continue;
      GtkWidget* button = buttonIn(window, label);
      gint x = 0;
      gint y = 0;
      gint left = 0;
      gint top = 0;
      if (button == nullptr ||
          !gtk_widget_translate_coordinates(button, window, gtk_widget_get_allocated_width(button) / 2,
                                            gtk_widget_get_allocated_height(button) / 2, &x, &y)) {
        continue;
      }
      gdk_window_get_origin(gtk_widget_get_window(window), &left, &top);
      spots = {left + x, top + y, left + 4, top + gtk_widget_get_allocated_height(window) - 4};
    }
    g_list_free(windows);
    return spots;
  }

  static GtkWidget* buttonIn(GtkWidget* widget, const std::string& label) {
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) != nullptr &&
        label == gtk_button_get_label(GTK_BUTTON(widget)) && gtk_widget_get_mapped(widget)) {
      return widget;
    }
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
      found = buttonIn(GTK_WIDGET(child->data), label);
    }
    g_list_free(children);
    return found;
  }

  // One choice through the picker while `person` acts on it; false when the picker or a notice was still open
  // after 30 s (they are then closed with Escape).
  bool chooseThrough(ShellPictures& pictures, const std::function<void()>& person) {
    pictures.choose(nullptr);
    const bool answered = pumpWhile(person, [&] { return !pictures.busy(); });
    if (!answered) {
      commandOutput("xdotool key Escape sleep 0.5 key Escape");
      pumpWhile([] {}, [&] { return !pictures.busy(); });
    }
    pictures.poll();
    return answered;
  }

  testing::ScopedEnvironment environment;
  TempFolder home;
  os::WindowSystem* windows = nullptr;
  std::shared_ptr<os::ChoiceDialogs> dialogs;
};

TEST_F(GtkChoices, APictureTypedIntoThePickerIsKeptAndReadBackAtTheNextStart) {
  const std::string folder = home.file("Holiday");
  std::filesystem::create_directories(folder);
  const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
  ASSERT_TRUE(os::writePng(folder + "/beach.png", 8, 8, pixels));
  ASSERT_TRUE(os::writePng(folder + "/hills.png", 8, 8, pixels));
  const std::string list = home.file("pictures.txt");
  const auto writer = [list](std::string text) { os::replaceWhole(list, text); };
  {
    ShellPictures pictures(std::nullopt, writer, pictureTools(dialogs));
    pictures.choose(nullptr);
    ASSERT_TRUE(pumpWhile(
        [&] { keysFor("Use My Pictures", "ctrl+l", folder + "/hills.png"); },
        [&] { return !pictures.busy(); }));
    pictures.poll();
    EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder + "/hills.png"});
    EXPECT_EQ(testing::readFile(list), std::string(kPicturesHeader) + "use=" + folder + "/hills.png\n");

    // Escape closes the picker as cancelled: nothing changes.
    pictures.choose(nullptr);
    ASSERT_TRUE(pumpWhile([&] { keysFor("Use My Pictures", "Escape"); }, [&] { return !pictures.busy(); }));
    pictures.poll();
    EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder + "/hills.png"});
  }
  ShellPictures again(os::readUpTo(list, kLargestChoiceFile + 1), writer, pictureTools(dialogs));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (again.choice()->changes() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::uint32_t count = 0;
  EXPECT_EQ(again.choice()->snapshot(count), std::vector<std::string>{folder + "/hills.png"});
}


// A folder typed into the picture picker, with its slash or without, from the root or from the home folder's
// "~", and Return pressed: the folder is taken whole, as Use This Whole Folder takes it, and its pictures are
// shown, without a notice.
TEST_F(GtkChoices, AFolderTypedIntoThePicturePickerIsTakenWhole) {
  const std::string folder = home.file("Pictures");
  std::filesystem::create_directories(folder);
  const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
  ASSERT_TRUE(os::writePng(folder + "/beach.png", 8, 8, pixels));
  ASSERT_TRUE(os::writePng(folder + "/hills.png", 8, 8, pixels));
  for (const std::string& typed : {folder + "/", folder, std::string("~/Pictures/"), std::string("~/Pictures")}) {
    SCOPED_TRACE(typed);
    ShellPictures pictures(std::nullopt, nullptr, pictureTools(dialogs));
    pictures.choose(nullptr);
    const bool answered =
        pumpWhile([&] { keysFor("Use My Pictures", "ctrl+l", typed); }, [&] { return !pictures.busy(); });
    if (!answered) commandOutput("xdotool key Escape key Escape");
    ASSERT_TRUE(answered) << "the picker took the folder and no notice waits";
    pictures.poll();
    EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder});
    std::uint32_t count = 0;
    EXPECT_EQ(pictures.choice()->snapshot(count),
              (std::vector<std::string>{folder + "/beach.png", folder + "/hills.png"}));
  }
}

// A folder whose pictures' names share a start ("beach"), typed as a person types: the location entry fills in
// that start after a pause, and however the person goes on (Return, either button, with the slash or without,
// nothing selected in the list) the folder typed is taken whole, without a notice.
TEST_F(GtkChoices, AFolderTypedIsTakenWholeHoweverThePersonGoesOn) {
  const std::string folder = home.file("Holiday");
  std::filesystem::create_directories(folder);
  const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
  ASSERT_TRUE(os::writePng(folder + "/beach1.png", 8, 8, pixels));
  ASSERT_TRUE(os::writePng(folder + "/beach2.png", 8, 8, pixels));
  struct Way {
    const char* typed;
    const char* then;  // a key, or the label of a button clicked
  };
  const Way ways[] = {
      {"~/Holiday/", "Return"},
      {"~/Holiday/", "Use These Pictures"},
      {"~/Holiday/", "Use This Whole Folder"},
      {"~/Holiday", "Use These Pictures"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(std::string(way.typed) + " then " + way.then);
    ShellPictures pictures(std::nullopt, nullptr, pictureTools(dialogs));
    const bool answered = chooseThrough(pictures, [&] {
      keysFor("Use My Pictures", "ctrl+l");
      typeAsAPerson(way.typed);
      if (std::string_view(way.then) == "Return") {
        commandOutput("xdotool key Return");
      } else {
        clickButton("Use My Pictures", way.then);
      }
    });
    EXPECT_TRUE(answered) << "the picker took the folder and no notice waits";
    EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder});
  }
}

// Each opening of the picker starts in the folder chosen last, or in the one that holds the pictures chosen last
// (so that Use This Whole Folder, clicked at once, takes it), and fits the screen it opens on.
TEST_F(GtkChoices, ThePickerOpensWhereTheLastChoiceWasAndFitsTheScreen) {
  const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
  for (const char* folder : {"Holiday", "Garden"}) {
    std::filesystem::create_directories(home.file(folder));
    ASSERT_TRUE(os::writePng(home.file(folder) + "/view.png", 8, 8, pixels));
  }
  ShellPictures pictures(std::nullopt, nullptr, pictureTools(dialogs));
  ASSERT_TRUE(chooseThrough(pictures, [&] { keysFor("Use My Pictures", "ctrl+l", home.file("Holiday") + "/"); }));
  ASSERT_EQ(pictures.lists().use, std::vector<std::string>{home.file("Holiday")});

  std::string size;
  std::string screen;
  const bool answered = chooseThrough(pictures, [&] {
    keysFor("Use My Pictures", "shift");
    size = commandOutput("xdotool search --onlyvisible --name '^Use My Pictures$' getwindowgeometry");
    screen = commandOutput("xdotool getdisplaygeometry");
    clickButton("Use My Pictures", "Use This Whole Folder");
  });
  int width = 0;
  int height = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  const std::size_t at = size.find("Geometry: ");
  ASSERT_NE(at, std::string::npos) << size;
  ASSERT_EQ(std::sscanf(size.c_str() + at, "Geometry: %dx%d", &width, &height), 2) << size;
  ASSERT_EQ(std::sscanf(screen.c_str(), "%d %d", &screenWidth, &screenHeight), 2) << screen;
  EXPECT_LE(width, screenWidth) << size;
  EXPECT_LE(height, screenHeight) << size;
  EXPECT_GE(width, screenWidth / 3) << size;
  ASSERT_TRUE(answered);
  EXPECT_EQ(pictures.lists().use, std::vector<std::string>{home.file("Holiday")}) << "it opened in that folder";

  ASSERT_TRUE(chooseThrough(pictures, [&] { keysFor("Use My Pictures", "ctrl+l", home.file("Garden/view.png")); }));
  ASSERT_EQ(pictures.lists().use, std::vector<std::string>{home.file("Garden/view.png")});
  ASSERT_TRUE(chooseThrough(pictures, [&] {
    keysFor("Use My Pictures", "shift");
    clickButton("Use My Pictures", "Use This Whole Folder");
  }));
  EXPECT_EQ(pictures.lists().use, std::vector<std::string>{home.file("Garden")}) << "it opened beside the picture";
}

// A folder chosen last and removed since: the picker opens on a folder that is there (the person's folder of
// pictures, or the home folder, which here holds a picture), not on the one that is gone, which the toolkit would
// leave for the nearest folder above it that is there, so that Use This Whole Folder, clicked at once, takes the
// folder that held the gone one.
TEST_F(GtkChoices, ThePickerOpensOnAFolderThatIsThereWhenTheLastChoiceWasRemoved) {
  const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
  TempFolder trips;
  const std::string gone = trips.file("Holiday");
  std::filesystem::create_directories(gone);
  for (const std::string& folder : {home.path(), trips.path(), gone}) {
    ASSERT_TRUE(os::writePng(folder + "/view.png", 8, 8, pixels));
  }
  ShellPictures pictures(std::nullopt, nullptr, pictureTools(dialogs));
  ASSERT_TRUE(chooseThrough(pictures, [&] { keysFor("Use My Pictures", "ctrl+l", gone + "/"); }));
  ASSERT_EQ(pictures.lists().use, std::vector<std::string>{gone});
  std::filesystem::remove_all(gone);

  const bool answered = chooseThrough(pictures, [&] {
    keysFor("Use My Pictures", "shift");
    clickButton("Use My Pictures", "Use This Whole Folder");
  });
  EXPECT_TRUE(answered) << "the picker took a folder and no notice waits";
  ASSERT_EQ(pictures.lists().use.size(), 1u);
  const std::string& taken = pictures.lists().use[0];
  EXPECT_NE(taken, gone) << "the picker opened on the folder chosen last, which is gone";
  EXPECT_NE(taken, trips.path()) << "the picker opened on the folder chosen last, which is gone, and the toolkit "
                                    "left it for the folder above";
  EXPECT_TRUE(std::filesystem::is_directory(taken)) << taken;
}

// A folder's path typed into the folder picker and Return pressed takes the picker into that folder, which is
// then a choice at once: the accept button stays usable and a second Return answers the folder.
TEST_F(GtkChoices, AFolderTypedIntoTheFolderPickerCanBeUsedAtOnce) {
  const std::string folder = home.file("Films");
  std::filesystem::create_directories(folder);
  os::FolderPick picked;
  std::atomic<bool> answered{false};
  std::thread asking([&] {
    os::FolderPickAsk ask;
    ask.title = "Use My Videos";
    ask.acceptLabel = "Use This Folder";
    picked = dialogs->pickFolder(ask);
    answered = true;
  });
  const bool done = pumpWhile(
      [&] {
        keysFor("Use My Videos", "ctrl+l", folder + "/");
        if (!answered) commandOutput("xdotool sleep 0.5 key Return");
      },
      [&] { return answered.load(); });
  if (!done) commandOutput("xdotool key Escape");
  for (int spins = 0; !answered && spins < 2000; ++spins) {
    windows->dispatchPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!answered) std::abort();  // the picker would never let its thread go
  asking.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(picked.outcome, os::FolderPick::Outcome::chosen);
  EXPECT_EQ(picked.folder, folder);
}

}  // namespace
}  // namespace lum::win
