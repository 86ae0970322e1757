// The pickers for real: GTK's file chooser on the X display the tests run under (Xvfb, no window manager),
// answered through synthetic keys (xdotool) while the main thread pumps the toolkit, as the program's loop does.
// A picture typed into the picker is tested, kept, and read back by the next start. Skipped without a display.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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


// A folder typed into the picture picker, with its slash or without, and Return pressed: the folder is taken
// whole, as Use This Whole Folder takes it, and its pictures are shown, without a notice.
TEST_F(GtkChoices, AFolderTypedIntoThePicturePickerIsTakenWhole) {
  const std::string folder = home.file("Pictures");
  std::filesystem::create_directories(folder);
  const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{90});
  ASSERT_TRUE(os::writePng(folder + "/beach.png", 8, 8, pixels));
  ASSERT_TRUE(os::writePng(folder + "/hills.png", 8, 8, pixels));
  for (const std::string& typed : {folder + "/", folder}) {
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
