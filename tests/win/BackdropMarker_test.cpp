// The live wallpaper's marker file: its text, the reading of what a marker names, and the repair at start,
// with real processes standing for a running and an ended copy of the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "os/ProcessImage.h"
#include "os/ScriptedDesktopWindows.h"
#include "testing/ScriptedDesktop.h"
#include "testing/TempFolder.h"
#include "win/BackdropMarker.h"

namespace lum::win {
namespace {

using testing::TempFolder;

TEST(BackdropMarker, TextAndPath) {
  EXPECT_EQ(backdropMarkerText(4242), "backdrop 4242\n");
  // Fourteen bytes: eight for the word, one space, four digits and the newline.
  EXPECT_EQ(backdropMarkerText(4242).size(), 14u);
  EXPECT_EQ(backdropMarkerPath("/data/Sonorelume"), "/data/Sonorelume/backdrop.txt");
  // A trailing slash on the folder is not doubled.
  EXPECT_EQ(backdropMarkerPath("/data/Sonorelume/"), "/data/Sonorelume/backdrop.txt");
}

TEST(BackdropMarker, ReadsTheOwnerOnlyFromAWholeMarker) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> owner;
  };
  // Both ends of the 32-bit range are checked: 4294967295 is accepted, while one more and 0 are
  // refused. A stray space, sign, capital or trailing letter refuses the marker, but CR LF, a
  // missing newline or later lines do not. On the cut: 9 characters of "backdrop " plus 55 zeros
  // leave the 7 as the 65th character, so only zeros remain; with 54 zeros the 7 is the 64th and
  // is read.
  const Case cases[] = {
      {"backdrop 4242\n", 4242},
      {"backdrop 4242\r\n", 4242},
      {"backdrop 4242", 4242},
      {"backdrop 4294967295\n", 4294967295u},
      {"backdrop 4294967296\n", std::nullopt},
      {"backdrop 99999999999999999999\n", std::nullopt},
      {"backdrop 0\n", std::nullopt},
      {"backdrop 12x\n", std::nullopt},
      {"backdrop 12 \n", std::nullopt},
      {"backdrop  12\n", std::nullopt},
      {"backdrop -12\n", std::nullopt},
      {"Backdrop 12\n", std::nullopt},
      {"backdrop ", std::nullopt},
      {"backdrop", std::nullopt},
      {"", std::nullopt},
      {"backdrop 12\nand more lines after it\n", 12},
      // Only the first 64 characters count: a number running past them is cut, here to zeros.
      {"backdrop " + std::string(55, '0') + "7\n", std::nullopt},
      {"backdrop " + std::string(54, '0') + "7", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(backdropMarkerOwner(c.text), c.owner) << '"' << c.text << '"';
}

// Only a path whose last part is exactly the lowercase name counts; a bare name with no folder is
// refused as well.
TEST(BackdropMarker, KnowsTheProgramByItsFileName) {
  EXPECT_TRUE(isOurImage("/usr/local/bin/sonorelume"));
  EXPECT_FALSE(isOurImage("/usr/local/bin/Sonorelume"));
  EXPECT_FALSE(isOurImage("/usr/local/bin/sonorelume-old"));
  EXPECT_FALSE(isOurImage("/usr/local/bin/notsonorelume"));
  EXPECT_FALSE(isOurImage("sonorelume"));
  EXPECT_FALSE(isOurImage(""));
}

TEST(BackdropMarker, IsWrittenWholeAndDeleted) {
  TempFolder temp;
  const std::string folder = temp.file("Sonorelume");
  markBackdrop(folder, true);
  EXPECT_EQ(testing::readFile(backdropMarkerPath(folder)), backdropMarkerText(os::ownProcessId()));
  // No side file with the .new ending is left after the marker is written.
  EXPECT_FALSE(testing::exists(backdropMarkerPath(folder) + ".new"));
  markBackdrop(folder, true);
  EXPECT_EQ(testing::readFile(backdropMarkerPath(folder)), backdropMarkerText(os::ownProcessId()));
  markBackdrop(folder, false);
  EXPECT_FALSE(testing::exists(backdropMarkerPath(folder)));
  markBackdrop(folder, false);
  EXPECT_FALSE(testing::exists(backdropMarkerPath(folder)));
  // An empty folder name must be taken without a crash; nothing is checked after it.
  markBackdrop("", true);
}

// A process running a program file named like ours: a copy of `sleep` called "sonorelume".
class RunningCopy {
 public:
  explicit RunningCopy(const std::string& folder) {
    const std::string program = folder + "/sonorelume";
    // copy_file fails when the target exists, so one folder holds at most one RunningCopy.
    std::filesystem::copy_file("/bin/sleep", program);
    // If execl fails, the child leaves through _exit(127) and never returns into the test's own
    // code.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(program.c_str(), "sonorelume", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~RunningCopy() { end(); }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }
  // Killing and then reaping frees the child's id. Setting pid_ to -1 makes a second end, or the
  // destructor after an explicit end, do nothing.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// A second copy on the same folder neither writes over nor deletes the marker of a first that still runs and
// covers the desktop; once the first has ended, its marker is a stale one like any other.
TEST(BackdropMarker, AnotherRunningCopysMarkerIsLeftAlone) {
  TempFolder temp;
  RunningCopy first(temp.path());
  // fork returns before the child has replaced its image, so the test polls up to 200 times 10 ms
  // (2 s) until the process is seen as ours.
  for (int tries = 0; tries < 200 && !isOurProcess(first.pid()); ++tries) ::usleep(10000);
  const std::string path = backdropMarkerPath(temp.path());
  testing::writeFile(path, backdropMarkerText(first.pid()));
  // Neither marking nor unmarking touches a live copy's marker.
  markBackdrop(temp.path(), true);
  EXPECT_EQ(testing::readFile(path), backdropMarkerText(first.pid()));
  markBackdrop(temp.path(), false);
  EXPECT_EQ(testing::readFile(path), backdropMarkerText(first.pid()));
  // Once that copy has ended, the same marker is stale and is overwritten with this process's id.
  first.end();
  markBackdrop(temp.path(), true);
  EXPECT_EQ(testing::readFile(path), backdropMarkerText(os::ownProcessId()));
}

class Repair : public ::testing::Test {
 protected:
  void SetUp() override {
    // The redraw order {20, 1} expected below follows the numbers given here.
    testing::scriptIconsDesktop(desktop, 1, 20);
  }
  void writeMarker(const std::string& text) const { testing::writeFile(backdropMarkerPath(temp.path()), text); }
  bool markerLeft() const { return testing::exists(backdropMarkerPath(temp.path())); }

  TempFolder temp;
  os::ScriptedDesktopWindows desktop;
};

// With no marker file there is nothing to repair: false and no redraw, also for an empty folder
// name.
TEST_F(Repair, DoesNothingWithoutAMarker) {
  EXPECT_FALSE(recoverBackdrop(temp.path(), desktop));
  EXPECT_FALSE(recoverBackdrop("", desktop));
  EXPECT_TRUE(desktop.redrawn.empty());
}

// Empty, malformed, out-of-range and this process's own id: none of these names another running
// copy. So each marker is repaired and deleted.
TEST_F(Repair, RepaintsTheDesktopAndDeletesAMarkerNoCopyOwns) {
  const std::string texts[] = {"",
                               "backdrop ",
                               "backdrop 0\n",
                               "backdrop 12x\n",
                               "backdrop 4294967296\n",
                               backdropMarkerText(os::ownProcessId())};
  for (const std::string& text : texts) {
    // Clearing per case makes each check see only that case's redraws.
    desktop.redrawn.clear();
    writeMarker(text);
    EXPECT_TRUE(recoverBackdrop(temp.path(), desktop)) << '"' << text << '"';
    EXPECT_EQ(desktop.redrawn, (std::vector<std::uint64_t>{20, 1})) << "the icons' window, then the root";
    EXPECT_FALSE(markerLeft());
  }
}

TEST_F(Repair, LeavesTheMarkerOfACopyStillRunningAndRepairsItOnceTheCopyEnded) {
  RunningCopy copy(temp.path());
  ASSERT_GT(copy.pid(), 0u);
  for (int tries = 0; tries < 200 && !isOurProcess(copy.pid()); ++tries) ::usleep(10000);
  // On failure, the message shows what image the id runs.
  ASSERT_TRUE(isOurProcess(copy.pid())) << os::runningImage(copy.pid());
  writeMarker(backdropMarkerText(copy.pid()));
  EXPECT_FALSE(recoverBackdrop(temp.path(), desktop));
  EXPECT_TRUE(markerLeft());
  EXPECT_TRUE(desktop.redrawn.empty());

  copy.end();
  // After end has reaped the child, its id no longer passes as ours, so the same marker now counts
  // as stale.
  EXPECT_FALSE(isOurProcess(copy.pid()));
  EXPECT_TRUE(recoverBackdrop(temp.path(), desktop));
  EXPECT_FALSE(markerLeft());
}

}  // namespace
}  // namespace lum::win
