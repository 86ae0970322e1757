// The developer tools as a person runs them: each one answers --help with its usage, the melody tool's lines
// give the time of the sound each note was heard in, and the pack job's tool refuses plain addresses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

std::string toolsFolder() { return testing::buildFolder() + "/tools"; }

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Every program the build put into the tools folder.
std::vector<std::string> builtTools() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(toolsFolder())) {
    struct stat facts {};
    if (entry.is_regular_file() && ::stat(entry.path().c_str(), &facts) == 0 && (facts.st_mode & S_IXUSR) != 0) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

TEST(Tools, EveryToolAnswersHelpWithItsUsage) {
  const std::vector<std::string> tools = builtTools();
  ASSERT_GE(tools.size(), 10u) << "the tools are built into " << toolsFolder();
  for (const std::string& tool : tools) {
    int status = -1;
    const std::string said = testing::commandOutput(quoted(toolsFolder() + "/" + tool) + " --help 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << tool;
    EXPECT_EQ(said.rfind("usage: " + tool, 0), 0u) << tool << " said: " << said;
  }
}

// The pack job's tool takes its list and archive only from https:// addresses: a plain one is refused before
// anything is fetched, with the usage's exit status.
TEST(Tools, ThePackJobToolRefusesPlainAddresses) {
  const testing::TempFolder folder;
  const std::string secure = "https://127.0.0.1:9/Sonorelume-Linux-Wide-Pack";
  const std::string plain = "http://127.0.0.1:9/Sonorelume-Linux-Wide-Pack";
  const std::pair<std::string, std::string> addresses[] = {{plain + ".txt", secure + ".zip"},
                                                           {secure + ".txt", plain + ".zip"}};
  for (const auto& [list, zip] : addresses) {
    int status = -1;
    const std::string said = testing::commandOutput(quoted(toolsFolder() + "/lum-pack-job") + " --list " +
                                                        quoted(list) + " --zip " + quoted(zip) + " --program " +
                                                        quoted(folder.path()) + " 2>&1",
                                                    &status);
    EXPECT_EQ(status, 64) << list << " " << zip;
    EXPECT_EQ(said, "lum-pack-job: the list and the archive are fetched only from https:// addresses\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("Bakes"))) << "nothing was begun";
}

// The first time the melody tool prints the note number `note` (to the nearest whole note); none when it never
// does.
std::optional<double> firstTimeOf(const std::string& lines, int note) {
  std::istringstream text(lines);
  std::string seconds;
  std::string heard;
  while (text >> seconds >> heard) {
    if (heard != "-" && std::lround(std::stod(heard)) == note) return std::stod(seconds);
  }
  return std::nullopt;
}

TEST(Tools, TheMelodyToolTimesEachNoteByTheSoundItWasHeardIn) {
  testing::TempFolder folder;
  const std::string tone = folder.file("tone.wav");
  int status = -1;
  const std::string made =
      testing::commandOutput(quoted(toolsFolder() + "/lum-sounds") + " " + quoted(tone) + " sine 440 4 --after 2", &status);
  ASSERT_EQ(status, 0) << made;
  const std::string lines = testing::commandOutput(quoted(toolsFolder() + "/lum-melody") + " " + quoted(tone), &status);
  ASSERT_EQ(status, 0) << lines;
  const std::optional<double> first = firstTimeOf(lines, 69);
  ASSERT_TRUE(first) << lines;
  EXPECT_NEAR(*first, 2.0, 0.3) << "A at 440 Hz starts at 2 s:\n" << lines;
  EXPECT_GE(std::stod(lines.substr(0, lines.find(' '))), 0.0) << "no line before the sound's start";
}

}  // namespace
}  // namespace lum
