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
#include <optional>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "os/ChoiceDialogs.h"
#include "os/Files.h"
#include "os/GtkWindowSystem.h"
#include "os/PngFile.h"
#include "testing/BoundedWait.h"
#include "testing/ChildProcess.h"
#include "testing/FreshProcess.h"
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
    // The chooser's home folder ("~"), recent files and bookmarks are the test's own. The toolkit reads where
    // they are once, when a process first asks, as the program's is read from its start: so every case is told
    // in a fresh run of this test program, where this is the first setting the toolkit meets.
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
  // `done` answers true (at most 30 s) or the person is stuck. A window other than a picker that shows meanwhile
  // fails the test, named, and is closed at once: the toolkit's own error box runs a loop of its own inside the
  // pump, which would otherwise wait for a click that never comes. The pump goes on until the person is done, as
  // the person's questions to the toolkit are answered on this thread; a person not done within a minute more is
  // stuck in a step that cannot be cut short, and the test program ends there, saying so.
  bool pumpWhile(const std::function<void()>& person, const std::function<bool()>& done) {
    stuck = false;
    std::atomic<bool> acted{false};
    std::thread acting([&] {
      person();
      acted = true;
    });
    const guint watch = g_timeout_add(50, closeUnexpectedWindows, this);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && !stuck && std::chrono::steady_clock::now() < end) pumpAMoment();
    const auto personGivenUpAt = std::chrono::steady_clock::now() + 2 * testing::waitLimit;
    while (!acted && std::chrono::steady_clock::now() < personGivenUpAt) pumpAMoment();
    if (!acted) testing::endStuck("the person's keys and clicks did not end within a minute after the wait");
    acting.join();
    windows->dispatchPending();
    g_source_remove(watch);
    return done();
  }

  void pumpAMoment() {
    windows->dispatchPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  static gboolean closeUnexpectedWindows(gpointer data) {
    auto* test = static_cast<GtkChoices*>(data);
    const Toplevels shown;
    for (GList* item = shown.list; item != nullptr; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (!gtk_widget_get_mapped(GTK_WIDGET(window)) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL ||
          isPicker(window)) {
        continue;
      }
      ADD_FAILURE() << "a window other than the picker showed: " << describe(window);
      test->stuck = true;
      if (GTK_IS_DIALOG(window)) {
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_DELETE_EVENT);
      } else {
        gtk_window_close(window);
      }
    }
    return G_SOURCE_CONTINUE;
  }

  // The toolkit's windows, each held while the list lives, as closing one can destroy others.
  struct Toplevels {
    Toplevels() : list(gtk_window_list_toplevels()) {
      g_list_foreach(list, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
    }
    ~Toplevels() { g_list_free_full(list, g_object_unref); }
    Toplevels(const Toplevels&) = delete;
    Toplevels& operator=(const Toplevels&) = delete;
    GList* list;
  };

  static bool isPicker(GtkWindow* window) {
    const gchar* title = gtk_window_get_title(window);
    return GTK_IS_FILE_CHOOSER(window) && title != nullptr &&
           (std::string_view(title) == kPictures || std::string_view(title) == kVideos);
  }

  // A window's title and, for a message box, its texts.
  static std::string describe(GtkWindow* window) {
    const gchar* title = gtk_window_get_title(window);
    std::string said = "\"" + std::string(title != nullptr ? title : "") + "\"";
    if (!GTK_IS_MESSAGE_DIALOG(window)) return said;
    for (const char* property : {"text", "secondary-text"}) {
      gchar* text = nullptr;
      g_object_get(window, property, &text, nullptr);
      if (text != nullptr && *text != '\0') said += std::string(" \"") + text + "\"";
      g_free(text);
    }
    return said;
  }

  // Closes the pickers still open, as cancelled, and pumps until `done`: the end of a test that failed, so that
  // no picker outlives it.
  void closePickers(const std::function<bool()>& done) {
    {
      const Toplevels shown;
      for (GList* item = shown.list; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_widget_get_mapped(GTK_WIDGET(window)) && isPicker(window)) {
          gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
      }
    }
    pumpWhile([] {}, done);
  }

  // Waits until the window titled `title` shows, then gives it the keyboard (without a window manager nothing
  // has it).
  static void giveTheKeyboardTo(const std::string& title) {
    commandOutput("timeout 20 xdotool search --sync --onlyvisible --name '^" + title +
                  "$' windowfocus --sync %1 sleep 0.5");
  }

  // Once the dialog titled `title` shows and has the keyboard: `keys` pressed.
  static void keysFor(const std::string& title, const std::string& keys) {
    giveTheKeyboardTo(title);
    commandOutput("xdotool key " + keys);
  }

  // Once the picker titled `title` shows: its location entry opened and emptied, `typed` typed into it and Return
  // pressed.
  void pathFor(const std::string& title, const std::string& typed) {
    giveTheKeyboardTo(title);
    if (!openEmptyLocation(title)) return;
    commandOutput("xdotool type --delay 30 '" + typed + "'");
    const std::optional<std::string> text = locationText(title);
    if (!text || !text->starts_with(typed)) {
      ADD_FAILURE() << "the location entry of " << title << " holds \"" << text.value_or("(closed)")
                    << "\" after \"" << typed << "\" was typed";
      stuck = true;
      return;
    }
    commandOutput("xdotool sleep 0.5 key Return");
  }

  // The picker's location entry opened, with the keyboard, and emptied, as a person does it: Ctrl+L opens the
  // entry or gives it the keyboard (and closes it when it has the keyboard already, so it is pressed only when
  // the entry has not), and what the entry holds is selected and deleted. Each key is seen through before the
  // next is chosen, so that a key lost or a modifier not seen on a busy machine is pressed again; a failure, and
  // the person stuck, when a few presses do not get there.
  bool openEmptyLocation(const std::string& title) {
    std::optional<std::string> text;
    for (int presses = 0; presses < 6; ++presses) {
      text = locationText(title);
      if (text && text->empty()) return true;
      commandOutput(text ? "xdotool key ctrl+a BackSpace" : "xdotool key ctrl+l");
    }
    ADD_FAILURE() << "the location entry of " << title << " did not open empty: it holds \""
                  << text.value_or("(closed)") << "\"";
    stuck = true;
    return false;
  }

  // The text of the location entry of the picker titled `title` while the entry has the keyboard; nothing while
  // the keyboard is elsewhere or no such picker shows.
  static std::optional<std::string> locationText(const std::string& title) {
    return onToolkit<std::optional<std::string>>([title]() -> std::optional<std::string> {
      std::optional<std::string> text;
      GList* shown = gtk_window_list_toplevels();
      for (GList* item = shown; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        const gchar* named = gtk_window_get_title(window);
        GtkWidget* focus = gtk_window_get_focus(window);
        if (!gtk_widget_get_mapped(GTK_WIDGET(window)) || named == nullptr || title != named || focus == nullptr ||
            !gtk_widget_get_mapped(focus) || std::string_view(G_OBJECT_TYPE_NAME(focus)) != "GtkFileChooserEntry") {
          continue;
        }
        text = gtk_entry_get_text(GTK_ENTRY(focus));
      }
      g_list_free(shown);
      return text;
    });
  }

  // `ask` answered on the toolkit's thread, which the test's main thread pumps, once the toolkit has taken the
  // input sent to the display before: the display is synced first, and its events, dispatched ahead of an idle
  // source, are then all handled before the second idle asks.
  template <typename Answer>
  static Answer onToolkit(std::function<Answer()> ask) {
    struct Asked {
      std::function<Answer()> ask;
      std::promise<Answer> answer;
    } asked{std::move(ask), {}};
    auto answer = asked.answer.get_future();
    g_idle_add(
        [](gpointer data) -> gboolean {
          gdk_display_sync(gdk_display_get_default());
          g_idle_add(
              [](gpointer data) -> gboolean {
                auto* question = static_cast<Asked*>(data);
                question->answer.set_value(question->ask());
                return G_SOURCE_REMOVE;
              },
              data);
          return G_SOURCE_REMOVE;
        },
        &asked);
    return answer.get();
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
    const Spots at = onToolkit<Spots>([&] { return spotsOf(title, label); });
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

  // One choice through the picker while `person` acts on it; false when the picker was still open after 30 s, the
  // person got stuck or another window showed (the picker is then closed).
  bool chooseThrough(ShellPictures& pictures, const std::function<void()>& person) {
    pictures.choose(nullptr);
    const bool answered = pumpWhile(person, [&] { return !pictures.busy(); });
    if (!answered) closePickers([&] { return !pictures.busy(); });
    pictures.poll();
    return answered;
  }

  static constexpr const char* kPictures = "Use My Pictures";
  static constexpr const char* kVideos = "Use My Videos";
  std::atomic<bool> stuck{false};
  testing::ScopedEnvironment environment;
  TempFolder home;
  os::WindowSystem* windows = nullptr;
  std::shared_ptr<os::ChoiceDialogs> dialogs;
};

TEST_F(GtkChoices, APictureTypedIntoThePickerIsKeptAndReadBackAtTheNextStart) {
  testing::tellInFreshProcess([this] {
    const std::string folder = home.file("Holiday");
    std::filesystem::create_directories(folder);
    const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
    ASSERT_TRUE(os::writePng(folder + "/beach.png", 8, 8, pixels));
    ASSERT_TRUE(os::writePng(folder + "/hills.png", 8, 8, pixels));
    const std::string list = home.file("pictures.txt");
    const auto writer = [list](std::string text) { os::replaceWhole(list, text); };
    {
      ShellPictures pictures(std::nullopt, writer, pictureTools(dialogs));
      ASSERT_TRUE(chooseThrough(pictures, [&] { pathFor(kPictures, folder + "/hills.png"); }));
      EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder + "/hills.png"});
      EXPECT_EQ(testing::readFile(list), std::string(kPicturesHeader) + "use=" + folder + "/hills.png\n");

      // Escape closes the picker as cancelled: nothing changes.
      ASSERT_TRUE(chooseThrough(pictures, [&] { keysFor(kPictures, "Escape"); }));
      EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder + "/hills.png"});
    }
    ShellPictures again(os::readUpTo(list, kLargestChoiceFile + 1), writer, pictureTools(dialogs));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (again.choice()->changes() == 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::uint32_t count = 0;
    EXPECT_EQ(again.choice()->snapshot(count), std::vector<std::string>{folder + "/hills.png"});
  });
}


// A folder typed into the picture picker, with its slash or without, from the root or from the home folder's
// "~", and Return pressed: the folder is taken whole, as Use This Whole Folder takes it, and its pictures are
// shown, without a notice.
TEST_F(GtkChoices, AFolderTypedIntoThePicturePickerIsTakenWhole) {
  testing::tellInFreshProcess([this] {
    const std::string folder = home.file("Pictures");
    std::filesystem::create_directories(folder);
    const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
    ASSERT_TRUE(os::writePng(folder + "/beach.png", 8, 8, pixels));
    ASSERT_TRUE(os::writePng(folder + "/hills.png", 8, 8, pixels));
    for (const std::string& typed : {folder + "/", folder, std::string("~/Pictures/"), std::string("~/Pictures")}) {
      SCOPED_TRACE(typed);
      ShellPictures pictures(std::nullopt, nullptr, pictureTools(dialogs));
      ASSERT_TRUE(chooseThrough(pictures, [&] { pathFor(kPictures, typed); }))
          << "the picker took the folder and no notice waits";
      EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder});
      std::uint32_t count = 0;
      EXPECT_EQ(pictures.choice()->snapshot(count),
                (std::vector<std::string>{folder + "/beach.png", folder + "/hills.png"}));
    }
  });
}

// A folder whose pictures' names share a start ("beach"), typed as a person types: the location entry fills in
// that start after a pause, and however the person goes on (Return, either button, with the slash or without,
// nothing selected in the list) the folder typed is taken whole, without a notice.
TEST_F(GtkChoices, AFolderTypedIsTakenWholeHoweverThePersonGoesOn) {
  testing::tellInFreshProcess([this] {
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
        giveTheKeyboardTo(kPictures);
        if (!openEmptyLocation(kPictures)) return;
        typeAsAPerson(way.typed);
        if (std::string_view(way.then) == "Return") {
          commandOutput("xdotool key Return");
        } else {
          clickButton(kPictures, way.then);
        }
      });
      EXPECT_TRUE(answered) << "the picker took the folder and no notice waits";
      EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder});
    }
  });
}

// Each opening of the picker starts in the folder chosen last, or in the one that holds the pictures chosen last
// (so that Use This Whole Folder, clicked at once, takes it), and fits the screen it opens on.
TEST_F(GtkChoices, ThePickerOpensWhereTheLastChoiceWasAndFitsTheScreen) {
  testing::tellInFreshProcess([this] {
    const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
    for (const char* folder : {"Holiday", "Garden"}) {
      std::filesystem::create_directories(home.file(folder));
      ASSERT_TRUE(os::writePng(home.file(folder) + "/view.png", 8, 8, pixels));
    }
    ShellPictures pictures(std::nullopt, nullptr, pictureTools(dialogs));
    ASSERT_TRUE(chooseThrough(pictures, [&] { pathFor(kPictures, home.file("Holiday") + "/"); }));
    ASSERT_EQ(pictures.lists().use, std::vector<std::string>{home.file("Holiday")});

    std::string size;
    std::string screen;
    const bool answered = chooseThrough(pictures, [&] {
      keysFor(kPictures, "shift");
      size = commandOutput("xdotool search --onlyvisible --name '^" + std::string(kPictures) + "$' getwindowgeometry");
      screen = commandOutput("xdotool getdisplaygeometry");
      clickButton(kPictures, "Use This Whole Folder");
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

    ASSERT_TRUE(chooseThrough(pictures, [&] { pathFor(kPictures, home.file("Garden/view.png")); }));
    ASSERT_EQ(pictures.lists().use, std::vector<std::string>{home.file("Garden/view.png")});
    ASSERT_TRUE(chooseThrough(pictures, [&] {
      keysFor(kPictures, "shift");
      clickButton(kPictures, "Use This Whole Folder");
    }));
    EXPECT_EQ(pictures.lists().use, std::vector<std::string>{home.file("Garden")}) << "it opened beside the picture";
  });
}

// A folder chosen last and removed since: the picker opens on a folder that is there (the person's folder of
// pictures, or the home folder, which here holds a picture), not on the one that is gone, which the toolkit would
// leave for the nearest folder above it that is there, so that Use This Whole Folder, clicked at once, takes the
// folder that held the gone one.
TEST_F(GtkChoices, ThePickerOpensOnAFolderThatIsThereWhenTheLastChoiceWasRemoved) {
  testing::tellInFreshProcess([this] {
    const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
    TempFolder trips;
    const std::string gone = trips.file("Holiday");
    std::filesystem::create_directories(gone);
    for (const std::string& folder : {home.path(), trips.path(), gone}) {
      ASSERT_TRUE(os::writePng(folder + "/view.png", 8, 8, pixels));
    }
    ShellPictures pictures(std::nullopt, nullptr, pictureTools(dialogs));
    ASSERT_TRUE(chooseThrough(pictures, [&] { pathFor(kPictures, gone + "/"); }));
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
  });
}

// A folder's path typed into the folder picker and Return pressed takes the picker into that folder, which is
// then a choice at once: the accept button stays usable and a second Return answers the folder.
TEST_F(GtkChoices, AFolderTypedIntoTheFolderPickerCanBeUsedAtOnce) {
  testing::tellInFreshProcess([this] {
    const std::string folder = home.file("Films");
    std::filesystem::create_directories(folder);
    os::FolderPick picked;
    std::atomic<bool> answered{false};
    std::thread asking([&] {
      os::FolderPickAsk ask;
      ask.title = kVideos;
      ask.acceptLabel = "Use This Folder";
      picked = dialogs->pickFolder(ask);
      answered = true;
    });
    const bool done = pumpWhile(
        [&] {
          pathFor(kVideos, folder + "/");
          if (!answered) commandOutput("xdotool sleep 0.5 key Return");
        },
        [&] { return answered.load(); });
    if (!done) closePickers([&] { return answered.load(); });
    for (int spins = 0; !answered && spins < 2000; ++spins) {
      windows->dispatchPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!answered) std::abort();  // the picker would never let its thread go
    asking.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(picked.outcome, os::FolderPick::Outcome::chosen);
    EXPECT_EQ(picked.folder, folder);
  });
}

}  // namespace
}  // namespace lum::win
