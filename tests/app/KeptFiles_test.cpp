// Every file the program keeps or ships, with a named pipe or a folder in its place: each reader refuses it at
// once with its usual answer for a file it cannot read, and none waits on the pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "app/Folders.h"
#include "app/Settings.h"
#include "effect/MachineTier.h"
#include "hearing/BeatNetModel.h"
#include "hearing/WavFile.h"
#include "os/PictureFile.h"
#include "os/ScriptedDesktopWindows.h"
#include "render/PipelinesList.h"
#include "render/RightsizerStore.h"
#include "render/vulkan/ModuleCache.h"
#include "testing/NamedPipe.h"
#include "testing/ScopedEnvironment.h"
#include "testing/ScriptedDesktop.h"
#include "testing/TempFolder.h"
#include "win/BackdropMarker.h"

namespace lum::win {
namespace {

// Where a kept or shipped file lies, under the test's folder standing for both the data folder and the
// program's folder, and whether its reader refused what is in its place.
struct KeptFile {
  // Relative to the temporary folder, which stands for both the data folder and the program's
  // folder.
  const char* path;
  // True when the reader gave its usual answer for a file it cannot read.
  std::function<bool(const std::string& folder)> refuses;
};

const KeptFile keptFiles[] = {
    {"Sonorelume/settings.txt",
     [](const std::string& folder) {
       const StartSettings read = readSettingsFile(folder + "/Sonorelume/settings.txt");
       // A refused settings file falls back to the defaults, and settingsText is the means of
       // comparing the two.
       return settingsText(read.settings) == settingsText(Settings{});
     }},
    {"Sonorelume/pipelines.bin",
     [](const std::string& folder) { return readFileBytes(pipelineCachePath(folder)).empty(); }},
    {"Sonorelume/pipelines.txt",
     [](const std::string& folder) { return loadPipelineList(pipelinesListPath(folder)).empty(); }},
    {"Resources/pipelines.txt",
     [](const std::string& folder) { return loadPipelineList(folder + "/Resources/pipelines.txt").empty(); }},
    {"Sonorelume/backdrop.txt",
     [](const std::string& folder) {
       os::ScriptedDesktopWindows desktop;
       testing::scriptIconsDesktop(desktop, 1, 20);
       const bool repaired = recoverBackdrop(folder + "/Sonorelume", desktop);
       markBackdrop(folder + "/Sonorelume", false);
       return !repaired;
     }},
    {"Sonorelume/machine-tier.txt",
     [](const std::string&) {
       // The tier starts at high, so the result rests only on what readStored answers.
       std::uint32_t tier = MachineTier::high;
       return !MachineTier::readStored(tier);
     }},
    {"Sonorelume/rightsize.tsv", [](const std::string&) { return readRightsizeStore().empty(); }},
    {"beatnet_ballroom.bin",
     [](const std::string& folder) { return loadBeatNetModel(folder + "/beatnet_ballroom.bin") == nullptr; }},
    {"Shaders/lobby.spv",
     [](const std::string& folder) {
       vulkan::detail::ModuleCache modules(folder + "/Shaders");
       std::string why;
       // A refusal must also give a reason in why, not just a null module.
       return modules.get("lobby", why) == nullptr && !why.empty();
     }},
    {"Resources/sonorelume-logo.png",
     [](const std::string& folder) {
       std::string why;
       return os::readPremultipliedPicture(folder + "/Resources/sonorelume-logo.png", why).pixels.empty() &&
              !why.empty();
     }},
    {"tune.wav", [](const std::string& folder) { return !readWav(folder + "/tune.wav").has_value(); }},
};

enum class InTheWay { namedPipe, folder };

class KeptFileInTheWay : public ::testing::TestWithParam<InTheWay> {};

TEST_P(KeptFileInTheWay, IsRefusedAtOnceByItsReader) {
  for (const KeptFile& kept : keptFiles) {
    testing::TempFolder temp;
    // The variables set here are expected to go back to their old values when each loop pass ends.
    testing::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", temp.path());
    environment.set("LUM_RIGHTSIZE_STORE", temp.file("Sonorelume/rightsize.tsv"));
    const std::string path = temp.file(kept.path);
    // The parent folders are made first, so only the last part of the path is the pipe or folder
    // in the way.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (GetParam() == InTheWay::namedPipe) {
      ASSERT_TRUE(testing::makeNamedPipe(path)) << kept.path;
    } else {
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << kept.path;
    }
    bool refused = false;
    ::testing::internal::CaptureStderr();
    // Opening a named pipe for reading can block until a writer appears. The five-second bound
    // turns such a wait into a failed expectation rather than a test that hangs.
    const bool ended = testing::endsWithin(5, path, [&] { refused = kept.refuses(temp.path()); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended) << kept.path << " was waited on";
    EXPECT_TRUE(refused) << kept.path;
  }
}

// The last argument names the two instances NamedPipe and Folder.
INSTANTIATE_TEST_SUITE_P(Kinds, KeptFileInTheWay, ::testing::Values(InTheWay::namedPipe, InTheWay::folder),
                         [](const auto& info) { return info.param == InTheWay::namedPipe ? "NamedPipe" : "Folder"; });

}  // namespace
}  // namespace lum::win
