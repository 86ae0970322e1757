// The whole program, started as a user would start it: the refusal on a computer that falls short, a run with
// the override that starts, keeps its loop, and shuts down in order on SIGTERM, and the place it opens.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <thread>

#include "app/PlaceRows.h"
#include "app/ShellPlaces.h"
#include "effect/EffectRegistry.h"
#include "os/PngFile.h"
#include "places/BuiltPlaces.h"
#include "testing/ChildProcess.h"
#include "testing/MadeClips.h"
#include "testing/NamedPipe.h"
#include "testing/PictureBombs.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

using testing::ChildProcess;
using testing::readFile;
using testing::TempFolder;
using testing::waitForText;

constexpr char settingsHeader[] = "# Sonorelume's settings, written by the program: changed by hand at your own risk.\n";

std::string program() { return testing::buildFolder() + "/sonorelume"; }

// No display, so that a message box cannot wait for a click; the software Vulkan device only.
std::map<std::string, std::optional<std::string>> quietEnvironment(const TempFolder& home) {
  return {{"HOME", home.path()},
          {"XDG_DATA_HOME", std::nullopt},
          {"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"LUM_ANY_GRAPHICS", std::nullopt},
          {"LUM_WINDOWS_LOG", home.file("log.txt")},
          {"LUM_VERBOSE", "0"},
          {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json"}};
}

TEST(Program, RefusesAComputerWithoutGraphicsCard) {
  TempFolder home;
  ChildProcess run(program(), {}, quietEnvironment(home));
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.waitForExit(60), 1);
  const std::string log = readFile(home.file("log.txt"));
  EXPECT_EQ(log.rfind("start: Sonorelume cannot run on this computer\nSonorelume needs more of this computer than it has.", 0), 0u) << log;
  EXPECT_NE(log.find("  •  Graphics that Vulkan can draw with: none was found.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  •  Install the newest graphics driver"), std::string::npos) << log;
  EXPECT_EQ(log.find("settings:"), std::string::npos) << "nothing else runs after a refusal";
  EXPECT_FALSE(testing::exists(home.file(".local/share/Sonorelume/settings.txt")));
}

// The processor test runs before the C run time: on an emulated processor without AVX2 the program refuses
// with the words of its message box on standard error, exit code 1, and nothing else (not even a log).
TEST(Program, RefusesAProcessorWithoutAvx2BeforeAnythingElse) {
  if (std::system("command -v qemu-x86_64 >/dev/null 2>&1") != 0) GTEST_SKIP() << "qemu-x86_64 is not installed";
  TempFolder home;
  auto environment = quietEnvironment(home);
  environment["LUM_WINDOWS_LOG"] = std::nullopt;
  ChildProcess run("qemu-x86_64", {"-cpu", "Nehalem", program()}, environment, home.file("errors.txt"));
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.waitForExit(60), 1);
  const std::string errors = readFile(home.file("errors.txt"));
  EXPECT_NE(errors.find("Sonorelume cannot run on this computer\nThis computer's processor lacks the AVX2 and FMA "
                        "instructions that Sonorelume needs, so it cannot start."),
            std::string::npos)
      << errors;
  EXPECT_FALSE(testing::exists(home.file(".local"))) << "nothing ran after the refusal";
}

// The environment of a run with the override and a window on the test display.
std::map<std::string, std::optional<std::string>> windowedEnvironment(const TempFolder& home) {
  auto environment = quietEnvironment(home);
  environment["LUM_ANY_GRAPHICS"] = "1";
  environment["DISPLAY"] = std::getenv("DISPLAY");
  return environment;
}

#define SKIP_WITHOUT_DISPLAY() \
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display to open the window on"

// On a display the refusal waits in a message box for its button; the session ending closes it all the same.
TEST(Program, AQuitSignalClosesTheRefusalsMessageBox) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  auto environment = quietEnvironment(home);
  environment["DISPLAY"] = std::getenv("DISPLAY");
  ChildProcess run(program(), {}, environment);
  ASSERT_TRUE(run.started());
  waitForText(home.file("log.txt"), "start: Sonorelume cannot run on this computer", 60);
  EXPECT_FALSE(run.waitForExit(1).has_value()) << "the message box waits for its button";
  run.signal(SIGTERM);
  EXPECT_EQ(run.waitForExit(30), 1);
}

TEST(Program, WithoutADisplayThereIsNoWindowAndTheStartEnds) {
  TempFolder home;
  auto environment = quietEnvironment(home);
  environment["LUM_ANY_GRAPHICS"] = "1";
  ChildProcess run(program(), {}, environment);
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.waitForExit(60), 1);
  const std::string log = readFile(home.file("log.txt"));
  EXPECT_NE(log.find("Sonorelume could not start\n"), std::string::npos) << log;
}

// An empty log variable counts as unset: the log goes to the program's own folder.
TEST(Program, AnEmptyLogVariableLogsIntoTheProgramsFolder) {
  TempFolder home;
  auto environment = quietEnvironment(home);
  environment["LUM_ANY_GRAPHICS"] = "1";
  environment["LUM_WINDOWS_LOG"] = "";
  ChildProcess run(program(), {}, environment);
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.waitForExit(60), 1);
  const std::string log = readFile(home.file(".local/share/Sonorelume/log.txt"));
  EXPECT_NE(log.find("Sonorelume could not start\n"), std::string::npos) << log;
}

// A settings file larger than any the program writes is not read at all: it is moved aside whole, and the log
// says so in one line naming where it went.
TEST(Program, ASettingsFileTooLargeIsMovedAsideWithOneLine) {
  TempFolder home;
  auto environment = quietEnvironment(home);
  environment["LUM_ANY_GRAPHICS"] = "1";
  std::filesystem::create_directories(home.file(".local/share/Sonorelume"));
  std::string settings = settingsHeader;
  while (settings.size() <= 65536) settings += "place=threadwell\n";
  testing::writeFile(home.file(".local/share/Sonorelume/settings.txt"), settings);
  ChildProcess run(program(), {}, environment);
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.waitForExit(60), 1);
  const std::string log = readFile(home.file("log.txt"));
  const std::string kept = home.file(".local/share/Sonorelume/settings.txt");
  EXPECT_NE(log.find("settings: " + kept + " is larger than 65536 bytes, so it was moved to " + kept +
                     ".unread and the defaults are used"),
            std::string::npos)
      << log;
  EXPECT_EQ(readFile(kept + ".unread"), settings) << "moved aside unchanged";
}


TEST(Program, StartsWithTheOverrideAndShutsDownInOrderOnSigterm) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  auto environment = windowedEnvironment(home);
  const std::string settings = home.file(".local/share/Sonorelume/settings.txt");

  {
    ChildProcess run(program(), {}, environment);
    ASSERT_TRUE(run.started());
    const std::string log = waitForText(home.file("log.txt"), "pace: ", 60);
    EXPECT_NE(log.find("(LUM_ANY_GRAPHICS: its shortcomings are passed over)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("llvmpipe"), std::string::npos) << "the start line names the software device:\n" << log;
    EXPECT_NE(log.find("graphics: "), std::string::npos) << "the presenter describes what it shows:\n" << log;
    EXPECT_NE(log.find("folders: resources "), std::string::npos) << log;
    EXPECT_NE(log.find("pace: the monitor's rate is not known: sixty pictures a second by our own clock\n"),
              std::string::npos) << log;
    EXPECT_FALSE(run.waitForExit(0.5).has_value()) << "the loop keeps running";
    run.signal(SIGTERM);
    EXPECT_EQ(run.waitForExit(30), 0);
  }
  const std::string written = readFile(settings);
  EXPECT_EQ(written.rfind(settingsHeader, 0), 0u) << written;
  EXPECT_EQ(readFile(home.file(".local/share/Sonorelume/pipelines.bin")).substr(0, 8), "SNRPCACH");
  EXPECT_EQ(readFile(home.file(".local/share/Sonorelume/pipelines.txt")).rfind("# Sonorelume pipelines 1\n", 0), 0u);

  // A second run reads the settings back: a line with a key of another program survives both runs.
  testing::writeFile(settings, written + "colour=blue\n");
  environment["LUM_WINDOWS_LOG"] = home.file("second-log.txt");
  {
    ChildProcess run(program(), {}, environment);
    waitForText(home.file("second-log.txt"), "pace: ", 60);
    run.signal(SIGINT);
    EXPECT_EQ(run.waitForExit(30), 0);
  }
  EXPECT_EQ(readFile(settings), written + "colour=blue\n");
  const std::string secondLog = readFile(home.file("second-log.txt"));
  EXPECT_EQ(secondLog.find("settings: "), std::string::npos) << "no line was passed over";
  EXPECT_NE(secondLog.find(" kept from an earlier run, taken\n"), std::string::npos) << secondLog;
}

// A quit asked while the program starts ends the start at its next step: no place begins to open, the shutdown
// runs over what was made (the settings are kept), and the exit code is 0.
TEST(Program, AQuitAskedWhileStartingEndsTheStartCleanly) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  ChildProcess run(program(), {}, windowedEnvironment(home));
  ASSERT_TRUE(run.started());
  // The start's first line comes after the machine's check; the quit signals were caught at the program's entry.
  waitForText(home.file("log.txt"), "start: ", 60);
  run.signal(SIGTERM);
  EXPECT_EQ(run.waitForExit(30), 0);
  const std::string log = readFile(home.file("log.txt"));
  EXPECT_NE(log.find("start: a quit was asked while starting, so the program ends before a place opens\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("places are in this program"), std::string::npos) << "no place began to open:\n" << log;
  EXPECT_EQ(readFile(home.file(".local/share/Sonorelume/settings.txt")).rfind(settingsHeader, 0), 0u);
}

// A quit raised during any stretch of the start (while the window, the graphics or the pack is being made) ends
// the start at the check that follows that stretch: what comes after it is not made, no place begins to open,
// and the shutdown runs with exit code 0. A debugger holds the program in the step, so that the quit arrives
// there and at no earlier check.
TEST(Program, AQuitRaisedInEachStartStepEndsTheStartAtTheNextCheck) {
  SKIP_WITHOUT_DISPLAY();
  if (std::system("command -v gdb >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdb holds the program in each step";
  struct Step {
    const char* function;  // of lum::win::Shell, where the quit is raised
    const char* made;      // a line of what the step's stretch made, or empty
    const char* notMade;   // a line of what the next stretch would have made
  };
  const Step steps[] = {
      {"makeWindow", "", "graphics: "},
      {"makePresenter", "graphics: ", "pack: the "},
      {"makePack", "pack: the ", "places are in this program"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.function);
    TempFolder home;
    const std::string debugger = "exec gdb -q -nx -batch -ex 'set breakpoint pending on' -ex 'break lum::win::Shell::" +
                                 std::string(step.function) + "' -ex run -ex delete -ex 'signal SIGTERM' --args " +
                                 program() + " >" + home.file("gdb.txt") + " 2>&1";
    ChildProcess run("sh", {"-c", debugger}, windowedEnvironment(home));
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitForExit(120), 0);
    const std::string held = readFile(home.file("gdb.txt"));
    ASSERT_NE(held.find("Breakpoint 1, "), std::string::npos) << held;
    EXPECT_NE(held.find("exited normally]"), std::string::npos) << "exit code 0:\n" << held;
    const std::string log = readFile(home.file("log.txt"));
    EXPECT_NE(log.find("start: a quit was asked while starting, so the program ends before a place opens\n"),
              std::string::npos)
        << log;
    if (*step.made != '\0') {
      EXPECT_NE(log.find(step.made), std::string::npos) << log;
    }
    EXPECT_EQ(log.find(step.notMade), std::string::npos) << log;
    EXPECT_EQ(log.find("places are in this program"), std::string::npos) << "no place began to open:\n" << log;
  }
}

// The command line is answered on the terminal before anything starts: --help prints the usage and ends with 0;
// any other argument gets one line on standard error and ends with 2. Neither makes a folder or a log.
TEST(Program, AnswersItsCommandLineBeforeAnythingStarts) {
  TempFolder home;
  const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME -u LUM_WINDOWS_LOG HOME=" +
                          home.path() + " " + program();
  int status = -1;
  const std::string usage = testing::commandOutput(run + " --help 2>" + home.file("help-errors.txt"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(usage.rfind("usage: sonorelume [--help]\n", 0), 0u) << usage;
  EXPECT_EQ(readFile(home.file("help-errors.txt")), "");
  const std::string said = testing::commandOutput(run + " --nonsense 2>" + home.file("errors.txt"), &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(said, "");
  EXPECT_EQ(readFile(home.file("errors.txt")),
            "sonorelume: unknown option '--nonsense' (sonorelume --help lists the options)\n");
  EXPECT_FALSE(testing::exists(home.file(".local"))) << "nothing of the program ran";
}

TEST(Program, SetsADamagedPipelineCacheAsideAndKeepsANewOne) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  auto environment = windowedEnvironment(home);
  const std::string cache = home.file(".local/share/Sonorelume/pipelines.bin");
  std::filesystem::create_directories(home.file(".local/share/Sonorelume"));
  testing::writeFile(cache, "SNRPCACH but not a whole header");
  ChildProcess run(program(), {}, environment);
  const std::string log = waitForText(home.file("log.txt"), "pace: ", 60);
  run.signal(SIGTERM);
  EXPECT_EQ(run.waitForExit(30), 0);
  EXPECT_NE(log.find("pipelines: "), std::string::npos) << log;
  EXPECT_EQ(log.find("kept from an earlier run, taken"), std::string::npos) << log;
  const std::string kept = readFile(cache);
  EXPECT_GE(kept.size(), 64u) << "a whole cache file is kept again at the end";
  EXPECT_EQ(kept.substr(0, 8), "SNRPCACH");
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Starts the program with a settings file that remembers `place` and holds `moreSettings` (no place: no
// settings file), waits until a place has been ready `readyTimes` times and `alsoWaitFor` is in the log, ends
// it, and answers the log.
std::string runUntilAPlaceIsReady(const TempFolder& home, const std::optional<std::string>& place,
                                  const std::string& alsoWaitFor = "place: ", const std::string& moreSettings = "",
                                  std::size_t readyTimes = 1, double seconds = 120) {
  auto environment = windowedEnvironment(home);
  const std::string folder = home.file(".local/share/Sonorelume");
  std::filesystem::create_directories(folder);
  if (place) {
    testing::writeFile(folder + "/settings.txt", std::string(settingsHeader) + "place=" + *place + "\n" + moreSettings);
  }
  ChildProcess run(program(), {}, environment);
  EXPECT_TRUE(run.started());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (countOf(readFile(home.file("log.txt")), " ready in ") < readyTimes && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  waitForText(home.file("log.txt"), alsoWaitFor, 60);
  run.signal(SIGTERM);
  EXPECT_EQ(run.waitForExit(60), 0);
  return readFile(home.file("log.txt"));
}

std::string rememberedPlace(const TempFolder& home) {
  const std::string settings = readFile(home.file(".local/share/Sonorelume/settings.txt"));
  std::smatch found;
  return std::regex_search(settings, found, std::regex("\nplace=([a-z0-9]*)\n")) ? found[1].str() : "";
}

TEST(Program, OpensTheRememberedPlaceOnItsOpeningThreadAndDrawsIt) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  const std::string log = runUntilAPlaceIsReady(home, "threadwell", "pipelines: ");
  EXPECT_TRUE(std::regex_search(log, std::regex("place: threadwell ready in [0-9]+\\.[0-9] seconds\n"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("place: all [0-9]+ places are in this program\n"))) << log;
  EXPECT_EQ(log.find("could not be shown"), std::string::npos) << log;
  EXPECT_EQ(log.find("frame: "), std::string::npos) << "every frame was made:\n" << log;
  EXPECT_EQ(log.find(": canvas targets now "), std::string::npos) << "LUM_VERBOSE=0 asks for no verbose lines";
  EXPECT_NE(log.find("pipelines: "), log.rfind("pipelines: ")) << "the warm-up ran after the first opening:\n" << log;
  EXPECT_EQ(rememberedPlace(home), "threadwell");
}

// A run that ended inside an opening (a driver crash takes the program down without a line) left its note: the
// next start shows the lobby instead of the remembered place, says which place it passed over, and remembers the
// place still, so that the person can choose it again.
TEST(Program, AStartAfterARunEndedInsideAnOpeningShowsTheLobby) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  const std::string folder = home.file(".local/share/Sonorelume");
  std::filesystem::create_directories(folder);
  testing::writeFile(folder + "/opening.txt", "threadwell\n");
  const std::string log = runUntilAPlaceIsReady(home, "threadwell");
  EXPECT_NE(log.find("place: the last run ended while threadwell was opening, so the lobby shows instead\n"),
            std::string::npos) << log;
  EXPECT_NE(log.find("place: lobby ready in "), std::string::npos) << log;
  EXPECT_EQ(log.find("place: threadwell ready in "), std::string::npos) << log;
  EXPECT_FALSE(testing::exists(folder + "/opening.txt")) << "the note is cleared once the opening ends";
}

// The hang-up signal ends the program in its own order like the others, and LUM_VERBOSE=1 adds the verbose lines
// (a place's canvas sized to the picture); LUM_VERBOSE=0 leaves them out (the other runs here).
TEST(Program, VerboseLinesAreWrittenWhenAskedAndAHangUpEndsTheRunInOrder) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  auto environment = windowedEnvironment(home);
  environment["LUM_VERBOSE"] = "1";
  const std::string folder = home.file(".local/share/Sonorelume");
  std::filesystem::create_directories(folder);
  testing::writeFile(folder + "/settings.txt", std::string(settingsHeader) + "place=threadwell\n");
  ChildProcess run(program(), {}, environment);
  ASSERT_TRUE(run.started());
  waitForText(home.file("log.txt"), "place: threadwell ready in ", 120);
  run.signal(SIGHUP);
  EXPECT_EQ(run.waitForExit(60), 0);
  const std::string log = readFile(home.file("log.txt"));
  EXPECT_NE(log.find(": canvas targets now "), std::string::npos) << log;
  EXPECT_EQ(readFile(folder + "/settings.txt").rfind(settingsHeader, 0), 0u) << "the settings were kept at the end";
  EXPECT_EQ(readFile(folder + "/pipelines.bin").substr(0, 8), "SNRPCACH") << "the pipelines were kept at the end";
}


// Cycling after its period opens a place again, the last picture held meanwhile: another place when the build
// has more than one that can open, else the same one.
// Cycling keeps to two favourites that open quickly: a place picked at random from them all may spend a minute
// compiling its shaders on the software graphics, and the end would then wait for it.
TEST(Program, CyclingOpensAPlaceAgainAfterItsMinutes) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  const std::string log = runUntilAPlaceIsReady(
      home, "threadwell", "place: ", "cycle=1\nwithin=favorites\nfavorites=threadwell,batcat\nminutes=1\n", 2, 150);
  EXPECT_NE(log.find("place: threadwell ready in "), std::string::npos) << log;
  EXPECT_EQ(countOf(log, " ready in "), 2u) << log;
  EXPECT_EQ(log.find("could not be shown"), std::string::npos) << log;
}

// The pictures and videos chosen in an earlier run are read from their list files and looked for at start; a
// start that changes nothing writes neither file.
TEST(Program, ThePicturesAndVideosChosenLastTimeAreFoundAtStart) {
  SKIP_WITHOUT_DISPLAY();
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg makes the test's video";
  TempFolder home;
  const std::string pictures = home.file("Holiday");
  const std::string videos = home.file("Clips");
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(videos);
  const std::vector<std::byte> pixels(8 * 8 * 4, std::byte{128});
  for (const char* name : {"one.png", "two.png", "three.png"}) {
    ASSERT_TRUE(os::writePng(pictures + "/" + name, 8, 8, pixels));
  }
  ASSERT_TRUE(testing::makeClip(videos + "/clip.mp4", "testsrc=size=160x90:rate=10:d=1"));
  const std::string folder = home.file(".local/share/Sonorelume");
  std::filesystem::create_directories(folder);
  const std::string picturesList = "# Sonorelume's pictures, chosen with File > Use My Pictures: written by the "
                                   "program.\nuse=" + pictures + "\nuse=" + home.file("unplugged") + "\n";
  const std::string videosList =
      "# Sonorelume's videos, chosen with File > Use My Videos: written by the program.\nuse=" + videos + "\n";
  testing::writeFile(folder + "/pictures.txt", picturesList);
  testing::writeFile(folder + "/videos.txt", videosList);

  const std::string log = runUntilAPlaceIsReady(home, "threadwell", "videos: ");
  EXPECT_NE(log.find("pictures: 3 found in what was chosen last time (1 of it not there)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("videos: 1 found in the folder chosen last time\n"), std::string::npos) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("lobby: [0-9]+ volume film\\(s\\) for File > Lobby\n"))) << log;
  EXPECT_EQ(log.find("kept passed over"), std::string::npos) << log;
  EXPECT_EQ(readFile(folder + "/pictures.txt"), picturesList);
  EXPECT_EQ(readFile(folder + "/videos.txt"), videosList);
}

// Pictures chosen that no picture loader may be given: a named pipe and a small PNG claiming 30000 by 30000
// pixels. The place that shows them opens, each is passed over with its line, the program's memory never grows
// toward the claimed picture, and SIGTERM ends the run in order at once.
TEST(Program, APipeAndAPictureBombAmongTheChosenPicturesArePassedOver) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  const std::string pictures = home.file("Holiday");
  std::filesystem::create_directories(pictures);
  ASSERT_TRUE(testing::makeNamedPipe(pictures + "/fifo.jpg"));
  testing::writeFile(pictures + "/bomb.png", testing::zeroRowsPng(30000, 30000));
  const std::string folder = home.file(".local/share/Sonorelume");
  std::filesystem::create_directories(folder);
  testing::writeFile(folder + "/pictures.txt", "use=" + pictures + "\n");
  testing::writeFile(folder + "/settings.txt", std::string(settingsHeader) + "place=nebula\n");
  ChildProcess run(program(), {}, windowedEnvironment(home));
  ASSERT_TRUE(run.started());
  const std::string fifoLine = "pictures: " + pictures + "/fifo.jpg was passed over: ";
  const std::string bombLine = "pictures: " + pictures +
                               "/bomb.png was passed over: it is 30000 by 30000 pixels; at most 64 million are read "
                               "of a picture stored as PNG\n";
  waitForText(home.file("log.txt"), "place: nebula ready in ", 120);
  waitForText(home.file("log.txt"), fifoLine, 60);
  const std::string log = waitForText(home.file("log.txt"), bombLine, 60);
  EXPECT_NE(log.find(fifoLine + "the picture loaders could not open it as a picture (not a regular file)"),
            std::string::npos) << log;
  EXPECT_NE(log.find(bombLine), std::string::npos) << log;
  const std::uint64_t peak = run.peakMemory();
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak, 300ull << 20) << "the program held memory for the claimed picture";
  run.signal(SIGTERM);
  EXPECT_EQ(run.waitForExit(5), 0);
  EXPECT_EQ(readFile(folder + "/settings.txt").rfind(settingsHeader, 0), 0u) << "the settings were kept whole";
}

// The first row whose place is built and may run on this machine, as the program finds it.
std::string firstOpenableRow() {
  providePlaceMakers(builtPlaceMakers());
  const win::PlaceRows rows = win::openableRows(win::placeRows());
  return rows.rows.empty() ? std::string() : rows.rows.front().slug;
}

TEST(Program, AnUnknownRememberedPlaceFallsToTheFirstRowThatCanOpen) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  const std::string first = firstOpenableRow();
  ASSERT_FALSE(first.empty());
  const std::string log = runUntilAPlaceIsReady(home, "nosuchplace");
  EXPECT_NE(log.find("place: " + first + " ready in "), std::string::npos) << log;
  EXPECT_EQ(rememberedPlace(home), first);
}

TEST(Program, WithNoRememberedPlaceTheFirstRowThatCanOpenOpens) {
  SKIP_WITHOUT_DISPLAY();
  TempFolder home;
  const std::string log = runUntilAPlaceIsReady(home, std::nullopt);
  EXPECT_NE(log.find("place: " + firstOpenableRow() + " ready in "), std::string::npos) << log;
  EXPECT_EQ(log.find("place: lobby ready"), std::string::npos) << log;
}

}  // namespace
}  // namespace lum
